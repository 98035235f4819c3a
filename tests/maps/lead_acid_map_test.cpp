// The lead-acid edition maps as data, against the LiFePO4 map they are told from: every entry
// taken away, changed and added, the counts, formats, presets and help texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "lifepo4_map_tables.h"
#include "maps/families.h"

namespace tarvic::maps {
namespace {

// Linear search in map order for the first entry whose name matches exactly (case-sensitive);
// returns nullptr when none does.
const map_entry* find_entry(const map_data& map, const std::string& name) {
    const auto found = std::find_if(map.entries.begin(), map.entries.end(),
                                    [&](const map_entry& e) { return e.name == name; });
    return found == map.entries.end() ? nullptr : &*found;
}

// Like find_entry, but throws std::out_of_range carrying the name, so a test that asks for an
// absent entry fails with that name instead of dereferencing null.
const map_entry& entry(const map_data& map, const std::string& name) {
    const auto* found = find_entry(map, name);
    if (found == nullptr) {
        throw std::out_of_range(name);
    }
    return *found;
}

// Copies the first lead-acid map, the YR0 edition, on the first call and returns that same copy on
// later calls.
const map_data& yr0() {
    static const map_data map = lead_acid_maps().front();
    return map;
}

// The same for the first LiFePO4 map, the one every lead-acid entry is compared against.
const map_data& wq0() {
    static const map_data map = lifepo4_maps().front();
    return map;
}

// Entry names in stored order; the placement tests compare positions in this list.
std::vector<std::string> names_in_order(const map_data& map) {
    std::vector<std::string> names;
    for (const auto& e : map.entries) {
        names.push_back(e.name);
    }
    return names;
}

// Index of the first entry with this name. An absent name gives the entry count, one past the last
// index, so a comparison against a present neighbour fails instead of throwing.
std::size_t position(const map_data& map, const std::string& name) {
    const auto names = names_in_order(map);
    return std::find(names.begin(), names.end(), name) - names.begin();
}

// The four editions differ only in module and chip names: "Tarvic_" and "Tarvic-" plus the code.
// Each must list exactly YR0's entry names in the same order.
TEST(lead_acid_maps, four_editions_each_answering_to_its_own_name_over_one_map) {
    const auto maps = lead_acid_maps();
    ASSERT_EQ(maps.size(), 4u);
    const std::vector<std::string> codes = {"YR0", "YR0X", "YR1", "YR1X"};
    for (std::size_t i = 0; i < maps.size(); ++i) {
        EXPECT_EQ(maps[i].module_name, "Tarvic_" + codes[i]);
        EXPECT_EQ(maps[i].chip_name, "Tarvic-" + codes[i]);
        EXPECT_EQ(names_in_order(maps[i]), names_in_order(yr0()));
    }
}

TEST(lead_acid_maps, counts_entries_by_register_table) {
    // Entries are tallied per range and category. codes gathers the distinct command codes;
    // whole_register_codes gathers the codes that carry a whole_register entry.
    std::map<std::string, std::map<std::string, int>> by_range;
    std::set<int> codes;
    std::set<int> whole_register_codes;
    for (const auto& e : yr0().entries) {
        const int c = e.command_code;
        // Codes up to 0x0F and from 0x36 to 0x38 count as alerts, the rest up to 0x2D as settings,
        // and anything higher as status. So 0x37 is alerts, 0x14 settings and 0x33 status.
        const std::string range = c <= 0x0F || (c >= 0x36 && c <= 0x38) ? "alerts"
                                  : c <= 0x2D                           ? "settings"
                                                                        : "status";
        ++by_range[range][e.category];
        codes.insert(c);
        if (e.category == "whole_register") {
            whole_register_codes.insert(c);
        }
    }
    using counts = std::map<std::string, int>;
    // The range totals, 74 alert, 27 settings and 39 status entries, add up to the 140 checked
    // below.
    EXPECT_EQ(by_range["alerts"], (counts{{"usr_alert_limit", 12},
                                          {"usr_alert_enables", 14},
                                          {"charger_alert_enables", 14},
                                          {"alerts", 28},
                                          {"whole_register", 6}}));
    EXPECT_EQ(by_range["settings"], (counts{{"charger_settings", 10},
                                            {"system_settings", 7},
                                            {"switcher_settings", 2},
                                            {"whole_register", 8}}));
    EXPECT_EQ(by_range["status"],
              (counts{{"charger_status", 4}, {"usr_status", 26}, {"whole_register", 9}}));
    EXPECT_EQ(yr0().entries.size(), 140u);
    EXPECT_EQ(codes.size(), 53u);
    // 23 whole_register entries (6 + 8 + 9) over 23 distinct codes means no code carries two of
    // them.
    EXPECT_EQ(whole_register_codes.size(), 23u);
    // No entry of this map may use any of these 22 command codes.
    for (int code : {0x12, 0x13, 0x17, 0x18, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
                     0x24, 0x25, 0x26, 0x27, 0x28, 0x2E, 0x2F, 0x30, 0x31, 0x42, 0x49}) {
        EXPECT_FALSE(codes.contains(code)) << code;
    }
}

TEST(lead_acid_maps, takes_away_the_jeita_timer_and_missing_state_entries) {
    const std::vector<std::string> removed = {"en_ntc_pause_alert",
                                              "en_timer_term_alert",
                                              "en_c_over_x_term_alert",
                                              "en_max_charge_time_alert",
                                              "ntc_pause_alert",
                                              "timer_term_alert",
                                              "c_over_x_term_alert",
                                              "max_charge_time_fault_alert",
                                              "max_cv_time",
                                              "max_charge_time",
                                              "jeita_t1",
                                              "jeita_t2",
                                              "jeita_t3",
                                              "jeita_t4",
                                              "jeita_t5",
                                              "jeita_t6",
                                              "vcharge_jeita_6",
                                              "vcharge_jeita_5",
                                              "VCHARGE_JEITA_6_5_REG",
                                              "vcharge_jeita_4",
                                              "vcharge_jeita_3",
                                              "vcharge_jeita_2",
                                              "VCHARGE_JEITA_4_3_2_REG",
                                              "icharge_jeita_6",
                                              "icharge_jeita_5",
                                              "ICHARGE_JEITA_6_5_REG",
                                              "icharge_jeita_4",
                                              "icharge_jeita_3",
                                              "icharge_jeita_2",
                                              "ICHARGE_JEITA_4_3_2_REG",
                                              "en_c_over_x_term",
                                              "en_jeita",
                                              "v_recharge_lifepo4",
                                              "tchargetimer",
                                              "tcvtimer",
                                              "jeita_region",
                                              "JEITA_REGION_REG"};
    // Counting the list itself shows a line added to it or dropped from it.
    EXPECT_EQ(removed.size(), 37u);
    // Each name must exist in the LiFePO4 map and be gone here, so a misspelt name fails the first
    // check instead of passing.
    for (const auto& name : removed) {
        EXPECT_NE(find_entry(wq0(), name), nullptr) << name;
        EXPECT_EQ(find_entry(yr0(), name), nullptr) << name;
    }
    // find is case-sensitive, so this catches only lowercase "jeita"; uppercase register names
    // such as JEITA_REGION_REG are covered by the list above.
    for (const auto& e : yr0().entries) {
        EXPECT_EQ(e.name.find("jeita"), std::string::npos) << e.name;
        EXPECT_NE(e.category, "jeita_settings") << e.name;
    }
}

// Every entry that the lead-acid map shares with the LiFePO4 map is the same in every key and in
// its help text, but for the changed ones.
TEST(lead_acid_maps, changes_exactly_the_stated_entries_and_keeps_the_others) {
    // changed gathers shared names whose size, presets, formats or help differ; added gathers
    // names the LiFePO4 map lacks.
    std::set<std::string> changed;
    std::set<std::string> added;
    for (const auto& e : yr0().entries) {
        const auto* before = find_entry(wq0(), e.name);
        if (before == nullptr) {
            added.insert(e.name);
            continue;
        }
        // Address, offset, access and category must match for every shared entry, changed or not.
        // Only the four keys tested next may differ.
        EXPECT_EQ(e.command_code, before->command_code) << e.name;
        EXPECT_EQ(e.offset, before->offset) << e.name;
        EXPECT_EQ(e.writable, before->writable) << e.name;
        EXPECT_EQ(e.category, before->category) << e.name;
        if (e.size != before->size || e.presets != before->presets ||
            e.allowed_formats != before->allowed_formats || e.help != before->help) {
            changed.insert(e.name);
        }
    }
    // Set equality cuts both ways: a shared entry that differs but is not listed fails, and so
    // does one that is listed but does not differ.
    EXPECT_EQ(changed,
              (std::set<std::string>{
                  "vbat_lo_alert_limit", "vbat_hi_alert_limit", "bsr_hi_alert_limit",
                  "en_charger_suspended_alert", "charge_current_setting", "vcharge_setting",
                  "c_over_x_threshold", "CHARGER_CONFIG_BITS_REG", "vabsorb_delta",
                  "max_absorb_time", "charger_state", "charge_status", "cell_count_err", "vbat",
                  "bsr", "cell_count", "icharge_dac", "vcharge_dac", "vbat_filt"}));
    // The eight names the LiFePO4 map lacks; the placement test below checks each one.
    EXPECT_EQ(added, (std::set<std::string>{"en_equalize_charge_alert", "equalization_charge_alert",
                                            "equalize_req", "en_sla_temp_comp", "v_equalize_delta",
                                            "V_EQUALIZE_DELTA_REG", "max_equalize_time",
                                            "tequalizetimer"}));
}

TEST(lead_acid_maps, changed_entries_take_the_per_unit_formats_and_wider_fields) {
    struct expectation {
        std::string name;
        int size;
        std::string format;
    };
    const std::vector<expectation> cases = {
        {"vbat_lo_alert_limit", 16, "vbat_sla_format"},
        {"vbat_hi_alert_limit", 16, "vbat_sla_format"},
        {"vbat", 16, "vbat_sla_format"},
        {"vbat_filt", 16, "vbat_sla_format"},
        {"bsr_hi_alert_limit", 16, "bsr_format_sla"},
        {"bsr", 16, "bsr_format_sla"},
        {"vcharge_setting", 6, "vcharge_sla"},
        {"vcharge_dac", 6, "vcharge_sla"},
        {"vabsorb_delta", 6, "vabsorb_sla_delta"},
        {"charge_current_setting", 5, "icharge"},
        {"icharge_dac", 5, "icharge"},
    };
    // Each changed entry allows exactly one format, and that format is also the active one.
    for (const auto& c : cases) {
        const auto& e = entry(yr0(), c.name);
        EXPECT_EQ(e.size, c.size) << c.name;
        EXPECT_EQ(e.allowed_formats, std::vector<std::string>{c.format}) << c.name;
        EXPECT_EQ(e.active_format, c.format) << c.name;
    }
    // Preset raw 21 is 6 + 21/35 = 6.6 V under vcharge_sla.
    EXPECT_EQ(entry(yr0(), "vcharge_setting").presets,
              (std::vector<preset>{{"vcharge_sla_default", 21}}));
    // Here 21 is 21/35 = 0.6 V. Vectors compare element by element, so the order of the presets
    // matters too.
    EXPECT_EQ(entry(yr0(), "vabsorb_delta").presets,
              (std::vector<preset>{{"vabsorb_sla_default", 21}, {"vabsorb_disable", 0}}));
    // max_absorb_time keeps the LiFePO4 presets, so its place in the changed set comes from size,
    // formats or help; its help must state "Default 5400".
    EXPECT_EQ(entry(yr0(), "max_absorb_time").presets, entry(wq0(), "max_absorb_time").presets);
    EXPECT_NE(entry(yr0(), "max_absorb_time").help.find("Default 5400"), std::string::npos);
    // The suspended-charger alert's help drops every jeita mention and names suspend_charger.
    EXPECT_EQ(entry(yr0(), "en_charger_suspended_alert").help.find("jeita"), std::string::npos);
    EXPECT_NE(entry(yr0(), "en_charger_suspended_alert").help.find("suspend_charger"),
              std::string::npos);
}

TEST(lead_acid_maps, added_entries_stand_in_their_places) {
    struct expectation {
        std::string name;
        int code, offset, size;
        bool writable;
        std::string category, format, after;
    };
    // Each row gives name, command code, bit offset, width, writable, category, active format (""
    // stands for the stored text "None") and the entry it must directly follow.
    const std::vector<expectation> cases = {
        {"en_equalize_charge_alert", 0x0E, 10, 1, true, "charger_alert_enables", "",
         "en_battery_detection_alert"},
        {"equalization_charge_alert", 0x37, 10, 1, false, "alerts", "", "battery_detection_alert"},
        {"equalize_req", 0x14, 0, 1, true, "system_settings", "", "mppt_en"},
        {"en_sla_temp_comp", 0x29, 1, 1, true, "charger_settings", "", "c_over_x_threshold"},
        {"v_equalize_delta", 0x2C, 0, 6, true, "charger_settings", "vequalize_sla_delta",
         "max_absorb_time"},
        {"V_EQUALIZE_DELTA_REG", 0x2C, 0, 16, true, "whole_register", "", "v_equalize_delta"},
        {"max_equalize_time", 0x2D, 0, 16, true, "charger_settings", "", "V_EQUALIZE_DELTA_REG"},
        {"tequalizetimer", 0x33, 0, 16, false, "charger_status", "", "tabsorbtimer"},
    };
    for (const auto& c : cases) {
        const auto& e = entry(yr0(), c.name);
        EXPECT_EQ(e.command_code, c.code) << c.name;
        EXPECT_EQ(e.offset, c.offset) << c.name;
        EXPECT_EQ(e.size, c.size) << c.name;
        EXPECT_EQ(e.writable, c.writable) << c.name;
        EXPECT_EQ(e.category, c.category) << c.name;
        // An entry without a format stores the text "None" as its active format, not an empty
        // string.
        EXPECT_EQ(e.active_format, c.format.empty() ? "None" : c.format) << c.name;
        // The entry must sit directly after its neighbour; e.g. v_equalize_delta follows
        // max_absorb_time and V_EQUALIZE_DELTA_REG follows v_equalize_delta.
        EXPECT_EQ(position(yr0(), c.name), position(yr0(), c.after) + 1) << c.name;
    }
    // The added equalize delta and equalize time fields carry no presets.
    EXPECT_EQ(entry(yr0(), "v_equalize_delta").presets, std::vector<preset>{});
    EXPECT_EQ(entry(yr0(), "max_equalize_time").presets, std::vector<preset>{});
    // The added flags come directly before CONFIG_BITS_REG and CHARGER_CONFIG_BITS_REG
    // respectively, so mppt_en, equalize_req, CONFIG_BITS_REG run in that order.
    EXPECT_EQ(position(yr0(), "CONFIG_BITS_REG"), position(yr0(), "equalize_req") + 1);
    EXPECT_EQ(position(yr0(), "CHARGER_CONFIG_BITS_REG"), position(yr0(), "en_sla_temp_comp") + 1);
}

TEST(lead_acid_maps, charger_state_and_cell_count_presets_of_the_family) {
    // Each preset is a single bit, listed from highest to lowest; a raw value with no listed
    // preset, such as 32, reads back as a number.
    EXPECT_EQ(entry(yr0(), "charger_state").presets,
              (std::vector<preset>{{"bat_detect_failed_fault", 4096},
                                   {"battery_detection", 2048},
                                   {"equalize_charge", 1024},
                                   {"absorb_charge", 512},
                                   {"charger_suspended", 256},
                                   {"cc_cv_charge", 64},
                                   {"bat_missing_fault", 2},
                                   {"bat_short_fault", 1}}));
    // Even values 2 to 8 name the battery voltage, and 0 is Unknown.
    EXPECT_EQ(entry(yr0(), "cell_count").presets, (std::vector<preset>{{"Unknown", 0},
                                                                       {"6V Battery", 2},
                                                                       {"12V Battery", 4},
                                                                       {"18V Battery", 6},
                                                                       {"24V Battery", 8}}));
    // The help ends with a blank line and then one "Preset 'name': value" line per preset, in list
    // order.
    EXPECT_TRUE(entry(yr0(), "cell_count")
                    .help.ends_with("\n\nPreset 'Unknown': 0\nPreset '6V Battery': 2\nPreset '12V "
                                    "Battery': 4\nPreset '18V Battery': 6\nPreset '24V Battery': "
                                    "8"));
    // charge_status keeps its LiFePO4 presets, while its help swaps the en_jeita mention for
    // en_sla_temp_comp.
    EXPECT_EQ(entry(yr0(), "charge_status").presets, entry(wq0(), "charge_status").presets);
    const auto& status_help = entry(yr0(), "charge_status").help;
    EXPECT_EQ(status_help.find("en_jeita"), std::string::npos);
    EXPECT_NE(status_help.find("en_sla_temp_comp"), std::string::npos);
    // In charger_state's help a tab and a space follow the preset value, unlike the plain newlines
    // of cell_count.
    EXPECT_NE(entry(yr0(), "charger_state").help.find("Preset 'equalize_charge': 1024\t "),
              std::string::npos);
}

TEST(lead_acid_maps, formats_replace_the_per_cell_ones_in_place) {
    std::vector<std::string> names;
    for (const auto& f : yr0().formats) {
        names.push_back(f.name);
    }
    // The whole ordered list of format names is compared, so position counts as well as
    // membership.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "iinlim", "vcharge_sla", "vabsorb_sla_delta", "vequalize_sla_delta", "vin_uvcl",
                  "icharge", "vbat_sla_format", "ibat_format", "vout_format", "vin_format",
                  "iin_format", "bsr_format_sla", "die_temp_format", "NTCS0402E3103FLT"}));
    // Any format whose name is in both maps must keep the same points and description.
    for (const auto& kept : wq0().formats) {
        const auto same = std::find_if(yr0().formats.begin(), yr0().formats.end(),
                                       [&](const named_format& f) { return f.name == kept.name; });
        if (same != yr0().formats.end()) {
            EXPECT_EQ(same->record.points, kept.record.points) << kept.name;
            EXPECT_EQ(same->record.description, kept.record.description) << kept.name;
        }
    }
    const auto& vbat =
        *std::find_if(yr0().formats.begin(), yr0().formats.end(),
                      [](const named_format& f) { return f.name == "vbat_sla_format"; });
    // The last point holds the per-count expression. The format is signed, so raws above 0x7FFF
    // convert to negative volts.
    EXPECT_EQ(vbat.record.points.back().second, "BATDIV / ADCGAIN * 2");
    EXPECT_TRUE(vbat.record.is_signed);
}

