#include "browser/user_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include "browser/window_place.h"

namespace tarvic {

namespace {

// Every extension that the filters name, each with its dot: ".csv" and ".sqlite" for
// "CSV (*.csv);;SQLite Table (*.sqlite)"; none for "All files (*.*)".
QStringList named_extensions(const QString& filters) {
    static const QRegularExpression pattern(R"(\*(\.[^*?\[\]\s()]+)(?=[\s)]))");
    QStringList extensions;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(filters);
    while (matches.hasNext()) {
        extensions << matches.next().captured(1);
    }
    return extensions;
}

// A message box that lies inside its screen's available area. Qt centres a box on its parent and
// keeps it on the screen by the size it had before it took its text's size, so that a box over a
// window at the screen's edge may reach past it; placed again once it has its size, it does not.
class placed_message_box : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        place_window(*this, geometry());
    }
};

// A box that does not block: the slot that shows it returns at once, and no event loop runs
// inside it while the user reads.
auto box_shown_with(QMessageBox::Icon icon) {
    return [icon](QWidget* parent, const QString& title, const QString& text) {
        auto* box = new placed_message_box(icon, title, text, QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
}

bool replace_confirmed(QWidget* parent, const QString& title, const QString& file) {
    const QString text =
        QString("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(file).fileName());
    placed_message_box box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                           parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Qt's save dialog. Its own default suffix would turn "run." into "run..csv" and leave
// "run_4.2V" without one, so the name is made here, and the question about replacing a file is
// asked about the file that will really be written; "No" returns to the dialog.
user_dialogs::save_answer ask_with_save_dialog(QWidget* parent, const QString& title,
                                               const QString& suggested, const QString& filters,
                                               user_dialogs::overwrite question,
                                               user_dialogs::extension_case spelling) {
    QFileDialog dialog(parent, title, suggested, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (const QString shown = suggested_filter(suggested, filters); !shown.isEmpty()) {
        dialog.selectNameFilter(shown);
    }
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedNameFilter();
        const QString file =
            saved_file_name(dialog.selectedFiles().front(), chosen, filters, spelling);
        if (question == user_dialogs::overwrite::no_question || !QFileInfo::exists(file) ||
            replace_confirmed(parent, title, file)) {
            return {file, chosen};
        }
        dialog.selectFile(file);
    }
    return {};
}

}  // namespace

QString filter_extension(const QString& filter) {
    static const QRegularExpression single_extension(R"(\(\*(\.[^*?\[\] ]+)[ )])");
    const QRegularExpressionMatch match = single_extension.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString suggested_filter(const QString& suggested, const QString& filters) {
    const QString name = QFileInfo(suggested).fileName();
    for (const QString& filter : filters.split(";;")) {
        for (const QString& extension : named_extensions(filter)) {
            if (name.endsWith(extension, Qt::CaseInsensitive)) {
                return filter;
            }
        }
    }
    return {};
}

QString saved_file_name(const QString& typed, const QString& chosen, const QString& filters,
                        user_dialogs::extension_case spelling) {
    if (typed.isEmpty()) {
        return {};
    }
    const qsizetype name_start = typed.lastIndexOf('/') + 1;
    QString file = typed;
    while (file.size() > name_start + 1 && (file.endsWith('.') || file.endsWith(' '))) {
        file.chop(1);
    }
    const qsizetype dot = file.lastIndexOf('.');
    if (dot >= name_start) {
        for (const QString& extension : named_extensions(filters)) {
            if (file.mid(dot).compare(extension, Qt::CaseInsensitive) == 0) {
                return spelling == user_dialogs::extension_case::as_filter
                           ? file.left(dot) + extension
                           : file;
            }
        }
    }
    return file + filter_extension(chosen.isEmpty() ? filters.section(";;", 0, 0) : chosen);
}

QString user_dialogs::save_file_name(QWidget* parent, const QString& title,
                                     const QString& suggested, const QString& filters,
                                     overwrite question, extension_case spelling) const {
    const save_answer answer =
        choose_save_file(parent, title, suggested, filters, question, spelling);
    return saved_file_name(answer.file, answer.filter, filters, spelling);
}

QString user_dialogs::open_file_name(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filters) const {
    return choose_open_file(parent, title, folder, filters);
}

void user_dialogs::warn(QWidget* parent, const QString& title, const QString& text) const {
    show_warning(parent, title, text);
}

void user_dialogs::inform(QWidget* parent, const QString& title, const QString& text) const {
    show_information(parent, title, text);
}

user_dialogs user_dialogs::standard() {
    user_dialogs dialogs;
    dialogs.choose_save_file = ask_with_save_dialog;
    dialogs.choose_open_file = [](QWidget* parent, const QString& title, const QString& folder,
                                  const QString& filters) {
        return QFileDialog::getOpenFileName(parent, title, folder, filters);
    };
    dialogs.show_warning = box_shown_with(QMessageBox::Warning);
    dialogs.show_information = box_shown_with(QMessageBox::Information);
    return dialogs;
}

}  // namespace tarvic
