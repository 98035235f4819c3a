#include "browser/user_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace tarvic {

namespace {

// Qt's save dialog. The default suffix follows the chosen filter, so that the dialog itself adds
// the extension, and asks about overwriting the file that will really be written.
user_dialogs::save_answer ask_with_save_dialog(QWidget* parent, const QString& title,
                                               const QString& suggested, const QString& filters,
                                               user_dialogs::overwrite question) {
    QFileDialog dialog(parent, title, suggested, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     question == user_dialogs::overwrite::no_question);
    const auto follow_filter = [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter_extension(filter).mid(1));
    };
    follow_filter(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow_filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {dialog.selectedFiles().front(), dialog.selectedNameFilter()};
}

}  // namespace

QString filter_extension(const QString& filter) {
    static const QRegularExpression single_extension(R"(\(\*(\.[^*?\[\] ]+)[ )])");
    const QRegularExpressionMatch match = single_extension.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString user_dialogs::save_file_name(QWidget* parent, const QString& title,
                                     const QString& suggested, const QString& filters,
                                     overwrite question) const {
    const save_answer answer = choose_save_file(parent, title, suggested, filters, question);
    if (answer.file.isEmpty() || !QFileInfo(answer.file).suffix().isEmpty()) {
        return answer.file;
    }
    const QString chosen = answer.filter.isEmpty() ? filters.section(";;", 0, 0) : answer.filter;
    return answer.file + filter_extension(chosen);
}

QString user_dialogs::open_file_name(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filters) const {
    return choose_open_file(parent, title, folder, filters);
}

void user_dialogs::warn(QWidget* parent, const QString& title, const QString& text) const {
    show_warning(parent, title, text);
}

user_dialogs user_dialogs::standard() {
    user_dialogs dialogs;
    dialogs.choose_save_file = ask_with_save_dialog;
    dialogs.choose_open_file = [](QWidget* parent, const QString& title, const QString& folder,
                                  const QString& filters) {
        return QFileDialog::getOpenFileName(parent, title, folder, filters);
    };
    // A box that does not block: the slot that shows it returns at once, and no event loop runs
    // inside it while the user reads.
    dialogs.show_warning = [](QWidget* parent, const QString& title, const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    return dialogs;
}

}  // namespace tarvic