// The five formats of the family's own, each record whole.
TEST(lead_acid_maps, added_formats_carry_their_points_units_sign_and_description) {
    // Each record is points, units, description and sign. Points pair a raw value with an
    // expression at raw 0 and 1, giving a linear scale; for vcharge_sla, raw n reads 6 + n/35 V,
    // so 63 gives 7.8.
    const std::vector<named_format> added = {
        {"vcharge_sla",
         {{{"0", "6"}, {"1", "6 + 1. / 35"}},
          "V",
          "Convert from volts to the vcharge_sla setting.",
          false}},
        {"vabsorb_sla_delta",
         {{{"0", "0"}, {"1", "1. / 35"}},
          "V",
          "Convert the vabsorb_delta setting to Volts for SLA cells.",
          false}},
        {"vequalize_sla_delta",
         {{{"0", "0"}, {"1", "1. / 35"}},
          "V",
          "Convert the v_equalize_delta setting to Volts for SLA cells.",
          false}},
        {"vbat_sla_format",
         {{{"0", "0"}, {"1", "BATDIV / ADCGAIN * 2"}},
          "V",
          "Convert from volts to the vbat ADC reading. To get the total battery voltage multiply "
          "this value by 1, 2, 3 or 4 representing a 6V, 12V 18V or 24V battery respectively as "
          "set by the CELLS0/CELLS1 pins.",
          true}},
        {"bsr_format_sla",
         {{{"0", "0"}, {"1", "RSNSB * AVPROG * BATDIV / 65536 * 2"}},
          "Ω",
          "Convert from Ω to the bsr ADC reading. To get the total battery impedance multiply "
          "this value by 1, 2, 3 or 4 representing a 6V, 12V, 18V or 24V battery respectively as "
          "set by the CELLS0/CELLS1 pins.",
          false}},
    };
    for (const auto& format : added) {
        const auto found =
            std::find_if(yr0().formats.begin(), yr0().formats.end(),
                         [&](const named_format& f) { return f.name == format.name; });
        // ASSERT ends the test at a missing format, so the dereferences below never run on end().
        ASSERT_NE(found, yr0().formats.end()) << format.name;
        EXPECT_EQ(found->record.points, format.record.points) << format.name;
        EXPECT_EQ(found->record.transformed_units, format.record.transformed_units) << format.name;
        EXPECT_EQ(found->record.description, format.record.description) << format.name;
        EXPECT_EQ(found->record.is_signed, format.record.is_signed) << format.name;
    }
}

