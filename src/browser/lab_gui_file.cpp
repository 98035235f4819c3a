/*
 * Saves and loads the "lab_gui" settings tree for a tab group and a window, either into a given
 * root or through a whole file. Loading walks the root's children in their stored order and acts
 * only on "tab_group" and "main_window"; any other child, such as "logger_container", is passed
 * over.
 */
#include "browser/lab_gui_file.h"

#include <QWidget>
#include <optional>

#include "browser/browser_log.h"
#include "browser/channel_wrapper.h"
#include "browser/tab_group.h"

namespace tarvic {

namespace {

// This is the upper bound on a stored window side; together with the positive check, a side must
// lie in 1..100000.
constexpr std::int64_t largest_side = 100000;

std::optional<int> window_side(const data_store& size, const std::string& key) {
    const auto text = size.get(key);
    if (!text) {
        return std::nullopt;
    }
    const value side = read_typed_value(*text);
    // A value that is not whole, is zero or negative, or is above largest_side is reported and
    // dropped instead of failing the load.
    if (!side.is_whole() || side.whole() <= 0 || side.whole() > largest_side) {
        browser_log::info("Ignoring window size " + key + " '" + *text + "' of the settings.");
        return std::nullopt;
    }
    return static_cast<int>(side.whole());
}

}  // namespace

void save_lab_gui(data_store& root, const tab_group& tabs, const QWidget& window) {
    tabs.save(root.add_child("tab_group"));
    root.add_child("logger_container");
    data_store& size = root.add_child("main_window").add_child("size");
    size.set("x", std::to_string(window.width()));
    size.set("y", std::to_string(window.height()));
}

void load_lab_gui(const data_store& root, tab_group& tabs, QWidget& window) {
    for (const auto& child : root.children()) {
        if (child->get_name() == "tab_group") {
            tabs.load(*child);
        } else if (child->get_name() == "main_window") {
            const data_store* size = child->get_child("size");
            if (!size) {
                continue;
            }
            const auto x = window_side(*size, "x");
            const auto y = window_side(*size, "y");
            // The window is resized only when both sides are valid; one bad side keeps the current
            // size whole.
            if (x && y) {
                window.resize(*x, *y);
            }
        }
    }
}

void save_lab_gui_file(const QString& file, const tab_group& tabs, const QWidget& window) {
    data_store root("lab_gui");
    save_lab_gui(root, tabs, window);
    root.save(file);
}

void load_lab_gui_file(const QString& file, tab_group& tabs, QWidget& window) {
    data_store root;
    root.load(file);
    load_lab_gui(root, tabs, window);
}

}  // namespace tarvic
