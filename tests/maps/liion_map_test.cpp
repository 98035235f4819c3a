// The Li-ion family map as data: the base map without the lead-acid and LiFePO4 items, with the
// Li-ion widths, presets, formats and descriptions, and the eight edition maps built from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "maps/families.h"

namespace tarvic::maps {
namespace {

// Fifteen base entries that the Li-ion maps drop. The tests check that each one exists in the base
// map, appears in no edition, and is named in no help text.
const std::vector<std::string> absent_entries = {
    "en_absorb_charge_alert",
    "en_equalize_charge_alert",
    "equalize_req",
    "en_sla_temp_comp",
    "vabsorb_delta",
    "VABSORB_DELTA_REG",
    "max_absorb_time",
    "v_equalize_delta",
    "V_EQUALIZE_DELTA_REG",
    "max_equalize_time",
    "v_recharge_lifepo4",
    "tabsorbtimer",
    "tequalizetimer",
    "absorb_charge_alert",
    "equalization_charge_alert",
};

// Entries whose columns or help text the family changes.
const std::set<std::string> patched_entries = {
    "vcharge_setting", "max_cv_time", "charger_state", "vcharge_dac", "c_over_x_threshold",
};

// The five JEITA charge-voltage fields in ascending order, which is the order the default
// sentences below follow.
const std::vector<std::string> jeita_voltage_fields = {
    "vcharge_jeita_2", "vcharge_jeita_3", "vcharge_jeita_4", "vcharge_jeita_5", "vcharge_jeita_6",
};

// Finds an entry by name through a projection. A missing name throws std::out_of_range instead of
// dereferencing the end iterator.
const map_entry& entry_of(const map_data& map, const std::string& name) {
    auto it = std::ranges::find(map.entries, name, &map_entry::name);
    if (it == map.entries.end()) {
        throw std::out_of_range("no entry " + name);
    }
    return *it;
}

bool has_entry(const map_data& map, const std::string& name) {
    return std::ranges::find(map.entries, name, &map_entry::name) != map.entries.end();
}

// Decided by the name suffix alone, not by the category field.
bool is_whole_register(const map_entry& entry) {
    return entry.name.ends_with("_REG");
}

// Splits on '\n' and always keeps the piece after the last newline. So "a\nb" gives {"a", "b"},
// "a\n" gives {"a", ""}, and an empty text gives one empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Counts only lines that begin with the prefix, so a match in the middle of a line is not counted.
std::size_t count_lines_starting(const std::string& text, const std::string& prefix) {
    return std::ranges::count_if(lines_of(text),
                                 [&](const std::string& line) { return line.starts_with(prefix); });
}

class LiionMap : public ::testing::Test {
  protected:
    // Both maps are built once for the whole suite and shared by its tests, which only read them.
    // TearDownTestSuite frees them.
    static void SetUpTestSuite() {
        base = new map_data(base_map());
        editions = new std::vector<map_data>(liion_maps());
    }
    static void TearDownTestSuite() {
        delete base;
        delete editions;
    }
    // The first edition, which the names test fixes as KP0.
    static const map_data& kp0() { return editions->front(); }

