#pragma once
// How the main window holds the register browser as its Engineering tab without knowing its
// classes: the program's entry builds the tab group on the chip object and hands the window this
// record. The session wires the four worker connections and switches the active view as the
// user changes tabs.

#include <QWidget>
#include <functional>

namespace tarvic {

class Tarvic;
class background_worker;

struct engineering_tab {
    // The tab group, to be placed in the window's "Engineering" widget (which becomes its parent).
    QWidget* widget = nullptr;
    // Connect or disconnect the group's active view (`connect_tab` / `disconnect_tab` of
    // `_active_tab`); the session alternates the two on every change of the window's tab.
    std::function<void()> connect_active_view;
    std::function<void()> disconnect_active_view;
    // Worker channel_data_ready -> group receive_channel_data, and the group's read and write
    // requests (and background calls, when the group offers them) -> the worker's slots.
    std::function<void(background_worker& worker)> connect_worker;
};

// Builds the Engineering tab on the chip object of the pass. Building it must give every
// register-map entry the keys the register browser adds; it happens before any batch of data is
// drawn.
using engineering_tab_factory = std::function<engineering_tab(const Tarvic& chip)>;

}  // namespace tarvic
