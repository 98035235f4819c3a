#include "browser/dialog_canceller.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>

namespace tarvic {

dialog_canceller::dialog_canceller(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            cancel(window);
        }
    }
}

dialog_canceller::~dialog_canceller() {
    qApp->removeEventFilter(this);
}

bool dialog_canceller::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            cancel(widget);
        }
    }
    return false;
}

// Queued, so that a dialog being shown by exec() is closed from inside the event loop it is
// about to run: closed before that loop, it would leave exec() waiting on a hidden dialog.
void dialog_canceller::cancel(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    } else if (auto* menu = qobject_cast<QMenu*>(window)) {
        QMetaObject::invokeMethod(
            menu, [menu] { menu->close(); }, Qt::QueuedConnection);
    }
}

}  // namespace tarvic
