#pragma once
// A stop asked for from outside the windows (an interrupt or termination signal) must not wait for
// a person: a modal dialog or a context menu runs an event loop of its own inside the program's,
// and the program's loop cannot end while one runs, so a save dialog left open would hold the stop
// until someone pressed Cancel.

#include <QObject>

class QEvent;
class QWidget;

namespace tarvic {

// Closes every dialog and menu of the program as if the user had cancelled it (a dialog's Escape,
// a menu closed without a choice): those open when it is made and those that open while it lives,
// such as the save dialog that comes back when its question whether to replace a file is
// cancelled. It lives as long as its parent, the object of what is being stopped.
class dialog_canceller : public QObject {
  public:
    explicit dialog_canceller(QObject* parent);
    ~dialog_canceller() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static void cancel(QWidget* window);
};

}  // namespace tarvic