    static inline const map_data* base = nullptr;
    static inline const std::vector<map_data>* editions = nullptr;
};

TEST_F(LiionMap, EditionModulesCarryTheirOwnNames) {
    const std::vector<std::string> codes = {"KP0", "KP0X", "KP1", "KP1X",
                                            "KP2", "KP2X", "KP3", "KP3X"};
    ASSERT_EQ(editions->size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ((*editions)[i].module_name, "Tarvic_" + codes[i]);
        EXPECT_EQ((*editions)[i].chip_name, "Tarvic-" + codes[i]);
    }
}

TEST_F(LiionMap, HasTheShapeOfTheFamily) {
    const map_data& map = kp0();
    std::map<std::string, int> counts;
    std::map<int, int> field_sizes;
    std::map<std::string, int> categories;
    std::set<int> codes;
    for (const auto& entry : map.entries) {
        // Each entry is counted in three pairs of buckets, so each pair sums to the 164 entries:
        // 138 + 26, 89 + 75 and 49 + 115.
        ++counts[is_whole_register(entry) ? "whole registers" : "fields"];
        ++counts[entry.writable ? "writable" : "read-only"];
        ++counts[entry.allowed_formats.empty() ? "no format" : "one format"];
        EXPECT_LE(entry.allowed_formats.size(), 1u) << entry.name;
        // Widths and preset counts are tallied for fields only. The width counts 79 + 36 + 14 + 3
        // + 2 + 2 + 1 + 1 sum to the 138 fields.
        if (!is_whole_register(entry)) {
            ++field_sizes[entry.size];
            counts["fields with presets"] += entry.presets.empty() ? 0 : 1;
        }
        ++categories[entry.category];
        codes.insert(entry.command_code);
    }
    EXPECT_EQ(map.entries.size(), 164u);
    EXPECT_EQ(counts, (std::map<std::string, int>{{"fields", 138},
                                                  {"whole registers", 26},
                                                  {"writable", 89},
                                                  {"read-only", 75},
                                                  {"one format", 49},
                                                  {"no format", 115},
                                                  {"fields with presets", 91}}));
    EXPECT_EQ(
        field_sizes,
        (std::map<int, int>{{1, 79}, {16, 36}, {5, 14}, {6, 3}, {8, 2}, {4, 2}, {13, 1}, {3, 1}}));
    // The categories sum to 164, and whole_register's 26 agrees with the 26 names that end in
    // "_REG".
    EXPECT_EQ(categories, (std::map<std::string, int>{{"alerts", 31},
                                                      {"usr_status", 27},
                                                      {"whole_register", 26},
                                                      {"charger_alert_enables", 17},
                                                      {"jeita_settings", 16},
                                                      {"usr_alert_enables", 14},
                                                      {"usr_alert_limit", 12},
                                                      {"charger_settings", 9},
                                                      {"system_settings", 6},
                                                      {"charger_status", 4},
                                                      {"switcher_settings", 2}}));
    EXPECT_EQ(codes.size(), 62u);
    // Besides the nine codes listed as absent in the LiFePO4 test, this list adds 0x2A, 0x2B, 0x2E
    // and 0x32.
    for (int code :
         {0x12, 0x13, 0x17, 0x18, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x32, 0x33, 0x49}) {
        EXPECT_FALSE(codes.contains(code)) << code;
    }
}

TEST_F(LiionMap, IsTheBaseMapWithoutTheAbsentEntries) {
    const map_data& map = kp0();
    for (const auto& name : absent_entries) {
        EXPECT_FALSE(has_entry(map, name)) << name;
        // Each name must also exist in the base map, so a misspelt name cannot pass just by being
        // absent from both maps.
        EXPECT_TRUE(has_entry(*base, name)) << name;
    }
    // The expected order is the base order with the absent names filtered out, so every other
    // entry keeps its base position.
    std::vector<std::string> expected_order;
    for (const auto& entry : base->entries) {
        if (std::ranges::find(absent_entries, entry.name) == absent_entries.end()) {
            expected_order.push_back(entry.name);
        }
    }
    std::vector<std::string> order;
    for (const auto& entry : map.entries) {
        order.push_back(entry.name);
    }
    EXPECT_EQ(order, expected_order);
}

TEST_F(LiionMap, KeepsEveryOtherEntryAsTheBaseMapHasIt) {
    for (const auto& entry : kp0().entries) {
        const map_entry& base_entry = entry_of(*base, entry.name);
        EXPECT_EQ(entry.command_code, base_entry.command_code) << entry.name;
        EXPECT_EQ(entry.offset, base_entry.offset) << entry.name;
        EXPECT_EQ(entry.writable, base_entry.writable) << entry.name;
        EXPECT_EQ(entry.category, base_entry.category) << entry.name;
        // Every edition entry must be readable and have read presets on.
        EXPECT_TRUE(entry.readable && entry.read_presets_enabled) << entry.name;
        // Patched entries must keep their code, offset, access and category. Their width, presets,
        // formats and help are checked in the tests below instead.
        if (patched_entries.contains(entry.name)) {
            continue;
        }
        EXPECT_EQ(entry.size, base_entry.size) << entry.name;
        EXPECT_EQ(entry.presets, base_entry.presets) << entry.name;
        EXPECT_EQ(entry.allowed_formats, base_entry.allowed_formats) << entry.name;
        EXPECT_EQ(entry.active_format, base_entry.active_format) << entry.name;
        // The JEITA voltage fields are compared on everything except help, because each edition
        // states its own defaults there.
        if (std::ranges::find(jeita_voltage_fields, entry.name) == jeita_voltage_fields.end()) {
            EXPECT_EQ(entry.help, base_entry.help) << entry.name;
        }
    }
}

TEST_F(LiionMap, ChangesTheChargeVoltageFieldsAndTheLiionPresetLists) {
    // The Li-ion timer list has no zero preset, so a raw 0 reads back as a plain number.
    const std::vector<preset> max_cv_presets = {
        {"30mins", 1800}, {"1hour", 3600}, {"2hours", 7200}, {"4hours_default", 14400}};
    // Eleven single-bit presets. precharge at 128 is listed, and there is no preset at 512.
    const std::vector<preset> charger_state_presets = {{"bat_detect_failed_fault", 4096},
                                                       {"battery_detection", 2048},
                                                       {"charger_suspended", 256},
                                                       {"precharge", 128},
                                                       {"cc_cv_charge", 64},
                                                       {"ntc_pause", 32},
                                                       {"timer_term", 16},
                                                       {"c_over_x_term", 8},
                                                       {"max_charge_time_fault", 4},
                                                       {"bat_missing_fault", 2},
                                                       {"bat_short_fault", 1}};
    struct row {
        std::string name;
        int size;
        std::vector<preset> presets;
        std::vector<std::string> formats;
        std::string active;
    };
    // The whole registers stay 16 bits with no presets or format, while the fields inside them are
    // 5 bits.
    const std::vector<row> rows = {
        {"vcharge_setting", 5, {{"vcharge_lion_default", 31}}, {"vcharge_liion"}, "vcharge_liion"},
        {"max_cv_time", 16, max_cv_presets, {}, "None"},
        {"charger_state", 13, charger_state_presets, {}, "None"},
        {"vcharge_dac", 5, {}, {"vcharge_liion"}, "vcharge_liion"},
        {"VCHARGE_SETTING_REG", 16, {}, {}, "None"},
        {"VCHARGE_DAC_REG", 16, {}, {}, "None"},
    };
    for (const auto& expected : rows) {
        const map_entry& entry = entry_of(kp0(), expected.name);
        EXPECT_EQ(entry.size, expected.size) << expected.name;
        EXPECT_EQ(entry.presets, expected.presets) << expected.name;
        EXPECT_EQ(entry.allowed_formats, expected.formats) << expected.name;
        EXPECT_EQ(entry.active_format, expected.active) << expected.name;
    }
}

TEST_F(LiionMap, KeepsTheLiionFormatsAndEveryConstant) {
    const map_data& map = kp0();
    std::vector<std::string> names;
    for (const auto& format : map.formats) {
        names.push_back(format.name);
        // Each kept format must have the same points as the base format of the same name, which is
        // found by a name projection.
        EXPECT_EQ(
            format.record.points,
            std::ranges::find(base->formats, format.name, &named_format::name)->record.points);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"iinlim", "vcharge_liion", "vin_uvcl", "icharge",
                                               "vbat_format", "ibat_format", "vout_format",
                                               "vin_format", "iin_format", "bsr_format",
                                               "die_temp_format", "NTCS0402E3103FLT"}));
    std::set<std::string> used;
    for (const auto& entry : map.entries) {
        used.insert(entry.allowed_formats.begin(), entry.allowed_formats.end());
    }
    // The kept formats are exactly the ones some entry allows: none is dropped while still in use
    // and none is kept unused.
    EXPECT_EQ(used, std::set<std::string>(names.begin(), names.end()));
    ASSERT_EQ(map.constants.size(), base->constants.size());
    // Constants are compared position by position, so their order must match as well.
    for (std::size_t i = 0; i < map.constants.size(); ++i) {
        EXPECT_EQ(map.constants[i].name, base->constants[i].name);
        EXPECT_EQ(map.constants[i].value, base->constants[i].value);
    }
}

