/*
 * Shows and hides an attached dialog from a menu action and keeps the action's text in step with
 * the dialog's visibility; closed, reached from toggle or from the dialog's close_signal, hides
 * the dialog and restores the show text.
 */
#include "shell/dialog_menu_item.h"

namespace tarvic {

dialog_menu_item::dialog_menu_item(QAction* item, const QString& show_text,
                                   const QString& hide_text)
    : QObject(item), item_(item), show_text_(show_text), hide_text_(hide_text) {
    item_->setText(show_text_);
    item_->setEnabled(false);
    connect(item_, &QAction::triggered, this, &dialog_menu_item::toggle);
}

void dialog_menu_item::toggle() {
    // The QPointer turns null if the dialog is destroyed, so a trigger then does nothing.
    if (!dialog_) {
        return;
    }
    if (dialog_->isVisible()) {
        closed();
        return;
    }
    item_->setText(hide_text_);
    // before_show runs after the text changes and before show, so its work is done while the
    // window is still hidden.
    if (before_show) {
        before_show();
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void dialog_menu_item::closed() {
    item_->setText(show_text_);
    if (dialog_) {
        dialog_->hide();
    }
}

}  // namespace tarvic
