/*
 * Turns a formatted thermistor value into a reading, and keeps that reading in the process-wide
 * state from custom_widgets(), where shared_ntc_temperature reads it back for either page.
 */
#include "dashboard/ntc_temperature.h"

#include "dashboard/dashboard_rules.h"
#include "shell/custom_widgets.h"

namespace tarvic {

std::optional<temperature_reading> temperature_reading_of(const value& v) {
    if (v.is_text() && v.text() == open_thermistor_preset) {
        return temperature_reading{.open = true};
    }
    if (!v.is_number()) {
        return std::nullopt;
    }
    return temperature_reading{.celsius = whole_degrees(v.as_real())};
}

void share_thermistor_reading(const temperature_reading& reading) {
    process_state& state = custom_widgets();
    state.gl_thermistor_open = reading.open;
    // An open reading keeps the last temperature stored, and the open flag hides it until a real
    // reading replaces it.
    if (!reading.open) {
        state.gl_thermistor_voltage = reading.celsius;
    }
}

std::optional<int> shared_ntc_temperature() {
    const process_state& state = custom_widgets();
    if (state.gl_thermistor_open) {
        return std::nullopt;
    }
    return state.gl_thermistor_voltage;
}

}  // namespace tarvic
