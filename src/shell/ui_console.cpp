#include "shell/ui_console.h"

#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>
#include <mutex>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/handover.h"

namespace tarvic {

// Lines from any thread wait here for the GUI thread, which takes them all at once. The sink may
// still call the listener shortly after the window has gone, so the listener holds the mailbox,
// never the window: the window's destructor unhooks itself under the mailbox's lock.
struct Ui_Console::mailbox {
    std::mutex mutex;
    QString pending;
    Ui_Console* console = nullptr;
    bool wake_posted = false;

    // Caller holds the lock.
    void add(const QString& text) {
        pending += text;
        if (console && !wake_posted) {
            wake_posted = true;
            handover::posting post;  // from any thread
            QMetaObject::invokeMethod(
                console,
                [target = console] {
                    handover::received();
                    target->take_lines();
                },
                Qt::QueuedConnection);
        }
    }
};

namespace {

QString as_line(const std::string& text) {
    return QString::fromStdString(text) + '\n';
}

}  // namespace

Ui_Console::Ui_Console(QWidget* parent)
    : shell_dialog(parent), mailbox_(std::make_shared<mailbox>()) {
    setWindowTitle("Console Window");
    auto* layout = new QVBoxLayout(this);
    textBrowser = new QTextBrowser(this);
    textBrowser->setObjectName("textBrowser");
    textBrowser->setStyleSheet("background-color: black;");
    QFont font("Lucida Console", 10, QFont::Normal);
    font.setStyleHint(QFont::Monospace);
    textBrowser->setFont(font);
    textBrowser->document()->setMaximumBlockCount(static_cast<int>(console::history_limit));
    layout->addWidget(textBrowser);

    std::lock_guard lock(mailbox_->mutex);
    mailbox_->console = this;
    std::vector<std::string> earlier;
    listener_id_ = console::add_listener_with_history(
        [box = mailbox_](const std::string& line) {
            const QString text = as_line(line);
            std::lock_guard hold(box->mutex);
            box->add(text);
        },
        earlier);
    QString first;
    for (const auto& line : earlier) {
        first += as_line(line);
    }
    // Lines printed meanwhile wait on the lock and follow these.
    mailbox_->add(first);
}

Ui_Console::~Ui_Console() {
    console::remove_listener(listener_id_);
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->console = nullptr;
}

void Ui_Console::test() {
    const char* root = "root";
    console::log(root, console::level::debug, "debug message");
    console::log(root, console::level::info, "info message");
    console::log(root, console::level::warning, "warning message");
    console::log(root, console::level::error, "error message");
    console::print("Old school hand made print message");
}

void Ui_Console::take_lines() {
    const console::output_scope showing;
    QString text;
    {
        std::lock_guard lock(mailbox_->mutex);
        text.swap(mailbox_->pending);
        mailbox_->wake_posted = false;
    }
    insert_text(text);
}

void Ui_Console::insert_text(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    QTextCursor end(textBrowser->document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat white;
    white.setForeground(Qt::white);
    end.insertText(text, white);
    scroll_to_end();
}

void Ui_Console::scroll_to_end() {
    QScrollBar* bar = textBrowser->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Ui_Console::showEvent(QShowEvent* event) {
    shell_dialog::showEvent(event);
    // After the view has been laid out at its shown size.
    QMetaObject::invokeMethod(this, &Ui_Console::scroll_to_end, Qt::QueuedConnection);
}

}  // namespace tarvic