TEST_F(LiionMap, HelpTextsShowTheFamilyColumns) {
    const map_data& map = kp0();
    // The full text is the description, then "(5 bits, R/W)", a blank line, the one preset line
    // and the format line. The range 0 to 31 reaches 3.8125 + 31 × 0.0125 = 4.2 V per cell.
    EXPECT_EQ(entry_of(map, "vcharge_setting").help,
              "Controls the final charge voltage regulation servo level. To maintain inherent "
              "over-charge protection, only Lithium Ion appropriate charge voltage values can be "
              "selected. The charge voltage setting can be computed from cell_count × "
              "(vcharge_setting × 12.5mV + 3.8125V) where vcharge_setting ranges from 0 to 31 "
              "(4.2V max). vcharge_dac will follow vcharge_setting unless the advanced JEITA "
              "temperature control system (en_jeita) has altered it. (5 bits, R/W)\n\n"
              "Preset 'vcharge_lion_default': 31\n"
              "Format: vcharge_liion\tConvert from volts to the vcharge_liion setting.");
    const std::string dac = entry_of(map, "vcharge_dac").help;
    // starts_with and ends_with point a failure at the head or the tail before the whole text is
    // compared.
    EXPECT_TRUE(
        dac.starts_with("This is the actual battery voltage setting applied to the charge "
                        "voltage digital to analog converter."));
    EXPECT_TRUE(
        dac.ends_with("(4.2V max). (5 bits, Read Only)\n\n"
                      "Format: vcharge_liion\tConvert from volts to the vcharge_liion "
                      "setting."));
    EXPECT_EQ(dac,
              "This is the actual battery voltage setting applied to the charge voltage digital "
              "to analog converter. The Tarvic sets the value of vcharge_dac based on "
              "charger_state, thermistor_voltage, and charger settings including vcharge_setting, "
              "vcharge_jeita_2 through vcharge_jeita_6, jeita_t1 through jeita_t6, "
              "thermistor_voltage and en_jeita. The charge voltage setting can be computed from "
              "cell_count × (vcharge_setting × 12.5mV + 3.8125V) where vcharge_setting ranges "
              "from 0 to 31 (4.2V max). (5 bits, Read Only)\n\n"
              "Format: vcharge_liion\tConvert from volts to the vcharge_liion setting.");
    // The presets follow in stored order, one per line, with no newline after the last.
    EXPECT_EQ(entry_of(map, "max_cv_time").help,
              "Sets the constant-voltage termination setting against which the tcvtimer is "
              "compared. The timer begins at the onset of the constant_voltage phase of charging "
              "and increments at one count per second. The default setting is 14,400 (4 hours). "
              "(16 bits, R/W)\n\n"
              "Preset '30mins': 1800\nPreset '1hour': 3600\nPreset '2hours': 7200\n"
              "Preset '4hours_default': 14400");

    const std::string state = entry_of(map, "charger_state").help;
    // Eleven preset lines, one for each entry of the Li-ion list.
    EXPECT_EQ(count_lines_starting(state, "Preset '"), 11u);
    EXPECT_EQ(state.find("equalize_charge"), std::string::npos);
    EXPECT_EQ(state.find("absorb_charge"), std::string::npos);
    // The base's precharge and cc_cv_charge lines, labels included, must appear unchanged.
    for (const auto& line : lines_of(entry_of(*base, "charger_state").help)) {
        if (line.starts_with("Preset 'precharge'") || line.starts_with("Preset 'cc_cv_charge'")) {
            EXPECT_NE(state.find(line), std::string::npos) << line;  // base notes are kept
        }
    }
}

