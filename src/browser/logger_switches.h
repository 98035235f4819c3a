#pragma once
// The two logging switches that a window holds for a logger front end, each with a checkable
// action that shows it: background logging records every channel-data map the window receives,
// change logging only the maps that changed. At most one is on. Without a connected front end
// both fail with "Logger is not connected" and stay off.

#include <QObject>

#include "browser/browser_types.h"

class QAction;

namespace tarvic {

class gui_logger;

class logger_switches : public QObject {
    Q_OBJECT

  public:
    explicit logger_switches(QObject* parent = nullptr);

    // The front end whose database the switches record into; null for none (both switch off).
    void set_front_end(gui_logger* front_end);
    gui_logger* front_end() const { return front_end_; }

    // logger_not_connected without a connected front end, in either direction.
    void set_background_logging(bool on);
    void set_change_logging(bool on);
    bool background_logging() const { return background_; }
    bool change_logging() const { return change_; }
    // Both switches off (their failures ignored), then the front end's logger_disconnect.
    void disconnect_logger();

    QAction* background_action() const { return background_action_; }
    QAction* change_action() const { return change_action_; }

    // The window's channel_data_ready: recorded as the switch that is on says. A failure is
    // printed and switches logging off, so that a broken database does not report every map.
    void receive_channel_data(const tarvic::channel_data_map& data);

  private:
    void require_connection();
    void set_switch(bool& chosen, bool& other, bool on, const char* enabled);
    void show_state();
    void switch_from_action(void (logger_switches::*set)(bool), bool on);

    gui_logger* front_end_ = nullptr;
    bool background_ = false;
    bool change_ = false;
    QAction* background_action_;
    QAction* change_action_;
};

}  // namespace tarvic
