// The LiFePO4 edition maps as data: editions, counts by register range, the alert layout, the WQ2
// form and the help texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "lifepo4_map_tables.h"
#include "maps/families.h"

namespace tarvic::maps {
namespace {

// Looks up an entry by exact name with a linear search and returns the first match. A missing name
// throws std::out_of_range carrying that name, so a test stops with the name instead of
// dereferencing the end iterator.
const map_entry& entry(const map_data& map, const std::string& name) {
    const auto found = std::find_if(map.entries.begin(), map.entries.end(),
                                    [&](const map_entry& e) { return e.name == name; });
    if (found == map.entries.end()) {
        throw std::out_of_range(name);
    }
    return *found;
}

// Holds a copy of the first edition map, which the first test pins as Tarvic_WQ0. It is built on
// the first call and then shared by every later test in this file.
const map_data& wq0() {
    static const map_data map = lifepo4_maps().front();
    return map;
}

// Codes 0x01 to 0x0F and 0x36 to 0x38 count as the alert table. For example, 0x0D holds alert
// enables and 0x37 holds alert flags.
bool in_alert_range(int code) {
    return code <= 0x0F || (code >= 0x36 && code <= 0x38);
}
// Codes 0x10 to 0x2D count as the settings table. Any code outside both ranges, such as 0x30 or
// 0x4B, falls to the status table.
bool in_setting_range(int code) {
    return code >= 0x10 && code <= 0x2D;
}

// Other tests index editions by this fixed order: 0 is WQ0, 2 is WQ1 and 4 is WQ2, and each X form
// sits right after its plain edition. Module names use an underscore and chip names a hyphen.
TEST(lifepo4_maps, six_editions_each_answering_to_its_own_name) {
    const auto maps = lifepo4_maps();
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& map : maps) {
        names.emplace_back(map.module_name, map.chip_name);
    }
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"Tarvic_WQ0", "Tarvic-WQ0"},
                         {"Tarvic_WQ0X", "Tarvic-WQ0X"},
                         {"Tarvic_WQ1", "Tarvic-WQ1"},
                         {"Tarvic_WQ1X", "Tarvic-WQ1X"},
                         {"Tarvic_WQ2", "Tarvic-WQ2"},
                         {"Tarvic_WQ2X", "Tarvic-WQ2X"},
                     }));
}

// The register tables hold 169 rows; one more than the 168 the shell's summary states.
TEST(lifepo4_maps, counts_entries_by_register_table) {
    // Maps each table to its categories and each category to its count of entries.
    std::map<std::string, std::map<std::string, int>> by_range;
    std::set<int> codes;
    std::set<int> whole_register_codes;
    for (const auto& e : wq0().entries) {
        // Each entry is binned by its command code alone, so a whole register lands in the same
        // table as the fields inside it.
        const std::string range = in_alert_range(e.command_code)     ? "alerts"
                                  : in_setting_range(e.command_code) ? "settings"
                                                                     : "status";
        ++by_range[range][e.category];
        codes.insert(e.command_code);
        if (e.category == "whole_register") {
            whole_register_codes.insert(e.command_code);
        }
    }
    using counts = std::map<std::string, int>;
    // The alert table sums to 12 + 14 + 17 + 31 + 6 = 80 rows, the settings table to 46 and the
    // status table to 43, which gives the 169 checked below.
    EXPECT_EQ(by_range["alerts"], (counts{{"usr_alert_limit", 12},
                                          {"usr_alert_enables", 14},
                                          {"charger_alert_enables", 17},
                                          {"alerts", 31},
                                          {"whole_register", 6}}));
    EXPECT_EQ(by_range["settings"], (counts{{"charger_settings", 11},
                                            {"system_settings", 6},
                                            {"switcher_settings", 2},
                                            {"jeita_settings", 16},
                                            {"whole_register", 11}}));
    EXPECT_EQ(by_range["status"],
              (counts{{"usr_status", 28}, {"whole_register", 10}, {"charger_status", 5}}));
    EXPECT_EQ(wq0().entries.size(), 169u);
    // The codes span 0x01 to 0x4B, which is 75 values. The nine codes listed below are absent,
    // leaving the 66 distinct codes counted here.
    EXPECT_EQ(codes.size(), 66u);
    // There are 6 + 11 + 10 = 27 whole_register rows and also 27 distinct codes among them, so no
    // two whole registers share a code.
    EXPECT_EQ(whole_register_codes.size(), 27u);
    for (int code : {0x12, 0x13, 0x17, 0x18, 0x2C, 0x2D, 0x2F, 0x33, 0x49}) {
        EXPECT_FALSE(codes.contains(code)) << code;
    }
    EXPECT_EQ(*codes.begin(), 0x01);
    EXPECT_EQ(*codes.rbegin(), 0x4B);
}

