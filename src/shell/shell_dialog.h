#pragma once
// The base of the shell's dialog windows (console, help, board settings, data logger): windows
// that the main window builds once per pass and shows or hides from its menus. Closing one
// through its title bar, or with Escape, does not close it: it emits close_signal, and the main
// window hides it and resets the text of its menu item.

#include <QDialog>

class QCloseEvent;

namespace tarvic {

class shell_dialog : public QDialog {
    Q_OBJECT
  public:
    explicit shell_dialog(QWidget* parent = nullptr);

  signals:
    void close_signal();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

}  // namespace tarvic
