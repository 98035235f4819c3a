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

}  // namespace tarvic
