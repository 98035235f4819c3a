/*
 * Wraps a new, parentless tab_group for the chip in an engineering_tab, whose callbacks let the
 * session do several things. It can connect or disconnect the group's active view, wire the group
 * to a background_worker, and save or load it. It can also refuse the group's requests, feed it
 * passive data and receive its notices. Every callback captures the raw group pointer, so none may
 * be called after the group is deleted.
 */
#include "shell/register_browser_tab.h"

#include "browser/background_worker.h"
#include "browser/tab_group.h"

namespace tarvic {

engineering_tab register_browser_tab(const Tarvic& chip) {
    auto* group = new tab_group(chip);
    engineering_tab tab;
    tab.widget = group;
    tab.connect_active_view = [group] { group->connect_tab(group->active_tab()); };
    tab.disconnect_active_view = [group] { group->disconnect_tab(group->active_tab()); };
    // The worker's channel data and write failures go to the group, and the group's read and write
    // requests go to the worker's slots.
    tab.connect_worker = [group](background_worker& worker) {
        QObject::connect(&worker, &background_worker::channel_data_ready, group,
                         &tab_group::receive_channel_data);
        QObject::connect(group, &tab_group::request_read_channel_list, &worker,
                         &background_worker::read_channel_list);
        QObject::connect(group, &tab_group::request_write_channel_list, &worker,
                         &background_worker::write_channel_list);
        QObject::connect(&worker, &background_worker::write_failed, group,
                         &tab_group::show_write_failure);
    };
    tab.save = [group](data_store& parent) { group->save(parent); };
    tab.load = [group](const data_store& parent) { group->load(parent); };
    // The group's read and write requests go to refuse instead of to a worker. The connections are
    // returned, and they are the caller's only handles for undoing them.
    tab.connect_requests = [group](QObject* context, std::function<void()> refuse) {
        return std::vector<QMetaObject::Connection>{
            QObject::connect(group, &tab_group::request_read_channel_list, context,
                             [refuse](const read_list&) { refuse(); }),
            QObject::connect(group, &tab_group::request_write_channel_list, context,
                             [refuse](const write_list&) { refuse(); })};
    };
    // Emits the group's own passive_observer_data signal from outside the group.
    tab.show_passive_data = [group](const channel_data_map& data) {
        emit group->passive_observer_data(data);
    };
    // Notices are converted to std::string for tell. The connection lasts as long as context and
    // is not returned.
    tab.connect_notices = [group](QObject* context, std::function<void(const std::string&)> tell) {
        QObject::connect(group, &tab_group::notice, context,
                         [tell](const QString& text) { tell(text.toStdString()); });
    };
    return tab;
}

}  // namespace tarvic