// Every entry's format and width, and every preset list, written out whole so that a single wrong
// cell of the register tables fails here.
TEST(lifepo4_maps, each_format_serves_its_entries_at_one_width) {
    // Each row names a format, the width every user of that format must have, and the entries
    // allowed to use it. The vcharge and icharge formats serve 5-bit fields, and the others serve
    // 16-bit fields.
    const std::vector<format_users> own = {
        {"vcharge_life",
         5,
         {"vcharge_setting", "vcharge_jeita_6", "vcharge_jeita_5", "vcharge_jeita_4",
          "vcharge_jeita_3", "vcharge_jeita_2", "vcharge_dac"}},
        {"vabsorb_life_delta", 5, {"vabsorb_delta"}},
        {"icharge",
         5,
         {"charge_current_setting", "icharge_jeita_6", "icharge_jeita_5", "icharge_jeita_4",
          "icharge_jeita_3", "icharge_jeita_2", "icharge_dac"}},
        {"vbat_format",
         16,
         {"vbat_lo_alert_limit", "vbat_hi_alert_limit", "v_recharge_lifepo4", "vbat", "vbat_filt"}},
        {"bsr_format", 16, {"bsr_hi_alert_limit", "bsr"}},
        {"NTCS0402E3103FLT",
         16,
         {"thermistor_voltage_hi_alert_limit", "thermistor_voltage_lo_alert_limit", "jeita_t1",
          "jeita_t2", "jeita_t3", "jeita_t4", "jeita_t5", "jeita_t6", "thermistor_voltage"}},
    };
    // Every edition is checked against both the shared rows and this file's own rows, so a wrong
    // cell in any one edition fails.
    for (const auto& map : lifepo4_maps()) {
        expect_format_users(map, shared_format_users());
        expect_format_users(map, own);
    }
}

TEST(lifepo4_maps, every_field_has_its_width_and_preset_list) {
    // Starts from the shared list of fields that take no format and adds this family's own fields,
    // each with its width and its presets in stored order. The charger_state presets are single
    // bits, so 4096, which is bit 12, is the top bit of its 13-bit field.
    auto without_format = shared_fields_without_format();
    without_format.insert({
        {"max_cv_time",
         {16,
          {{"cvtimer_disabled", 0},
           {"30mins", 1800},
           {"1hour_default", 3600},
           {"2hours", 7200},
           {"4hours", 14400}}}},
        {"max_charge_time", {16, {{"maxchargetime_disable", 0}}}},
        {"tchargetimer", {16, {}}},
        {"tcvtimer", {16, {}}},
        {"charger_state",
         {13,
          {{"bat_detect_failed_fault", 4096},
           {"battery_detection", 2048},
           {"absorb_charge", 512},
           {"charger_suspended", 256},
           {"cc_cv_charge", 64},
           {"ntc_pause", 32},
           {"timer_term", 16},
           {"c_over_x_term", 8},
           {"max_charge_time_fault", 4},
           {"bat_missing_fault", 2},
           {"bat_short_fault", 1}}}},
        {"jeita_region",
         {3, {{"R7", 7}, {"R6", 6}, {"R5", 5}, {"R4", 4}, {"R3", 3}, {"R2", 2}, {"R1", 1}}}},
        {"cell_count", {4, {{"Unknown", 0}}}},
    });
    // Fields that do take a format, given with their preset lists only. The vabsorb_delta list
    // here is the one the WQ2 editions replace.
    const std::map<std::string, std::vector<preset>> with_format = {
        {"vcharge_setting", {{"vcharge_lifepo4_default", 31}, {"vcharge_lifepo4_3p6v", 15}}},
        {"c_over_x_threshold", {{"c_over_10", 2184}}},
        {"vabsorb_delta", {{"absorb_disable", 0}}},
        {"thermistor_voltage", {{"open_thermistor", 21684}}},
        {"bsr_charge_current", {{"icharge_over_10", 2184}}},
    };
    for (const auto& map : lifepo4_maps()) {
        // A fresh copy on each pass keeps the WQ2 override from carrying over into the editions
        // after it.
        auto presets = with_format;
        // Both Tarvic_WQ2 and Tarvic_WQ2X match this prefix, so the X form gets the same two
        // vabsorb_delta presets.
        if (map.module_name.starts_with("Tarvic_WQ2")) {
            presets["vabsorb_delta"] = {{"vabsorb_life_default", 16}, {"vabsorb_disable", 0}};
        }
        expect_widths_and_presets(map, without_format, presets);
    }
}

