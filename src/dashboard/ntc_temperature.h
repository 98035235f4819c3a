#pragma once
// The NTC temperature that the Dashboard's thermometer and the JEITA chart's marker share for the
// whole process. Whichever page reads the thermistor keeps its reading here: a temperature, or,
// with the thermistor open or missing, a code that is no temperature (the chip then stops
// charging), which neither page may show as one.

#include <QString>
#include <optional>
#include <string>

#include "engine/value.h"

namespace tarvic {

// The preset name that the map gives the thermistor reading of an open (or missing) thermistor.
inline const std::string open_thermistor_preset = "open_thermistor";
// What the pages say while the thermistor reads open.
inline const QString open_thermistor_notice =
    "The thermistor is open or missing: its reading is no temperature";

// A formatted temperature reading: whole degrees, or the open-thermistor code.
struct temperature_reading {
    bool open = false;  // the open-thermistor code: no temperature
    int celsius = 0;    // whole degrees, while not open
};

// What a formatted reading says; nothing for a value that is neither a temperature nor the
// open-thermistor code (an error, nothing read), which leaves what is shown as it was.
std::optional<temperature_reading> temperature_reading_of(const value& v);

// Keeps a thermistor reading for both pages: its temperature (in gl_thermistor_voltage), or that
// the thermistor reads open (gl_thermistor_open).
void share_thermistor_reading(const temperature_reading& reading);
// The NTC temperature read last; none while the thermistor reads open.
std::optional<int> shared_ntc_temperature();

}  // namespace tarvic