TEST(lead_acid_maps, each_format_serves_its_entries_at_one_width) {
    // Each row pairs a format with the one field width it serves and the entries expected to use
    // it; the 6-bit formats top out at raw 63, the 16-bit ones span a whole register.
    const std::vector<format_users> own = {
        {"vcharge_sla", 6, {"vcharge_setting", "vcharge_dac"}},
        {"vabsorb_sla_delta", 6, {"vabsorb_delta"}},
        {"vequalize_sla_delta", 6, {"v_equalize_delta"}},
        {"icharge", 5, {"charge_current_setting", "icharge_dac"}},
        {"vbat_sla_format",
         16,
         {"vbat_lo_alert_limit", "vbat_hi_alert_limit", "vbat", "vbat_filt"}},
        {"bsr_format_sla", 16, {"bsr_hi_alert_limit", "bsr"}},
        {"NTCS0402E3103FLT",
         16,
         {"thermistor_voltage_hi_alert_limit", "thermistor_voltage_lo_alert_limit",
          "thermistor_voltage"}},
    };
    // Both the shared users and this family's own users are checked in each of the four edition
    // maps, not only YR0.
    for (const auto& map : lead_acid_maps()) {
        expect_format_users(map, shared_format_users());
        expect_format_users(map, own);
    }
}

