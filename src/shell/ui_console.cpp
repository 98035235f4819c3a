#include "shell/ui_console.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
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
    drop_oldest_lines();
    scroll_to_end();
}

// The window keeps what the log sink keeps: the newest lines within its two limits. It lets a
// tenth more gather before it drops the oldest, all in one edit, since every edit at the start of
// the text makes a shown browser lay out each line again: once in a thousand lines rather than
// with each batch.
void Ui_Console::drop_oldest_lines() {
    QTextDocument* document = textBrowser->document();
    // The last block is the empty one after the newest line's end; a block's length counts its end.
    auto lines = static_cast<std::size_t>(document->blockCount() - 1);
    auto text = static_cast<std::size_t>(document->characterCount() - 1);
    if (lines <= console::history_limit * 11 / 10 &&
        text <= console::history_text_limit * 11 / 10) {
        return;
    }
    const QTextBlock newest = document->lastBlock().previous();
    QTextBlock first_kept = document->begin();
    while (first_kept != newest &&
           (lines > console::history_limit || text > console::history_text_limit)) {
        lines -= 1;
        text -= static_cast<std::size_t>(first_kept.length());
        first_kept = first_kept.next();
    }
    QTextCursor oldest(document);
    oldest.setPosition(first_kept.position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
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
