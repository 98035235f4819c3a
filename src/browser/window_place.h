#pragma once
// Where a window opens: every top-level window of the programs asks for a rectangle of its own and
// gets it where the screen has room for it. On a smaller screen (a 1366 x 768 or 1280 x 720
// laptop) a window that would reach past the edge of the screen's available area (the screen less
// its panels) is moved back inside it, as little as needed, and one larger than that area is
// shrunk to it; its contents then scroll.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace tarvic {

// What a window manager's frame (title bar and borders) usually takes, where the frame is not
// known yet: before a window is first shown, and on a display without a window manager.
inline constexpr QMargins usual_window_frame(4, 32, 4, 4);

// The room for a window's own area (its frame aside) in the available area of a screen.
QRect window_room(const QRect& available, const QMargins& frame = usual_window_frame);

// The rectangle that a window asking for `wanted` (its own area, as QWidget::setGeometry takes
// it) gets on a screen whose available area is `available`: `wanted` itself where its frame lies
// inside that area, else moved inside it, and no larger than the room.
QRect placed_window(const QRect& wanted, const QRect& available,
                    const QMargins& frame = usual_window_frame);

// Gives `window` the rectangle that the rule above gives `wanted` on the screen of its top-left
// corner (the window's own screen where that corner lies on none). A window whose layout needs
// more than `wanted` asks for what it needs.
void place_window(QWidget& window, const QRect& wanted);
// The same for a window placed by the corner of its frame (as QWidget::move takes it), at the
// size it has or, before it was ever sized, at the size that showing it would give it.
void place_window_at(QWidget& window, const QPoint& frame_corner);
// Moves a shown window whose frame reaches past its screen's available area back inside it (and
// shrinks it where it is larger), by the same rule; one that lies inside stays where it is.
void keep_on_screen(QWidget& window);

}  // namespace tarvic
