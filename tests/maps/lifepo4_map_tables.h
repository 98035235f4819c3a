#pragma once
// Checks of a family map against its tables written out whole: which entries use each format and
// at which width, and the width and presets of every field. The lead-acid tests use them too.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "maps/families.h"

namespace tarvic::maps {

// One format with the entries that use it, in map order, all of one width.
struct format_users {
    std::string format;
    int width = 0;
    std::vector<std::string> entries;
};

// The formats that both families use for the same entries.
inline std::vector<format_users> shared_format_users() {
    return {
        {"iinlim", 6, {"iin_limit_target", "iin_limit_dac"}},
        {"vin_uvcl", 8, {"input_undervoltage_setting", "input_undervoltage_dac"}},
        {"ibat_format",
         16,
         {"ibat_lo_alert_limit", "c_over_x_threshold", "ibat", "bsr_charge_current"}},
        {"vout_format", 16, {"vout_lo_alert_limit", "vout_hi_alert_limit", "vout"}},
        {"vin_format", 16, {"vin_lo_alert_limit", "vin_hi_alert_limit", "vin"}},
        {"iin_format", 16, {"iin_hi_alert_limit", "iin"}},
        {"die_temp_format",
         16,
         {"die_temp_hi_alert_limit", "thermal_reg_start_temp", "thermal_reg_end_temp", "die_temp"}},
    };
}

inline void expect_format_users(const map_data& map, const std::vector<format_users>& table) {
    for (const auto& row : table) {
        std::vector<std::string> users;
        for (const auto& e : map.entries) {
            if (e.active_format == row.format) {
                users.push_back(e.name);
                EXPECT_EQ(e.size, row.width) << map.module_name << " " << e.name;
            }
        }
        EXPECT_EQ(users, row.entries) << map.module_name << " " << row.format;
    }
}

struct field_presets {
    int width = 0;
    std::vector<preset> presets;
};

// The fields without a format that both families carry alike.
inline std::map<std::string, field_presets> shared_fields_without_format() {
    return {
        {"telemetry_speed", {1, {{"tel_high_speed", 1}, {"tel_low_speed", 0}}}},
        {"arm_ship_mode", {16, {{"arm", 21325}}}},
        {"max_absorb_time",
         {16,
          {{"absorb_15mins", 900},
           {"absorb_30mins", 1800},
           {"absorb_1hours", 3600},
           {"absorb_90mins", 5400},
           {"absorb_2hours", 7200}}}},
        {"tabsorbtimer", {16, {}}},
        {"charge_status",
         {6,
          {{"ilim_reg_active", 32},
           {"thermal_reg_active", 16},
           {"vin_uvcl_active", 8},
           {"iin_limit_active", 4},
           {"constant_current", 2},
           {"constant_voltage", 1},
           {"charger_off", 0}}}},
        {"chem",
         {4,
          {{"Tarvic_KP0", 0},
           {"Tarvic_KP3", 1},
           {"Tarvic_KP2", 2},
           {"Tarvic_KP1", 3},
           {"Tarvic_WQ0", 4},
           {"Tarvic_WQ2", 5},
           {"Tarvic_WQ1", 6},
           {"Tarvic_YR1", 8},
           {"Tarvic_YR0", 9}}}},
    };
}

// `without_format` lists every field without a format that is not a one-bit True/False field;
// every other such field must be one of those. `with_format` lists every field with a format that
// has presets; every other field with a format must have none.
inline void expect_widths_and_presets(
    const map_data& map, const std::map<std::string, field_presets>& without_format,
    const std::map<std::string, std::vector<preset>>& with_format) {
    const std::vector<preset> true_false = {{"True", 1}, {"False", 0}};
    std::size_t listed = 0;
    for (const auto& e : map.entries) {
        if (e.name.ends_with("_REG")) {
            continue;
        }
        const std::string where = map.module_name + " " + e.name;
        if (!e.allowed_formats.empty()) {
            const auto found = with_format.find(e.name);
            EXPECT_EQ(e.presets, found == with_format.end() ? std::vector<preset>{} : found->second)
                << where;
            listed += found != with_format.end();
            continue;
        }
        const auto found = without_format.find(e.name);
        if (found == without_format.end()) {
            EXPECT_EQ(e.size, 1) << where;
            EXPECT_EQ(e.presets, true_false) << where;
            continue;
        }
        ++listed;
        EXPECT_EQ(e.size, found->second.width) << where;
        EXPECT_EQ(e.presets, found->second.presets) << where;
    }
    EXPECT_EQ(listed, without_format.size() + with_format.size()) << map.module_name;
}

}  // namespace tarvic::maps
