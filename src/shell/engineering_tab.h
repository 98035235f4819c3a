#pragma once
// How the main window holds the register browser as its Engineering tab without knowing its
// classes: the program's entry builds the tab group on the chip object and hands the window this
// record. The session wires the four worker connections and switches the active view as the
// user changes tabs.

#include <QMetaObject>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "browser/browser_types.h"

namespace tarvic {

class Tarvic;
class background_worker;
class data_store;

struct engineering_tab {
    // The tab group, to be placed in the window's "Engineering" widget (which becomes its parent).
    QWidget* widget = nullptr;
    // Connect or disconnect the group's active view (`connect_tab` / `disconnect_tab` of
    // `_active_tab`); the session alternates the two on every change of the window's tab.
    std::function<void()> connect_active_view;
    std::function<void()> disconnect_active_view;
    // Worker channel_data_ready -> group receive_channel_data, worker write_failed -> the
    // group's write dialogs, and the group's read and write requests (and background calls,
    // when the group offers them) -> the worker's slots.
    std::function<void(background_worker& worker)> connect_worker;
    // The group's settings into and out of a node of the GUI configuration file's tree (the
    // group's own "tab_group" node goes below the given one). Loading makes the group's last
    // stored tab current, which connects it.
    std::function<void(data_store& parent)> save;
    std::function<void(const data_store& parent)> load;
    // Passive observer mode: the group's read and write requests also reach `refuse` (called on
    // `context`'s thread); the connections are returned so that the mode can be switched off.
    std::function<std::vector<QMetaObject::Connection>(QObject* context,
                                                       std::function<void()> refuse)>
        connect_requests;
    // Passive observer mode: a map observed elsewhere, handed to every view of the group.
    std::function<void(const channel_data_map& data)> show_passive_data;
    // What the group tells the user of its own doing (a tab it did not add, stored tabs it left
    // out) reaches `tell`, called on `context`'s thread.
    std::function<void(QObject* context, std::function<void(const std::string& text)> tell)>
        connect_notices;
};

// Builds the Engineering tab on the chip object of the pass. Building it must give every
// register-map entry the keys the register browser adds; it happens before any batch of data is
// drawn.
using engineering_tab_factory = std::function<engineering_tab(const Tarvic& chip)>;

}  // namespace tarvic