TEST(lead_acid_maps, every_field_has_its_width_and_preset_list) {
    auto without_format = shared_fields_without_format();
    // The shared unformatted fields are extended with the family's own. charger_state needs 13
    // bits because its highest preset, 4096, is bit 12; cell_count's 4 bits hold up to 15, enough
    // for the largest preset, 8.
    without_format.insert({
        {"max_equalize_time", {16, {}}},
        {"tequalizetimer", {16, {}}},
        {"charger_state",
         {13,
          {{"bat_detect_failed_fault", 4096},
           {"battery_detection", 2048},
           {"equalize_charge", 1024},
           {"absorb_charge", 512},
           {"charger_suspended", 256},
           {"cc_cv_charge", 64},
           {"bat_missing_fault", 2},
           {"bat_short_fault", 1}}}},
        {"cell_count",
         {4,
          {{"Unknown", 0},
           {"6V Battery", 2},
           {"12V Battery", 4},
           {"18V Battery", 6},
           {"24V Battery", 8}}}},
    });
    // Presets of formatted fields are raw values: vcharge_sla_default 21 stands for 6.6 V and
    // vabsorb_sla_default 21 for 0.6 V.
    const std::map<std::string, std::vector<preset>> with_format = {
        {"vcharge_setting", {{"vcharge_sla_default", 21}}},
        {"c_over_x_threshold", {{"c_over_10", 2184}}},
        {"vabsorb_delta", {{"vabsorb_sla_default", 21}, {"vabsorb_disable", 0}}},
        {"thermistor_voltage", {{"open_thermistor", 21684}}},
        {"bsr_charge_current", {{"icharge_over_10", 2184}}},
    };
    // Each edition map must match both tables.
    for (const auto& map : lead_acid_maps()) {
        expect_widths_and_presets(map, without_format, with_format);
    }
}

TEST(lead_acid_maps, help_texts_of_single_field_registers_are_empty) {
    // Whole-register entries with a single field have empty help, while CONFIG_BITS_REG keeps its
    // own text.
    EXPECT_EQ(entry(yr0(), "CHARGER_CONFIG_BITS_REG").help, "");
    EXPECT_EQ(entry(yr0(), "V_EQUALIZE_DELTA_REG").help, "");
    EXPECT_EQ(entry(yr0(), "CONFIG_BITS_REG").help, "System configuration settings");
    // Help ends with the width and access in parentheses and a newline. A formatted field then
    // adds a blank line, "Format:", the format name, a tab and the format's description.
    EXPECT_TRUE(entry(yr0(), "max_equalize_time").help.ends_with(". (16 bits, R/W)\n"));
    EXPECT_TRUE(entry(yr0(), "tequalizetimer").help.ends_with(". (16 bits, Read Only)\n"));
    EXPECT_TRUE(entry(yr0(), "v_equalize_delta")
                    .help.ends_with("(6 bits, R/W)\n\nFormat: vequalize_sla_delta\tConvert the "
                                    "v_equalize_delta setting to Volts for SLA cells."));
}

}  // namespace
}  // namespace tarvic::maps
