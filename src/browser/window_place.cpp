/*
 * Keeps top-level windows inside a screen's available area. placed_window subtracts the frame
 * margins from that area, shrinks the wanted size to the room left, then slides each axis inside
 * with fitted_start. place_window, place_window_at and keep_on_screen find the screen under a
 * corner and apply that rule, or keep the asked rectangle when no screen area is known. Only
 * keep_on_screen measures real frame margins; the others assume usual_window_frame.
 */
#include "browser/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tarvic {

namespace {

// The start of a span of `length` that begins as near `wanted` as the span from `low` of `room`
// allows; at `low` where the span is longer than the room.
int fitted_start(int wanted, int length, int low, int room) {
    // E.g. wanted 1300, length 400, low 0, room 1366: min(1300, 966) gives 966. When length
    // exceeds room, the inner value falls below low and max returns low.
    return std::max(low, std::min(wanted, low + room - length));
}

QRect available_area_at(const QWidget& window, const QPoint& corner) {
    const QScreen* screen = QGuiApplication::screenAt(corner);
    if (!screen) {
        screen = window.screen();
    }
    // An empty rectangle tells callers to skip the fitting.
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

QRect window_room(const QRect& available, const QMargins& frame) {
    const QRect room = available.marginsRemoved(frame);
    // Frame margins wider than the area would give a negative size, which is clamped to zero.
    return {room.topLeft(), room.size().expandedTo(QSize(0, 0))};
}

QRect placed_window(const QRect& wanted, const QRect& available, const QMargins& frame) {
    const QRect room = window_room(available, frame);
    const QSize size = wanted.size().boundedTo(room.size());
    return {fitted_start(wanted.x(), size.width(), room.x(), room.width()),
            fitted_start(wanted.y(), size.height(), room.y(), room.height()), size.width(),
            size.height()};
}

void place_window(QWidget& window, const QRect& wanted) {
    const QSize needed = wanted.size().expandedTo(window.minimumSizeHint());
    const QRect asked(wanted.topLeft(), needed);
    const QRect available = available_area_at(window, wanted.topLeft());
    window.setGeometry(available.isEmpty() ? asked : placed_window(asked, available));
}

void place_window_at(QWidget& window, const QPoint& frame_corner) {
    if (!window.testAttribute(Qt::WA_Resized)) {
        window.adjustSize();  // the size that showing it would give it
    }
    // The frame is not known yet, so the usual frame's top-left margins give the corner of the
    // window's own area.
    const QPoint own_corner =
        frame_corner + QPoint(usual_window_frame.left(), usual_window_frame.top());
    place_window(window, QRect(own_corner, window.size()));
}

void keep_on_screen(QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect own = window.geometry();
    const QRect available = available_area_at(window, frame.topLeft());
    if (available.isEmpty() || available.contains(frame)) {
        return;
    }
    // A shown window's real frame margins, taken from the difference between its frame and its own
    // geometry.
    const QMargins frame_margins(own.left() - frame.left(), own.top() - frame.top(),
                                 frame.right() - own.right(), frame.bottom() - own.bottom());
    window.setGeometry(placed_window(own, available, frame_margins));
}

}  // namespace tarvic