TEST(lifepo4_maps, alert_flags_are_read_only_and_share_the_bit_of_their_enable) {
    // Each alert flag register pairs with one enable register: 0x36 with 0x0D, 0x37 with 0x0E, and
    // 0x38 with 0x0F.
    const std::map<int, int> enable_register_of_alert_register = {
        {0x36, 0x0D}, {0x37, 0x0E}, {0x38, 0x0F}};
    int flags = 0;
    for (const auto& flag : wq0().entries) {
        if (flag.category != "alerts") {
            continue;
        }
        ++flags;
        EXPECT_FALSE(flag.writable) << flag.name;
        // An enable name is the flag name with "en_" in front, except for
        // max_charge_time_fault_alert, whose enable leaves out "_fault".
        const std::string enable_name = flag.name == "max_charge_time_fault_alert"
                                            ? "en_max_charge_time_alert"
                                            : "en_" + flag.name;
        const auto& enable = entry(wq0(), enable_name);
        EXPECT_TRUE(enable.writable) << enable_name;
        // at() throws for a flag outside 0x36 to 0x38, so this line also requires every alert flag
        // to sit in one of those three registers.
        EXPECT_EQ(enable.command_code, enable_register_of_alert_register.at(flag.command_code));
        // Flag and enable share a bit position: a flag at bit k of 0x36 is enabled by bit k of
        // 0x0D.
        EXPECT_EQ(enable.offset, flag.offset) << flag.name;
    }
    // 31 matches the alerts category count in the register-table test.
    EXPECT_EQ(flags, 31);
    // The whole flag register is read-only and its enable register is writable, the same as their
    // single bits.
    EXPECT_FALSE(entry(wq0(), "LIMIT_ALERTS_REG").writable);
    EXPECT_TRUE(entry(wq0(), "EN_LIMIT_ALERTS_REG").writable);
}

// Ties each limit to its flag in register 0x36 and to the reading it is compared against.
TEST(lifepo4_maps, each_limit_sits_at_bit_twelve_less_its_code_in_the_format_of_its_reading) {
    int limits = 0;
    for (const auto& limit : wq0().entries) {
        if (limit.category != "usr_alert_limit") {
            continue;
        }
        ++limits;
        ASSERT_TRUE(limit.name.ends_with("_limit"));
        // Drops the six characters of "_limit", so vbat_lo_alert_limit gives the flag
        // vbat_lo_alert.
        const auto flag_name = limit.name.substr(0, limit.name.size() - 6);
        const auto& flag = entry(wq0(), flag_name);
        EXPECT_EQ(flag.command_code, 0x36) << flag_name;
        // A limit at command code c has its flag at bit 12 - c of 0x36. For example, a limit at
        // code 0x01 pairs with bit 11 and a limit at 0x0C pairs with bit 0.
        EXPECT_EQ(flag.offset, 12 - limit.command_code) << limit.name;
        // vbat_lo_alert compares vbat: drop "_lo_alert" or "_hi_alert".
        const auto reading = flag_name.substr(0, flag_name.size() - 9);
        // A limit must use the same format as the reading it is compared with, so a limit entered
        // in volts converts the same way vbat does.
        EXPECT_EQ(limit.active_format, entry(wq0(), reading).active_format) << limit.name;
        EXPECT_TRUE(limit.writable);
        EXPECT_EQ(limit.size, 16);
    }
    // 12 matches the usr_alert_limit count in the register-table test.
    EXPECT_EQ(limits, 12);
}

TEST(lifepo4_maps, charger_state_and_charge_status_alerts_follow_the_presets_bit_by_bit) {
    // The charger_state flags sit in 0x37 and the charge_status flags sit in 0x38.
    for (const auto& [field, alert_code] : std::vector<std::pair<std::string, int>>{
             {"charger_state", 0x37}, {"charge_status", 0x38}}) {
        for (const auto& p : entry(wq0(), field).presets) {
            // A zero preset names no single bit and so has no flag. For example, charge_status's
            // charger_off, valued 0, is skipped here.
            if (p.value == 0) {
                continue;
            }
            const auto& flag = entry(wq0(), p.name + "_alert");
            EXPECT_EQ(flag.command_code, alert_code) << p.name;
            // Each nonzero preset must be exactly one bit. For example, cc_cv_charge is 64, so its
            // flag cc_cv_charge_alert must sit at offset 6 of 0x37.
            EXPECT_EQ(std::int64_t{1} << flag.offset, p.value) << p.name;
        }
    }
}

