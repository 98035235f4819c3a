/*
 * Builds and reads the settings tree of the GUI configuration file, and fits a stored window size
 * to the screen. gui_config_tree creates the three children in a fixed order and lets the caller's
 * callbacks fill the first two. gui_config_window_size reads the size node back, and
 * fitted_window_size clamps that size before a window uses it.
 */
#include "browser/gui_config_file.h"

#include <QString>
#include <string>

#include "browser/browser_log.h"

namespace tarvic {

std::unique_ptr<data_store> gui_config_tree(
    const std::function<void(data_store& tab_group)>& save_tab_group,
    const std::function<void(data_store& logger_container)>& save_logger,
    const QSize& window_size) {
    auto root = std::make_unique<data_store>("lab_gui");
    // The tab group and logger nodes are added even when their callback is empty, so a written
    // tree always holds all three children.
    data_store& group = root->add_child("tab_group");
    if (save_tab_group) {
        save_tab_group(group);
    }
    data_store& logger = root->add_child("logger_container");
    if (save_logger) {
        save_logger(logger);
    }
    data_store& size = root->add_child("main_window").add_child("size");
    size.set("x", std::to_string(window_size.width()));
    size.set("y", std::to_string(window_size.height()));
    return root;
}

namespace {

// An absent key leaves ok false, so a missing width or height fails the same way as text such as
// "12a".
int whole_number(const data_store::text& stored, const char* which) {
    bool ok = false;
    const int number = stored ? QString::fromStdString(*stored).toInt(&ok) : 0;
    if (!ok) {
        throw DataStoreException(std::string("The window's ") + which + " \"" +
                                 stored.value_or("") + "\" is no whole number");
    }
    return number;
}

}  // namespace

std::optional<QSize> gui_config_window_size(const data_store& root) {
    const data_store* window = root.get_child("main_window");
    const data_store* size = window ? window->get_child("size") : nullptr;
    // A tree without a "main_window" node or its "size" node gives nothing rather than failing;
    // only a side that is present but unreadable throws.
    if (!size) {
        return std::nullopt;
    }
    return QSize(whole_number(size->get("x"), "width"), whole_number(size->get("y"), "height"));
}

namespace {

std::string size_text(const QSize& size) {
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

}  // namespace

QSize fitted_window_size(const QSize& stored, const QSize& available) {
    // Each side is clamped on its own: a stored 5000 x 100 with 1920 x 1040 available gives 1920 x
    // 100, and then 1920 x 150.
    const QSize fitted = stored.boundedTo(available).expandedTo(smallest_window);
    if (fitted != stored) {
        browser_log::info("The window size " + size_text(stored) +
                          " of the settings does not fit the screen (" + size_text(available) +
                          " available, at least " + size_text(smallest_window) +
                          "); the window takes " + size_text(fitted) + ".");
    }
    return fitted;
}

}  // namespace tarvic
