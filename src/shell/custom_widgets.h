#pragma once
// What the shell and the pages share for the whole process: the board record, the values the
// windows exchange (gl_...), the sense resistors, the link of the current pass, the image paths,
// and add_method, through which a page gives each display widget its protocol operations.

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/value.h"
#include "shell/board_status.h"

namespace tarvic {

class board_serial_info;
class robust_serial;
class SMBus_Tramlet_interface;
class map_module;

struct process_state {
    process_state();
    ~process_state();

    // The one board record that every scan fills in place (thread-safe).
    std::unique_ptr<board_serial_info> gl_board_info;
    // The cell count of the latest batch (raw, formatted without presets).
    int gl_cell_count = 0;
    // The thermistor temperature in whole degrees Celsius, from the Dashboard or JEITA page: the
    // last one read, which stands for nothing while the thermistor reads open.
    int gl_thermistor_voltage = 0;
    bool gl_thermistor_open = false;
    // The status the status bar handled last; empty at the start of each pass.
    status_kind gl_last_board_status;
    // The edition code recorded at the start of the pass.
    std::string gl_last_board_variant;
    int gl_exit_code = 0;
    std::string device_name;

    // Current-sense resistors in milliohms.
    double iin_sense_resistor_val = 10.0;
    double ibat_sense_resistor_val = 10.0;

    // The link of the current pass (GUI thread only; the refresh thread's scan fills only the
    // board record).
    std::shared_ptr<robust_serial> serial_object;
    std::shared_ptr<SMBus_Tramlet_interface> demoboard;
    std::shared_ptr<map_module> Tarvic_module;
};

// The process-wide state.
process_state& custom_widgets();

// The edition code of the board record, empty without a board.
std::string board_edition();
// Whether the board record holds a port (a board was found at some time).
bool board_recorded();
// The status while no board is found: port_busy_kind while the latest scan met the board's port
// held by another program, else no_board_kind.
status_kind no_board_status();

// A data file compiled into the program, by its relative path.
QString get_resource_path(const QString& relative);

inline const QString gl_image_NVQ_SmallLogo = ":/images/NVQ_SmallLogo.png";
inline const QString gl_image_OrvaneInc = ":/images/OrvaneInc.png";
inline const QString gl_image_needle_notification = ":/images/needle_notification.png";
inline const QString gl_image_needle_threshold_high = ":/images/needle_threshold_high.png";
inline const QString gl_image_needle_threshold_low = ":/images/needle_threshold_low.png";
inline const QString gl_image_needle_threshold_H = ":/images/needle_threshold_H.png";
inline const QString gl_image_needle_threshold_L = ":/images/needle_threshold_L.png";

// The display-widget protocol of one widget: the fields it shows and the operations through
// which the main window updates it. Each widget has its own; nothing is shared by class.
class display_binding : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    std::map<std::string, QWidget*> subObjectDict;
    std::function<void(const std::string& name, const value& formatted)> update_Message;
    std::function<void(const std::string& name, const QString& text)> update_ToolTip;
    std::function<void()> reset;
};

// The widget's own binding, made on first use; the pages fill in its operations.
display_binding& add_method(QWidget& target);
// The widget's binding, or null when it has none.
display_binding* binding_of(const QWidget& target);

}  // namespace tarvic
