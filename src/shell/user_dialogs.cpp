/*
 * Builds the default set of user questions: each member wraps one static Qt call, so the windows
 * get modal file dialogs and a message box, while a test can put its own functions in their place.
 */
#include "shell/user_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace tarvic {

user_dialogs user_dialogs::standard() {
    user_dialogs dialogs;
    dialogs.save_file_name = [](QWidget* parent, const QString& title, const QString& suggested,
                                const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, suggested, filter);
    };
    dialogs.open_file_name = [](QWidget* parent, const QString& title, const QString& folder,
                                const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    };
    dialogs.warn = [](QWidget* parent, const QString& title, const QString& text) {
        // The button the user pressed is dropped: a warning only tells, it never asks.
        QMessageBox::warning(parent, title, text);
    };
    return dialogs;
}

}  // namespace tarvic
