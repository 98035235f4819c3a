#pragma once
// The most that the register browser writes: its most tabs, each showing every category of the
// chip in categorized sort, with every item's write dialog kept. The limits of the settings file
// must leave room above it.

#include <QByteArray>

#include "browser/data_store.h"
#include "browser/display_item.h"
#include "browser/display_item_group.h"
#include "browser/tab_group.h"
#include "browser/tab_view.h"
#include "browser/write_dialog.h"

namespace tarvic::test {

// The GUI configuration file's tree of it, as the file's bytes. Needs a QApplication.
inline QByteArray largest_settings_file(const Tarvic& chip) {
    // Offscreen windows cannot be raised, as opening a write dialog asks; Qt says so for each.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    tab_view view(chip);
    view.selector()->select_all(true);
    view.group()->set_categorized_sort(true);
    for (group_member* member : view.group()->items()) {
        if (auto* item = dynamic_cast<display_item*>(member)) {
            item->display_write_dialog();
            item->get_write_dialog()->hide();
        }
    }
    qInstallMessageHandler(previous);
    data_store saved("lab_gui");
    data_store& stored = saved.add_child("tab_group").add_child("tab_group");
    for (int i = 0; i < tab_group::most_tabs; ++i) {
        view.save(stored.add_child("tab"));
    }
    return saved.to_xml();
}

}  // namespace tarvic::test
