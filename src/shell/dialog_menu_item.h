#pragma once
// A Window or Settings menu item that shows and hides one of the shell's dialog windows. Its text
// says what a click does ("Show Console" while the console is hidden, "Hide Console" while it is
// shown); closing the window by its title bar hides it and sets the text back. Until a window is
// attached the item is disabled.

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <functional>

#include "browser/window_place.h"

namespace tarvic {

class dialog_menu_item : public QObject {
    Q_OBJECT
  public:
    // Lives as long as the item.
    dialog_menu_item(QAction* item, const QString& show_text, const QString& hide_text);

    // Places the window at `place`, or where the screen has room for it, and takes over its
    // showing; any dialog class with a close_signal.
    template <typename Dialog>
    void attach(Dialog* dialog, const QRect& place) {
        place_window(*dialog, place);
        dialog_ = dialog;
        connect(dialog, &Dialog::close_signal, this, &dialog_menu_item::closed);
        item_->setEnabled(true);
    }

    // Runs before the window is shown (the board settings load their fields).
    std::function<void()> before_show;

    // The menu command: hides a shown window, shows a hidden one.
    void toggle();
    // The window's close_signal: hides it.
    void closed();

  private:
    QAction* item_;
    QString show_text_;
    QString hide_text_;
    QPointer<QDialog> dialog_;
};

}  // namespace tarvic