TEST(lifepo4_maps, wq2_form_differs_only_in_the_absorb_settings) {
    const auto maps = lifepo4_maps();
    // By the order fixed in the first test, index 0 is WQ0 and index 4 is WQ2.
    const auto& standard = maps[0];
    const auto& wq2 = maps[4];
    // Entries are compared position by position, so both maps must list the same names in the same
    // order.
    ASSERT_EQ(standard.entries.size(), wq2.entries.size());
    std::set<std::string> differing;
    for (std::size_t i = 0; i < standard.entries.size(); ++i) {
        const auto& a = standard.entries[i];
        const auto& b = wq2.entries[i];
        ASSERT_EQ(a.name, b.name);
        EXPECT_EQ(a.command_code, b.command_code);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.active_format, b.active_format);
        // Only presets and help may differ, since command code, width and format are asserted
        // equal just above.
        if (a.presets != b.presets || a.help != b.help) {
            differing.insert(a.name);
        }
    }
    EXPECT_EQ(differing, (std::set<std::string>{"vabsorb_delta", "max_absorb_time"}));
    EXPECT_EQ(entry(standard, "vabsorb_delta").presets,
              (std::vector<preset>{{"absorb_disable", 0}}));
    EXPECT_EQ(entry(wq2, "vabsorb_delta").presets,
              (std::vector<preset>{{"vabsorb_life_default", 16}, {"vabsorb_disable", 0}}));
    // max_absorb_time keeps the same presets in both maps and differs only in help: WQ2's text
    // states "Default 900" and WQ0's text states no default at all.
    EXPECT_EQ(entry(standard, "max_absorb_time").presets, entry(wq2, "max_absorb_time").presets);
    EXPECT_NE(entry(wq2, "max_absorb_time").help.find("Default 900"), std::string::npos);
    EXPECT_EQ(entry(standard, "max_absorb_time").help.find("Default"), std::string::npos);
}

TEST(lifepo4_maps, x_editions_carry_the_map_of_their_plain_edition) {
    const auto maps = lifepo4_maps();
    // Checks the pairs (0,1), (2,3) and (4,5), that is, WQ0 with WQ0X, WQ1 with WQ1X and WQ2 with
    // WQ2X.
    for (std::size_t plain : {0u, 2u, 4u}) {
        ASSERT_EQ(maps[plain].entries.size(), maps[plain + 1].entries.size());
        for (std::size_t i = 0; i < maps[plain].entries.size(); ++i) {
            EXPECT_EQ(maps[plain].entries[i].help, maps[plain + 1].entries[i].help);
            EXPECT_EQ(maps[plain].entries[i].presets, maps[plain + 1].entries[i].presets);
        }
    }
}

TEST(lifepo4_maps, formats_in_stored_order_with_the_thermistor_curve_stored_coldest_first) {
    std::vector<std::string> names;
    for (const auto& f : wq0().formats) {
        names.push_back(f.name);
    }
    // Formats are listed in stored order, not sorted, and the thermistor curve comes last.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "iinlim", "vcharge_life", "vabsorb_life_delta", "vin_uvcl", "icharge",
                         "vbat_format", "ibat_format", "vout_format", "vin_format", "iin_format",
                         "bsr_format", "die_temp_format", "NTCS0402E3103FLT"}));
    // Each curve point pairs an expression text with a temperature text, and both are compared as
    // strings.
    const auto& curve = wq0().formats.back().record;
    ASSERT_EQ(curve.points.size(), 22u);
    // The first point is the coldest at "-40" and the last point is the hottest at "150".
    EXPECT_EQ(curve.points.front(),
              std::make_pair(std::string("(Rm40 + RNTCSER) / (Rm40 + RNTCSER + RNTCBIAS) * "
                                         "ADCGAIN * VREF"),
                             std::string("-40")));
    EXPECT_EQ(curve.points[7].second, "33");
    EXPECT_EQ(curve.points.back().second, "150");
    EXPECT_EQ(curve.transformed_units, "°C");
    EXPECT_TRUE(curve.is_signed);
}

