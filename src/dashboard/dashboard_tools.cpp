// The Dashboard's display-widget operations: what each gauge and state label does with a value
// or a tooltip of one of its fields, and its base value.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/console.h"
#include "dashboard/alert_box.h"
#include "dashboard/ntc_temperature.h"
#include "dashboard/scale_meter.h"
#include "dashboard/scale_thermometer.h"
#include "dashboard/ui_dashboard.h"
#include "shell/custom_widgets.h"

namespace tarvic {

namespace {

bool shows(const QWidget& widget, const std::string& name) {
    const display_binding* binding = binding_of(widget);
    return binding && binding->subObjectDict.contains(name);
}

// A gauge shows numbers only: anything else (an error object, a text, nothing) leaves it as it
// is, so that no value can make it throw.
bool shows_number(const QWidget& gauge, const std::string& name, const value& v) {
    return v.is_number() && shows(gauge, name);
}

bool is_low(field_role role) {
    return role == field_role::lo_alert || role == field_role::lo_enable ||
           role == field_role::lo_limit;
}

// The EN, CLR and limit-entry tooltips of the box that a field belongs to.
void box_tooltip(alert_box* box, field_role role, const QString& text) {
    if (!box) {
        return;
    }
    switch (role) {
        case field_role::lo_alert:
        case field_role::hi_alert:
            box->label_push_button->setToolTip(text);
            break;
        case field_role::lo_enable:
        case field_role::hi_enable:
            box->label_check_box->setToolTip(text);
            break;
        case field_role::lo_limit:
        case field_role::hi_limit:
            box->label_limit_text->setToolTip(text);
            break;
        default:
            break;
    }
}

// A thermometer's column and value label: the temperature in whole degrees, under the label's
// own tooltip. An open or missing thermistor reads a code that is no temperature: the column is
// empty and the label says so, until a temperature is read again.
void show_reading(Scale_Thermometer& thermometer, QLabel& value_label,
                  const temperature_reading& reading, const QString& own_tooltip) {
    if (reading.open) {
        thermometer.set_value(std::nullopt);
        value_label.setText("OPEN");
        value_label.setToolTip(open_thermistor_notice);
        return;
    }
    thermometer.set_value(reading.celsius);
    value_label.setText(QString::number(reading.celsius) + QString::fromUtf8("\u00B0C"));
    value_label.setToolTip(own_tooltip);
}

// What a gauge's alert box does with its own fields; false for any other field.
template <typename Gauge>
bool show_box_field(Gauge& gauge, field_role role, const value& v) {
    alert_box* box = is_low(role) ? gauge.alerts_LO.data() : gauge.alerts_HI.data();
    switch (role) {
        case field_role::lo_alert:
        case field_role::hi_alert:
            if (box) {
                box->updateMessage(v.as_real() != 0);
            }
            return true;
        case field_role::lo_enable:
        case field_role::hi_enable: {
            const bool on = v.as_real() != 0;
            if (role == field_role::lo_enable) {
                gauge.display_Threshold_L(on);
            } else {
                gauge.display_Threshold_H(on);
            }
            if (box) {
                box->label_check_box->setChecked(on);  // writes nothing: only clicks write
            }
            return true;
        }
        default:
            return false;
    }
}

template <typename Gauge>
void attach_gauge_tooltips(Gauge& gauge, const std::string& field) {
    add_method(gauge).update_ToolTip = [&gauge, field](const std::string& name,
                                                       const QString& text) {
        if (!shows(gauge, name)) {
            return;
        }
        const field_role role = role_of(field, name);
        gauge.update_ToolTip_internal(flag_rule_name(field, role, name), text);
        box_tooltip(is_low(role) ? gauge.alerts_LO.data() : gauge.alerts_HI.data(), role, text);
    };
}

}  // namespace

void Ui_Dashboard::draw_Tools() {
    attach_meter(*qmlVIN, "vin", "input_undervoltage_setting");
    attach_meter(*qmlVOUT, "vout", "");
    attach_meter(*qmlVBAT, "vbat", "");
    attach_meter(*qmlIIN, "iin", "iin_limit_target");
    attach_thermometer(*thermometer_D_NTC, "thermistor_voltage", *ntc_val_text);
    attach_thermometer(*thermometer_D_TDIE, "die_temp", *tdie_val_text);
    attach_meter(*qmlIBAT, "ibat", "");
    for (const auto& [label, field] :
         {std::pair{text_D_Charger_State, "charger_state"},
          std::pair{text_D_Charge_Status, "charge_status"},
          std::pair{text_D_Cell_Count, "cell_count"}, std::pair{text_D_Chemistry, "chem"},
          std::pair{text_D_MPPT_EN, "mppt_en"}}) {
        attach_label(*label, field);
    }
    if (lcd_D_CV_HMS) {
        attach_first_timer();
    }
    if (lcd_D_CT_HM) {
        attach_second_timer();
    }
}

// The factor that turns a battery-voltage value per cell (per 6 V block) into the whole
// battery's: 1 while no cells are counted or no edition code is recorded to tell how to scale.
double Ui_Dashboard::battery_voltage_scale() const {
    const int cells = custom_widgets().gl_cell_count;
    const std::string edition = board_edition();
    if (cells <= 0 || edition.empty()) {
        return 1;
    }
    return battery_voltage_factor(edition.front(), cells).value_or(1);
}

// The reading of the battery voltage for the whole battery; unscaled while no cells are counted
// and, with a message, when no edition code is recorded to tell how to scale.
double Ui_Dashboard::scaled_battery_voltage(double v) const {
    if (custom_widgets().gl_cell_count > 0 && board_edition().empty()) {
        console::print("Cannot scale the battery voltage: no edition code is recorded");
    }
    return v * battery_voltage_scale();
}

void Ui_Dashboard::attach_meter(Scale_Meter& meter, const std::string& field,
                                const std::string& notification) {
    auto& binding = add_method(meter);
    binding.update_Message = [this, &meter, field, notification](const std::string& name,
                                                                 const value& v) {
        if (!shows_number(meter, name, v)) {
            return;
        }
        if (name == notification) {
            meter.update_Message_Notification(v.as_real());
            return;
        }
        if (field == "vbat") {
            // The needle shows the whole battery, so its limit flags stand for the whole
            // battery too; the limit entries keep the chip's values per cell.
            meter.set_threshold_factor(battery_voltage_scale());
        }
        const field_role role = role_of(field, name);
        if (show_box_field(meter, role, v)) {
            return;
        }
        switch (role) {
            case field_role::value:
                meter.set_value(field == "vbat" ? scaled_battery_voltage(v.as_real())
                                                : v.as_real());
                break;
            case field_role::lo_limit:
                meter.update_Message_Threshold_L(v.as_real());
                break;
            case field_role::hi_limit:
                meter.update_Message_Threshold_H(v.as_real());
                break;
            default:
                break;
        }
    };
    attach_gauge_tooltips(meter, field);
    binding.reset = [&meter, field, notification] {
        binding_of(meter)->update_Message(field, value(0.0));
        if (!notification.empty()) {
            meter.display_Notification(true);
            meter.update_Message_Notification(0.0);
        }
    };
}

void Ui_Dashboard::attach_thermometer(Scale_Thermometer& thermometer, const std::string& field,
                                      QLabel& value_label) {
    auto& binding = add_method(thermometer);
    binding.update_Message = [&thermometer, &value_label, field,
                              own_tooltip = value_label.toolTip()](const std::string& name,
                                                                   const value& v) {
        if (name == field) {
            if (const auto reading = temperature_reading_of(v)) {
                show_reading(thermometer, value_label, *reading, own_tooltip);
                if (field == "thermistor_voltage") {
                    share_thermistor_reading(*reading);
                }
            }
            return;
        }
        if (!shows_number(thermometer, name, v)) {
            return;
        }
        const field_role role = role_of(field, name);
        if (show_box_field(thermometer, role, v)) {
            return;
        }
        switch (role) {
            case field_role::lo_limit:
                thermometer.update_Message_Threshold_L(v.as_real());
                break;
            case field_role::hi_limit:
                thermometer.update_Message_Threshold_H(v.as_real());
                break;
            default:
                break;
        }
    };
    attach_gauge_tooltips(thermometer, field);
    binding.reset = [&thermometer, field] {
        binding_of(thermometer)->update_Message(field, value(0));
    };
}

void Ui_Dashboard::attach_label(QLabel& label, const std::string& field) {
    auto& binding = add_method(label);
    binding.update_Message = [this, &label, field](const std::string& name, const value& v) {
        if (name != field || v.is_absent() || v.is_error()) {
            return;  // the label keeps what it showed; the status bar tells of the error
        }
        const QString text = label_value_text(v);
        label_values_[field] = text;
        label.setText("  " + text);
        if (field == "charge_status" || field == "charger_state") {
            show_first_timer_status();
        }
    };
    binding.update_ToolTip = [&label, field](const std::string& name, const QString& text) {
        if (name == field) {
            label.setToolTip(text);
        }
    };
    binding.reset = [&label, field] {
        binding_of(label)->update_Message(field,
                                          field == "cell_count" ? value(0) : value("Unknown"));
    };
}

}  // namespace tarvic