TEST_F(LiionMap, RewordsOnlyTheFirstSentenceOfTheCOverXThreshold) {
    const std::string base_text = entry_of(*base, "c_over_x_threshold").help;
    const std::string text = entry_of(kp0(), "c_over_x_threshold").help;
    const std::string sentence =
        "Signed number that sets the ibat A/D value used to qualify C/x detection and "
        "termination.";
    // The new sentence must be followed by a space. The rest of the text must equal the base text
    // from its first ". ": for a base of "A. B" the tail is " B", which must match what follows
    // the sentence.
    ASSERT_TRUE(text.starts_with(sentence + " "));
    EXPECT_EQ(text.substr(sentence.size()), base_text.substr(base_text.find(". ") + 1));
}

TEST_F(LiionMap, HelpTextsHaveTheLinesOfTheFamilyFields) {
    std::map<std::string, int> kinds;
    for (const auto& entry : kp0().entries) {
        if (is_whole_register(entry)) {
            continue;
        }
        // Each field is sorted by whether its help has any preset line and any format line.
        const bool presets = count_lines_starting(entry.help, "Preset '") > 0;
        const bool formats = count_lines_starting(entry.help, "Format: ") > 0;
        ++kinds[presets ? (formats ? "both" : "presets") : (formats ? "formats" : "neither")];
    }
    // 80 + 45 + 9 + 4 = 138, which is the field count.
    EXPECT_EQ(kinds, (std::map<std::string, int>{
                         {"neither", 80}, {"formats", 45}, {"presets", 9}, {"both", 4}}));
}

