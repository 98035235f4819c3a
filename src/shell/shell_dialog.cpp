#include "shell/shell_dialog.h"

#include <QCloseEvent>
#include <QIcon>

#include "shell/custom_widgets.h"

namespace tarvic {

// Not deleted on close: the main window owns its dialogs for the whole pass and reaches them
// through plain pointers.
shell_dialog::shell_dialog(QWidget* parent) : QDialog(parent) {
    setWindowIcon(QIcon(gl_image_OrvaneInc));
}

void shell_dialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit close_signal();
}

// Escape would hide the window behind the main window's back, leaving its menu item reading
// "Hide ...": it asks to be closed like the title-bar button instead.
void shell_dialog::reject() {
    emit close_signal();
}

}  // namespace tarvic
