/*
 * Fits the main window's fixed sizes into a screen's room after its frame; each size shrinks to
 * that room, and the pages scroll whenever the minimum had to shrink.
 */
#include "shell/window_fit.h"

namespace tarvic {

window_fit main_window_fit(const QSize& available, const QMargins& frame) {
    const QSize room = window_room(QRect(QPoint(0, 0), available), frame).size();
    window_fit fit;
    fit.minimum = main_window_minimum.boundedTo(room);
    fit.initial = main_window_initial.boundedTo(room);
    fit.pages_scroll = fit.minimum != main_window_minimum;
    return fit;
}

}  // namespace tarvic