TEST_F(LiionMap, NoHelpTextNamesAnAbsentEntry) {
    std::vector<std::regex> words;
    for (const auto& absent : absent_entries) {
        // \b makes each name match only as a whole word. Because "_" is a word character,
        // absorb_charge_alert does not match inside en_absorb_charge_alert.
        words.emplace_back("\\b" + absent + "\\b");
    }
    // Every edition is checked, not only KP0.
    for (const auto& map : *editions) {
        for (const auto& entry : map.entries) {
            for (std::size_t i = 0; i < words.size(); ++i) {
                EXPECT_FALSE(std::regex_search(entry.help, words[i]))
                    << map.module_name << " " << entry.name << " names " << absent_entries[i];
            }
        }
    }
}

// The default value and voltage that the JEITA help texts state, per edition.
struct jeita_case {
    std::string code;
    std::vector<std::string> sentences;  // vcharge_jeita_2 .. vcharge_jeita_6
};

// The defaults for vcharge_jeita_2 to vcharge_jeita_6 in the 4.0 V editions. A value v stands for
// 3.8125 + 0.0125 × v volts, so 15 gives 4.0 V and 3 gives 3.85 V.
const std::vector<std::string> set_4v0 = {
    "The default value of 15 corresponds to 4.0V", "The default value of 15 corresponds to 4.0V",
    "The default value of 7 corresponds to 3.9V", "The default value of 7 corresponds to 3.9V",
    "The default value of 3 corresponds to 3.85V"};
// Here 23 gives 4.1 V and 11 gives 3.95 V.
const std::vector<std::string> set_4v1 = {
    "The default value of 23 corresponds to 4.1V", "The default value of 23 corresponds to 4.1V",
    "The default value of 15 corresponds to 4.0V", "The default value of 15 corresponds to 4.0V",
    "The default value of 11 corresponds to 3.95V"};
// Here 31 gives 4.2 V and 19 gives 4.05 V.
const std::vector<std::string> set_4v2 = {
    "The default value of 31 corresponds to 4.2V", "The default value of 31 corresponds to 4.2V",
    "The default value of 23 corresponds to 4.1V", "The default value of 23 corresponds to 4.1V",
    "The default value of 19 corresponds to 4.05V"};

