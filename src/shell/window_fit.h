#pragma once
// How the main window sits on a screen. Where the screen has room for the window's minimum, the
// window keeps its fixed sizes; on a smaller screen (a 1366 x 768 laptop) it takes the room there
// is and its pages scroll where they need more, so that every widget can still be reached. Its
// room is the one that every window of the programs gets (browser/window_place.h).

#include <QMargins>
#include <QSize>

#include "browser/window_place.h"

namespace tarvic {

struct window_fit {
    QSize minimum;
    QSize initial;
    // Whether the pages need their scroll bars: the window is smaller than its own minimum.
    bool pages_scroll = false;
};

// The window's own sizes without a frame.
inline constexpr QSize main_window_minimum(1080, 860);
inline constexpr QSize main_window_initial(1080, 840);

// The window's sizes for a screen whose available area is `available`, of which the window's
// frame takes `frame`.
window_fit main_window_fit(const QSize& available, const QMargins& frame);

}  // namespace tarvic