TEST(lifepo4_maps, help_texts_follow_the_composition_rule) {
    struct expectation {
        std::string name;
        std::string ending;
    };
    // A help text ends with the width and access in brackets, using "bit" for one bit and "bits"
    // otherwise. A field with no presets and no format ends there with one newline. Otherwise a
    // blank line follows, then one "Preset 'name': value" line per preset, then a "Format:
    // name<TAB>text" line, and the final line has no newline.
    const std::vector<expectation> cases = {
        {"en_vbat_lo_alert", "(1 bit, R/W)\n"},
        {"tcvtimer", "(16 bits, Read Only)\n"},
        {"telemetry_speed",
         "(1 bit, R/W)\n\nPreset 'tel_high_speed': 1\nPreset 'tel_low_speed': 0"},
        {"c_over_x_threshold",
         "(16 bits, R/W)\n\nPreset 'c_over_10': 2184\nFormat: ibat_format\tConvert from amperes "
         "to the ibat ADC reading."},
        {"vcharge_setting",
         "(5 bits, R/W)\n\nPreset 'vcharge_lifepo4_default': 31\nPreset 'vcharge_lifepo4_3p6v': "
         "15\nFormat: vcharge_life\tConvert from volts to the vcharge_life setting."},
        {"cell_count", "(4 bits, Read Only)\n\nPreset 'Unknown': 0"},
    };
    // ends_with checks only the tail and leaves the description before it free. On failure the
    // whole text is printed.
    for (const auto& c : cases) {
        EXPECT_TRUE(entry(wq0(), c.name).help.ends_with(c.ending)) << entry(wq0(), c.name).help;
    }
}

TEST(lifepo4_maps, help_texts_given_word_for_word) {
    // Whole registers have only a description, with no width, preset or format lines, and some of
    // them have an empty text. vbat is checked whole as an example of a field with a format.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"EN_LIMIT_ALERTS_REG", "Enable limit monitoring and alert notification via SMBALERT"},
        {"EN_CHARGER_STATE_ALERTS_REG", "Enable charger state notification via SMBALERT"},
        {"EN_CHARGE_STATUS_ALERTS_REG", "Enable charge status notification via SMBALERT"},
        {"CONFIG_BITS_REG", "System configuration settings"},
        {"VCHARGE_JEITA_6_5_REG",
         "vcharge_setting values for JEITA temperature regions jeita_t6 and jeita_t5"},
        {"VCHARGE_JEITA_4_3_2_REG",
         "vcharge_setting values for JEITA temperature regions jeita_t4, jeita_t3, and jeita_t2"},
        {"ICHARGE_JEITA_6_5_REG",
         "charge_current_setting values for JEITA temperature regions jeita_t6 and jeita_t5"},
        {"ICHARGE_JEITA_4_3_2_REG",
         "charge_current_setting value for JEITA temperature regions jeita_t4, jeita_t3, and "
         "jeita_t2"},
        {"CHARGER_CONFIG_BITS_REG", "Battery charger configuration settings"},
        {"SYSTEM_STATUS_REG", "Real time system status indicator bits"},
        {"CHEM_CELLS_REG", "Programmed battery chemistry"},
        {"TELEMETRY_STATUS_REG", "Telemetry system status register"},
        {"IIN_LIMIT_TARGET_REG", ""},
        {"VCHARGE_DAC_REG", ""},
        {"CHARGER_STATE_REG", ""},
        {"vbat",
         "Signed number that indicates the A/D measurement for the per-cell battery voltage. The "
         "value is based on the A/D scaling factor for the battery voltage measurement which is "
         "cell_count × 192.4µV/LSB at the BATSENS+ pin. (16 bits, Read Only)\n\nFormat: "
         "vbat_format\tConvert from volts to the per-cell vbat ADC reading."},
    };
    for (const auto& [name, help] : cases) {
        EXPECT_EQ(entry(wq0(), name).help, help) << name;
    }
}

TEST(lifepo4_maps, described_presets_carry_their_label_after_a_tab) {
    const auto& chem = entry(wq0(), "chem").help;
    // chem's preset lines carry a label after a tab and a space. The first preset follows a blank
    // line, and the last line, Tarvic_YR0, has no newline.
    EXPECT_NE(chem.find("\n\nPreset 'Tarvic_KP0': 0\t Li-Ion I²C Adjustable Voltage\n"),
              std::string::npos);
    EXPECT_TRUE(chem.ends_with("Preset 'Tarvic_YR0': 9\t Lead Acid I²C Adjustable Voltage"));
    EXPECT_NE(chem.find("Preset 'Tarvic_WQ2': 5\t LiFePO4 3.8V Rapid Charge\n"), std::string::npos);
    // charger_state and charge_status presets also carry tab labels. jeita_region's lines end
    // right after the value, as its R7 and R6 lines show.
    EXPECT_NE(entry(wq0(), "charger_state").help.find("Preset 'cc_cv_charge': 64\t "),
              std::string::npos);
    EXPECT_NE(entry(wq0(), "charge_status").help.find("Preset 'charger_off': 0\t "),
              std::string::npos);
    EXPECT_NE(entry(wq0(), "jeita_region").help.find("\n\nPreset 'R7': 7\nPreset 'R6': 6\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tarvic::maps