TEST_F(LiionMap, JeitaHelpTextsStateTheDefaultsOfTheEdition) {
    // Each X edition uses its plain edition's set, and both KP0 and KP3 state the 4.2 V defaults.
    const std::map<std::string, std::vector<std::string>> sets = {
        {"Tarvic_KP0", set_4v2},  {"Tarvic_KP0X", set_4v2}, {"Tarvic_KP1", set_4v0},
        {"Tarvic_KP1X", set_4v0}, {"Tarvic_KP2", set_4v1},  {"Tarvic_KP2X", set_4v1},
        {"Tarvic_KP3", set_4v2},  {"Tarvic_KP3X", set_4v2}};
    for (const auto& map : *editions) {
        // at() throws for an edition that is missing from this table.
        const auto& sentences = sets.at(map.module_name);
        for (std::size_t i = 0; i < jeita_voltage_fields.size(); ++i) {
            const std::string& help = entry_of(map, jeita_voltage_fields[i]).help;
            EXPECT_NE(help.find(sentences[i]), std::string::npos)
                << map.module_name << " " << jeita_voltage_fields[i];
        }
    }
    // KP0 states the base defaults, so its JEITA texts must equal the base texts word for word.
    for (std::size_t i = 0; i < jeita_voltage_fields.size(); ++i) {
        EXPECT_EQ(entry_of(kp0(), jeita_voltage_fields[i]).help,
                  entry_of(*base, jeita_voltage_fields[i]).help);
    }
}

TEST_F(LiionMap, JeitaDefaultValuesAreTheSettingsOfTheirVoltages) {
    const std::regex sentence("The default value of (\\d+) corresponds to ([0-9.]+)V");
    for (const auto* set : {&set_4v0, &set_4v1, &set_4v2}) {
        for (const auto& text : *set) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(text, match, sentence)) << text;
            // Rechecks each sentence against the setting formula. For example, 3.8125 + 0.0125 ×
            // 19 = 4.05 matches "19 corresponds to 4.05V" within 1e-9.
            EXPECT_NEAR(3.8125 + 0.0125 * std::stoi(match[1]), std::stod(match[2]), 1e-9) << text;
        }
    }
}

TEST_F(LiionMap, WholeJeitaHelpTextOfTheFourVoltEdition) {
    // Index 2 is KP1, one of the 4.0 V editions.
    const map_data& kp1 = (*editions)[2];
    EXPECT_EQ(
        entry_of(kp1, "vcharge_jeita_6").help,
        "Sets the charge voltage to be used in JEITA region 6 as illustrated in the JEITA "
        "Temperature Qualified Charging section. The value corresponds to vcharge_setting and "
        "can be calculated using vcharge_jeita_6 × 12.5mV + 3.8125V. The default value of 3 "
        "corresponds to 3.85V. (5 bits, R/W)\n\n"
        "Format: vcharge_liion\tConvert from volts to the vcharge_liion setting.");
    // KP1's vcharge_jeita_4 states 7 for 3.9 V, and only this tail of its text is checked.
    EXPECT_NE(entry_of(kp1, "vcharge_jeita_4").help.find("corresponds to 3.9V (5 bits, R/W)"),
              std::string::npos);
}

TEST_F(LiionMap, EditionsDifferOnlyInNamesAndJeitaHelpTexts) {
    auto is_jeita_voltage = [](const std::string& name) {
        return std::ranges::find(jeita_voltage_fields, name) != jeita_voltage_fields.end();
    };
    for (const auto& map : *editions) {
        ASSERT_EQ(map.entries.size(), kp0().entries.size()) << map.module_name;
        for (std::size_t i = 0; i < map.entries.size(); ++i) {
            const map_entry& entry = map.entries[i];
            EXPECT_EQ(entry.name, kp0().entries[i].name);
            // Apart from the JEITA voltage fields, every help text must equal KP0's at the same
            // position.
            if (!is_jeita_voltage(entry.name)) {
                EXPECT_EQ(entry.help, kp0().entries[i].help) << map.module_name << entry.name;
            }
        }
        if (map.module_name.ends_with("X")) {  // the plain code's texts under another name
            // Drops the trailing "X", so Tarvic_KP2X looks up Tarvic_KP2.
            const std::string plain_name = map.module_name.substr(0, map.module_name.size() - 1);
            const auto plain = std::ranges::find(*editions, plain_name, &map_data::module_name);
            for (const auto& field : jeita_voltage_fields) {
                EXPECT_EQ(entry_of(map, field).help, entry_of(*plain, field).help);
            }
        }
    }
}

}  // namespace
}  // namespace tarvic::maps
