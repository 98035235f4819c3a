#pragma once
// The GUI configuration file (".guicfg"): the register browser's settings tree rooted at
// "lab_gui", holding "tab_group" (the Engineering tab group's settings), "logger_container" (the
// logger front end's, empty without one) and "main_window" > "size" > "x", "y" (the window's
// width and height as text).

#include <QSize>
#include <functional>
#include <memory>
#include <optional>

#include "browser/data_store.h"

namespace tarvic {

// The whole tree; `save_tab_group` and `save_logger` (either may be empty) fill their nodes.
std::unique_ptr<data_store> gui_config_tree(
    const std::function<void(data_store& tab_group)>& save_tab_group,
    const std::function<void(data_store& logger_container)>& save_logger,
    const QSize& window_size);

// The window size that a loaded tree holds; nothing when it holds none. A width or height that
// is no whole number fails with DataStoreException.
std::optional<QSize> gui_config_window_size(const data_store& root);

// The smallest window that a stored size gives.
constexpr QSize smallest_window(200, 150);

// A stored window size that fits the screens: at most `available` (their free area) and at least
// smallest_window. A size that had to change is told on the console with the size taken; a
// window as large as a file may ask for would take gigabytes of memory to draw.
QSize fitted_window_size(const QSize& stored, const QSize& available);

}  // namespace tarvic
