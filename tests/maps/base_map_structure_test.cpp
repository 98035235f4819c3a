// Structure checks of the base map: the counts and rules that its register tables state, so that
// a row copied wrongly shows up as a broken count, an overlap or a broken mirror.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "maps/base_map.h"
#include "maps/families.h"
#include "maps/help_text.h"

namespace tarvic::maps {
namespace {

// Checks the shape of the base map against the rules its register tables state. These are the
// counts of entries, codes, formats and constants, the category and access fixed by each command
// code, how fields sit inside each 16-bit word, when a whole-register entry must exist, the preset
// and format lists, and the storage order. base() builds the map once and every test shares it.
// The helpers scan the entries linearly. fields_of_code leaves whole-register entries out, so the
// bit-coverage and mirror checks see only the fields that split a word.
const map_data& base() {
    static const map_data map = base_map();
    return map;
}

// Returns the first entry with that name, or throws out_of_range with the name.
const map_entry& entry(const std::string& name) {
    for (const map_entry& e : base().entries) {
        if (e.name == name) {
            return e;
        }
    }
    throw std::out_of_range(name);
}

// Keeps storage order, which the storage-order test fixes as highest offset first within a code.
std::vector<const map_entry*> fields_of_code(int code) {
    std::vector<const map_entry*> fields;
    for (const map_entry& e : base().entries) {
        if (e.command_code == code && !is_whole_register(e)) {
            fields.push_back(&e);
        }
    }
    return fields;
}

// Returns the whole-register entry for the code, or nullptr when the code has none.
const map_entry* whole_register_of(int code) {
    for (const map_entry& e : base().entries) {
        if (e.command_code == code && is_whole_register(e)) {
            return &e;
        }
    }
    return nullptr;
}

// A block of size ones shifted to the field's offset. For example, size 3 at offset 4 gives 0b111
// << 4 = 0x70, and size 16 at offset 0 gives 0xFFFF.
int field_mask(const map_entry& e) {
    return ((1 << e.size) - 1) << e.offset;
}

// Every command code used by any entry, in ascending order.
std::set<int> codes() {
    std::set<int> result;
    for (const map_entry& e : base().entries) {
        result.insert(e.command_code);
    }
    return result;
}

TEST(BaseMapStructure, NamesAndChip) {
    EXPECT_EQ(base().module_name, "Tarvic_BASE");
    EXPECT_EQ(base().chip_name, "Tarvic-BASE");
}

TEST(BaseMapStructure, CountsOfEntriesCodesFormatsAndConstants) {
    int fields = 0, registers = 0, ro_fields = 0, ro_registers = 0;
    std::set<std::string> names;
    for (const map_entry& e : base().entries) {
        names.insert(e.name);
        const bool whole = is_whole_register(e);
        (whole ? registers : fields)++;
        if (!e.writable) {
            (whole ? ro_registers : ro_fields)++;
        }
    }
    // 179 entries split into 151 fields and 28 whole registers.
    EXPECT_EQ(base().entries.size(), 179u);
    // The name set has the same size as the entry list only if no two entries share a name.
    EXPECT_EQ(names.size(), 179u) << "entry names must be unique";
    EXPECT_EQ(fields, 151);
    EXPECT_EQ(registers, 28);
    EXPECT_EQ(ro_fields, 66);
    EXPECT_EQ(ro_registers, 13);
    EXPECT_EQ(codes().size(), 69u);
    EXPECT_EQ(*codes().begin(), 0x01);
    EXPECT_EQ(*codes().rbegin(), 0x4B);
    // These six codes are the gaps in 0x01 to 0x4B. 75 possible codes minus 6 gives the 69 checked
    // above.
    for (int empty : {0x12, 0x13, 0x17, 0x18, 0x2F, 0x49}) {
        EXPECT_FALSE(codes().contains(empty)) << empty;
    }
    // 17 formats: 16 two-point formats plus the thermistor curve.
    EXPECT_EQ(base().formats.size(), 17u);
    // 33 constants: 11 circuit values plus 22 thermistor resistances, one for each curve point.
    EXPECT_EQ(base().constants.size(), 33u);
}

TEST(BaseMapStructure, FieldSizes) {
    std::map<int, int> fields_by_size;
    for (const map_entry& e : base().entries) {
        if (!is_whole_register(e)) {
            fields_by_size[e.size]++;
        }
    }
    // The sizes add up to 151, the number of fields.
    const std::map<int, int> expected = {{1, 85}, {16, 41}, {5, 13}, {6, 6},
                                         {8, 2},  {4, 2},   {13, 1}, {3, 1}};
    EXPECT_EQ(fields_by_size, expected);
}

TEST(BaseMapStructure, CategoriesWithTheirCounts) {
    std::map<std::string, int> counts;
    for (const map_entry& e : base().entries) {
        counts[e.category]++;
    }
    // The counts add up to 179, so every entry has one of these categories.
    const std::map<std::string, int> expected = {
        {"alerts", 33},           {"whole_register", 28},
        {"usr_status", 28},       {"charger_alert_enables", 19},
        {"jeita_settings", 16},   {"usr_alert_enables", 14},
        {"charger_settings", 14}, {"usr_alert_limit", 12},
        {"system_settings", 7},   {"charger_status", 6},
        {"switcher_settings", 2},
    };
    EXPECT_EQ(counts, expected);
}

TEST(BaseMapStructure, CategoryOfEachCode) {
    struct span {
        int first, last;
        const char* category;
    };
    // The spans leave out the empty codes 0x12 to 0x13, 0x17 to 0x18 and 0x2F. 0x49 lies inside
    // the last span but has no entry.
    const span spans[] = {
        {0x01, 0x0C, "usr_alert_limit"},
        {0x0D, 0x0D, "usr_alert_enables"},
        {0x0E, 0x0F, "charger_alert_enables"},
        {0x10, 0x11, "charger_settings"},
        {0x14, 0x14, "system_settings"},
        {0x15, 0x16, "switcher_settings"},
        {0x19, 0x19, "system_settings"},
        {0x1A, 0x1E, "charger_settings"},
        {0x1F, 0x28, "jeita_settings"},
        {0x29, 0x2D, "charger_settings"},
        {0x2E, 0x2E, "usr_status"},
        {0x30, 0x35, "charger_status"},
        {0x36, 0x38, "alerts"},
        {0x39, 0x4B, "usr_status"},
    };
    for (const map_entry& e : base().entries) {
        if (is_whole_register(e)) {
            EXPECT_EQ(e.category, "whole_register") << e.name;
            continue;
        }
        // The first span containing the field's code gives its expected category. ASSERT_NE stops
        // the test when a field's code falls in no span.
        const auto* s = std::find_if(std::begin(spans), std::end(spans), [&](const span& s) {
            return s.first <= e.command_code && e.command_code <= s.last;
        });
        ASSERT_NE(s, std::end(spans)) << e.name;
        EXPECT_EQ(e.category, s->category) << e.name;
    }
}

TEST(BaseMapStructure, AccessFollowsTheCode) {
    for (const map_entry& e : base().entries) {
        // Writability depends on the code alone: writable exactly when the code is at most 0x2E.
        // Every entry is readable and has read presets enabled.
        EXPECT_EQ(e.writable, e.command_code <= 0x2E) << e.name;
        EXPECT_TRUE(e.readable) << e.name;
        EXPECT_TRUE(e.read_presets_enabled) << e.name;
    }
}

TEST(BaseMapStructure, FieldsStayInsideTheirWordAndNeverOverlap) {
    for (int code : codes()) {
        int covered = 0;
        for (const map_entry* f : fields_of_code(code)) {
            // Stops at the first field that leaves bits 0 to 15, because its mask would be
            // meaningless there.
            ASSERT_GE(f->offset, 0) << f->name;
            ASSERT_LE(f->offset + f->size, 16) << f->name;
            // A field overlaps when its mask hits a bit that an earlier field at the same code
            // already covered.
            EXPECT_EQ(covered & field_mask(*f), 0) << f->name << " overlaps";
            covered |= field_mask(*f);
        }
    }
}

TEST(BaseMapStructure, BitsThatNoFieldCovers) {
    // Bits left uncovered at each code. A code not listed here must be fully covered by its
    // fields. For example, 0xFFF8 at 0x29 leaves bits 0 to 2 for fields, with en_jeita at bit 0.
    const std::map<int, int> free_bits = {
        {0x0D, 0x3000}, {0x0E, 0xE000}, {0x0F, 0xFFC0}, {0x14, 0xFFC0}, {0x15, 0xFFC0},
        {0x16, 0xFF00}, {0x1A, 0xFFE0}, {0x1B, 0xFFC0}, {0x25, 0xFC00}, {0x26, 0x8000},
        {0x27, 0xFC00}, {0x28, 0x8000}, {0x29, 0xFFF8}, {0x2A, 0xFFE0}, {0x2C, 0xFFC0},
        {0x34, 0xE000}, {0x35, 0xFFC0}, {0x36, 0x3000}, {0x37, 0xE000}, {0x38, 0xFFC0},
        {0x39, 0xFE40}, {0x42, 0xFFF8}, {0x43, 0xF0F0}, {0x44, 0xFFE0}, {0x45, 0xFFC0},
        {0x46, 0xFFC0}, {0x4A, 0xFFFC}, {0x4B, 0xFF00},
    };
    for (int code : codes()) {
        int covered = 0;
        for (const map_entry* f : fields_of_code(code)) {
            covered |= field_mask(*f);
        }
        const auto found = free_bits.find(code);
        // The inverted mask is cut to 16 bits before it is compared.
        EXPECT_EQ(0xFFFF & ~covered, found == free_bits.end() ? 0 : found->second) << code;
    }
}

TEST(BaseMapStructure, WholeRegisterRule) {
    int several = 0, single_narrow = 0;
    for (int code : codes()) {
        const auto fields = fields_of_code(code);
        const map_entry* whole = whole_register_of(code);
        // A whole-register entry exists exactly when the code does not hold a single 16-bit field.
        const bool lone_word = fields.size() == 1 && fields.front()->size == 16;
        ASSERT_EQ(whole == nullptr, lone_word) << code;
        if (whole == nullptr) {
            continue;
        }
        EXPECT_EQ(whole->size, 16);
        EXPECT_EQ(whole->offset, 0);
        EXPECT_TRUE(whole->presets.empty());
        EXPECT_TRUE(whole->allowed_formats.empty());
        EXPECT_EQ(whole->active_format, "None");
        for (const map_entry* f : fields) {
            // A register's access must match that of each of its fields.
            EXPECT_EQ(whole->writable, f->writable) << f->name;
        }
        if (fields.size() == 1) {
            ++single_narrow;
            std::string upper = fields.front()->name;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            // A register holding one narrow field is named after it, so charge_status gives
            // CHARGE_STATUS_REG.
            EXPECT_EQ(whole->name, upper + "_REG");
        } else {
            ++several;
        }
    }
    // 15 + 13 = 28, the number of whole registers.
    EXPECT_EQ(several, 15);
    EXPECT_EQ(single_narrow, 13);
}

TEST(BaseMapStructure, OneBitFieldsAreTrueFalseButTelemetrySpeed) {
    const std::vector<preset> true_false = {{"True", 1}, {"False", 0}};
    int count = 0;
    for (const map_entry& e : base().entries) {
        // Every True/False preset list belongs to a 1-bit field. Any other 1-bit field must be
        // telemetry_speed.
        if (e.presets == true_false) {
            EXPECT_EQ(e.size, 1) << e.name;
            ++count;
        } else if (e.size == 1) {
            EXPECT_EQ(e.name, "telemetry_speed");
        }
    }
    // 84 True/False fields plus telemetry_speed make the 85 one-bit fields.
    EXPECT_EQ(count, 84);
    EXPECT_EQ(entry("telemetry_speed").presets,
              (std::vector<preset>{{"tel_high_speed", 1}, {"tel_low_speed", 0}}));
}

TEST(BaseMapStructure, PresetsAndFormatsAreConsistent) {
    std::set<std::string> format_names;
    for (const named_format& f : base().formats) {
        format_names.insert(f.name);
    }
    int with_presets = 0;
    for (const map_entry& e : base().entries) {
        with_presets += e.presets.empty() ? 0 : 1;
        for (const preset& p : e.presets) {
            // A preset value must fit the field unsigned, in the range 0 to 2^size - 1.
            EXPECT_GE(p.value, 0) << e.name;
            EXPECT_LT(p.value, std::int64_t{1} << e.size) << e.name << " " << p.name;
        }
        for (const std::string& f : e.allowed_formats) {
            EXPECT_TRUE(format_names.contains(f)) << e.name << " " << f;
        }
        // The active format is the first allowed one, or "None" when there are none.
        const std::string active = e.allowed_formats.empty() ? "None" : e.allowed_formats.front();
        EXPECT_EQ(e.active_format, active) << e.name;
    }
    // 99 = the 84 True/False lists plus the 15 lists of their own in EveryOwnPresetList.
    EXPECT_EQ(with_presets, 99);
}

TEST(BaseMapStructure, FormatRecordsAsWritten) {
    const auto& formats = base().formats;
    EXPECT_EQ(formats.front().name, "iinlim");
    // Points are stored as (raw expression, value expression) text pairs, evaluated against the
    // constants by name.
    const format_record& ntc = formats.back().record;
    EXPECT_EQ(formats.back().name, "NTCS0402E3103FLT");
    ASSERT_EQ(ntc.points.size(), 22u);
    EXPECT_EQ(ntc.points.front(),
              std::make_pair(std::string("(Rm40 + RNTCSER) / (Rm40 + RNTCSER + RNTCBIAS) * "
                                         "ADCGAIN * VREF"),
                             std::string("-40")));
    EXPECT_EQ(ntc.points.back(),
              std::make_pair(std::string("(R150 + RNTCSER) / (R150 + RNTCSER + RNTCBIAS) * "
                                         "ADCGAIN * VREF"),
                             std::string("150")));
    EXPECT_EQ(ntc.transformed_units, "°C");
    EXPECT_TRUE(ntc.is_signed);
    const auto bsr = std::find_if(formats.begin(), formats.end(),
                                  [](const named_format& f) { return f.name == "bsr_format"; });
    ASSERT_NE(bsr, formats.end());
    EXPECT_EQ(bsr->record.transformed_units, "Ω");
    EXPECT_FALSE(bsr->record.is_signed);
    EXPECT_EQ(base().constants.front().name, "RSNSI");
    EXPECT_EQ(base().constants.back().name, "R150");
}

// Every two-point format as the map writes it: points, units, signed flag and description.
TEST(BaseMapStructure, EveryTwoPointFormat) {
    using points = std::vector<std::pair<std::string, std::string>>;
    // Each two-point format pairs raw 0 and raw 1 with value expressions, so a format is linear in
    // the raw value. The list follows the map's order.
    const std::vector<named_format> expected = {
        {"iinlim",
         {points{{"0", "VREF / 64 / AVCLPROG / RSNSI"}, {"1", "VREF / 64 / AVCLPROG / RSNSI * 2"}},
          "A", "Convert from amperes to the iinlim setting.", false}},
        {"vcharge_liion",
         {points{{"0", "3.8125"}, {"1", "3.8125 + 0.0125"}}, "V",
          "Convert from volts to the vcharge_liion setting.", false}},
        {"vcharge_life",
         {points{{"0", "3.4125"}, {"1", "3.4125 + 0.0125"}}, "V",
          "Convert from volts to the vcharge_life setting.", false}},
        {"vabsorb_life_delta",
         {points{{"0", "0"}, {"1", "0.0125"}}, "V",
          "Convert the vabsorb_delta setting to Volts for LiFePO4 cells.", false}},
        {"vcharge_sla",
         {points{{"0", "6"}, {"1", "6 + 1. / 35"}}, "V",
          "Convert from volts to the vcharge_sla setting.", false}},
        {"vabsorb_sla_delta",
         {points{{"0", "0"}, {"1", "1. / 35"}}, "V",
          "Convert the vabsorb_delta setting to Volts for SLA cells.", false}},
        {"vequalize_sla_delta",
         {points{{"0", "0"}, {"1", "1. / 35"}}, "V",
          "Convert the v_equalize_delta setting to Volts for SLA cells.", false}},
        {"vin_uvcl",
         {points{{"0", "VREF / 256 * VINDIV"}, {"1", "VREF / 256 * VINDIV * 2"}}, "V",
          "Convert from volts to the vin_uvcl setting.", false}},
        {"icharge",
         {points{{"0", "VREF / 32 / AVPROG / RSNSB"}, {"1", "VREF / 32 / AVPROG / RSNSB * 2"}}, "A",
          "Convert from amperes to the charge_current_setting.", false}},
        {"vbat_format",
         {points{{"0", "0"}, {"1", "BATDIV / ADCGAIN"}}, "V",
          "Convert from volts to the per-cell vbat ADC reading.", true}},
        {"ibat_format",
         {points{{"0", "0"}, {"1", "1 / RSNSB / AVPROG / ADCGAIN"}}, "A",
          "Convert from amperes to the ibat ADC reading.", true}},
        {"vout_format",
         {points{{"0", "0"}, {"1", "VOUTDIV / ADCGAIN"}}, "V",
          "Convert from volts to the vout ADC reading.", true}},
        {"vin_format",
         {points{{"0", "0"}, {"1", "VINDIV / ADCGAIN"}}, "V",
          "Convert from volts to the vin ADC reading.", true}},
        {"iin_format",
         {points{{"0", "0"}, {"1", "1 / RSNSI / AVCLPROG / ADCGAIN"}}, "A",
          "Convert from amperes to the iin ADC reading.", true}},
        {"bsr_format",
         {points{{"0", "0"}, {"1", "RSNSB * AVPROG * BATDIV / 65536"}}, "Ω",
          "Convert from Ω to the per-cell bsr ADC reading.", false}},
        {"die_temp_format",
         {points{{"0", "-264.4"}, {"1", "-264.4 + 1 / 46.557"}}, "°C",
          "Convert from °C to the die_temp ADC reading.", true}},
    };
    const auto& formats = base().formats;
    // The +1 is the thermistor curve, which is last and checked separately.
    ASSERT_EQ(formats.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const named_format& got = formats[i];
        const named_format& want = expected[i];
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.record.points, want.record.points) << want.name;
        EXPECT_EQ(got.record.transformed_units, want.record.transformed_units) << want.name;
        EXPECT_EQ(got.record.description, want.record.description) << want.name;
        EXPECT_EQ(got.record.is_signed, want.record.is_signed) << want.name;
    }
    EXPECT_EQ(formats.back().record.description, "Convert from °C to the thermistor ADC reading.");
}

// The 33 constants in the map's order with their defaults; the thermistor's resistances also
// make the raw expressions of its curve, one point per temperature.
TEST(BaseMapStructure, EveryConstantAndThermistorPoint) {
    const std::vector<std::pair<std::string, double>> expected = {
        {"RSNSI", 0.01},    {"RSNSB", 0.01},      {"RNTCBIAS", 10000.0}, {"RNTCSER", 0.0},
        {"VINDIV", 30.0},   {"VOUTDIV", 30.0696}, {"BATDIV", 3.5},       {"AVPROG", 37.5},
        {"AVCLPROG", 37.5}, {"ADCGAIN", 18191.0}, {"VREF", 1.2},         {"Rm40", 214063.67},
        {"Rm34", 152840.3}, {"Rm28", 110480.73},  {"Rm21", 76798.02},    {"Rm14", 54214.99},
        {"Rm6", 37075.65},  {"R4", 23649.71},     {"R33", 7400.97},      {"R44", 5001.22},
        {"R53", 3693.55},   {"R62", 2768.21},     {"R70", 2167.17},      {"R78", 1714.08},
        {"R86", 1368.87},   {"R94", 1103.18},     {"R102", 896.73},      {"R110", 734.86},
        {"R118", 606.86},   {"R126", 504.8},      {"R134", 422.81},      {"R142", 356.45},
        {"R150", 302.36},
    };
    const auto& constants = base().constants;
    ASSERT_EQ(constants.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(constants[i].name, expected[i].first);
        EXPECT_EQ(constants[i].value, expected[i].second) << expected[i].first;
    }
    const std::vector<std::string> temperatures = {
        "-40", "-34", "-28", "-21", "-14", "-6",  "4",   "33",  "44",  "53",  "62",
        "70",  "78",  "86",  "94",  "102", "110", "118", "126", "134", "142", "150",
    };
    const format_record& ntc = base().formats.back().record;
    ASSERT_EQ(ntc.points.size(), temperatures.size());
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
        // Index 11 is Rm40, the first thermistor resistance, so curve point i uses constant 11 +
        // i.
        const std::string& r = expected[11 + i].first;
        EXPECT_EQ(ntc.points[i].first,
                  "(" + r + " + RNTCSER) / (" + r + " + RNTCSER + RNTCBIAS) * ADCGAIN * VREF");
        EXPECT_EQ(ntc.points[i].second, temperatures[i]);
    }
}

// The named one-hot values of a field, from its highest bit down to bit 0.
std::vector<preset> one_hot(const std::vector<std::string>& names_from_highest_bit) {
    std::vector<preset> list;
    // Starts at 2^(n-1), so the first of n names gets the highest bit and the last gets 1. The
    // list must not be empty.
    std::int64_t bit = std::int64_t{1} << (names_from_highest_bit.size() - 1);
    for (const std::string& name : names_from_highest_bit) {
        list.push_back({name, bit});
        bit >>= 1;
    }
    return list;
}

// The preset lists of their own, each in its list order.
TEST(BaseMapStructure, EveryOwnPresetList) {
    std::vector<preset> charge_status =
        one_hot({"ilim_reg_active", "thermal_reg_active", "vin_uvcl_active", "iin_limit_active",
                 "constant_current", "constant_voltage"});
    // charger_off has no bit of its own: value 0 is appended after the six one-hot values.
    charge_status.push_back({"charger_off", 0});
    std::vector<preset> jeita_region;
    // Values 7 down to 1, in descending order.
    for (int region = 7; region >= 1; --region) {
        jeita_region.push_back({"R" + std::to_string(region), region});
    }
    // clang-format off
    const std::map<std::string, std::vector<preset>> expected = {
        {"telemetry_speed", {{"tel_high_speed", 1}, {"tel_low_speed", 0}}},
        {"arm_ship_mode", {{"arm", ship_mode_arming_code}}},
        {"vcharge_setting", {{"vcharge_lion_default", 31}, {"vcharge_lifepo4_default", 31},
                             {"vcharge_sla_default", 21}}},
        {"c_over_x_threshold", {{"c_over_10", 2184}}},
        {"max_cv_time", {{"cvtimer_disabled", 0}, {"30mins", 1800}, {"1hour_lifepo4_default", 3600}, {"2hours", 7200},
                         {"4hours_liion_default", 14400}}},
        {"max_charge_time", {{"maxchargetime_disable", 0}}},
        {"vabsorb_delta", {{"vabsorb_life_default", 16}, {"vabsorb_sla_default", 21}}},
        {"max_absorb_time", {{"absorb_15mins", 900}, {"absorb_30mins", 1800}, {"absorb_1hours", 3600},
                             {"absorb_90mins", 5400}, {"absorb_2hours", 7200}}},
        {"charger_state", one_hot({"bat_detect_failed_fault", "battery_detection", "equalize_charge", "absorb_charge",
                                   "charger_suspended", "precharge", "cc_cv_charge", "ntc_pause", "timer_term",
                                   "c_over_x_term", "max_charge_time_fault", "bat_missing_fault", "bat_short_fault"})},
        {"charge_status", charge_status},
        {"thermistor_voltage", {{"open_thermistor", 21684}}},
        {"jeita_region", jeita_region},
        {"cell_count", {{"Unknown", 0}}},
        {"chem", {{"Tarvic_KP0", 0}, {"Tarvic_KP3", 1}, {"Tarvic_KP2", 2}, {"Tarvic_KP1", 3}, {"Tarvic_WQ0", 4},
                  {"Tarvic_WQ2", 5}, {"Tarvic_WQ1", 6}, {"Tarvic_YR1", 8}, {"Tarvic_YR0", 9}}},
        {"bsr_charge_current", {{"icharge_over_10", 2184}}},
    };
    // clang-format on
    const std::vector<preset> true_false = {{"True", 1}, {"False", 0}};
    // Names are unique, so this count equals the map size only if every expected list was found.
    std::size_t own_lists = 0;
    for (const map_entry& e : base().entries) {
        const auto found = expected.find(e.name);
        if (found != expected.end()) {
            EXPECT_EQ(e.presets, found->second) << e.name;
            ++own_lists;
        } else {
            // Any entry not listed either has no presets or has the True/False pair.
            EXPECT_TRUE(e.presets.empty() || e.presets == true_false) << e.name;
        }
    }
    EXPECT_EQ(own_lists, expected.size());
}

// Which fields use which format: a field listed under several formats allows them in the order
// given by its own list.
TEST(BaseMapStructure, FieldsOfEachFormat) {
    // Maps each format to the fields that allow it, the reverse of each entry's allowed_formats.
    const std::map<std::string, std::set<std::string>> users = {
        {"iinlim", {"iin_limit_target", "iin_limit_dac"}},
        {"vcharge_liion",
         {"vcharge_setting", "vcharge_jeita_2", "vcharge_jeita_3", "vcharge_jeita_4",
          "vcharge_jeita_5", "vcharge_jeita_6", "vcharge_dac"}},
        {"vcharge_life", {"vcharge_setting", "vcharge_dac"}},
        {"vabsorb_life_delta", {"vabsorb_delta"}},
        {"vcharge_sla", {"vcharge_setting", "vcharge_dac"}},
        {"vabsorb_sla_delta", {"vabsorb_delta"}},
        {"vequalize_sla_delta", {"v_equalize_delta"}},
        {"vin_uvcl", {"input_undervoltage_setting", "input_undervoltage_dac"}},
        {"icharge",
         {"charge_current_setting", "icharge_jeita_2", "icharge_jeita_3", "icharge_jeita_4",
          "icharge_jeita_5", "icharge_jeita_6", "icharge_dac"}},
        {"vbat_format",
         {"vbat_lo_alert_limit", "vbat_hi_alert_limit", "v_recharge_lifepo4", "vbat", "vbat_filt"}},
        {"ibat_format",
         {"ibat_lo_alert_limit", "c_over_x_threshold", "ibat", "bsr_charge_current"}},
        {"vout_format", {"vout_lo_alert_limit", "vout_hi_alert_limit", "vout"}},
        {"vin_format", {"vin_lo_alert_limit", "vin_hi_alert_limit", "vin"}},
        {"iin_format", {"iin_hi_alert_limit", "iin"}},
        {"bsr_format", {"bsr_hi_alert_limit", "bsr"}},
        {"die_temp_format",
         {"die_temp_hi_alert_limit", "thermal_reg_start_temp", "thermal_reg_end_temp", "die_temp"}},
        {"NTCS0402E3103FLT",
         {"thermistor_voltage_hi_alert_limit", "thermistor_voltage_lo_alert_limit", "jeita_t1",
          "jeita_t2", "jeita_t3", "jeita_t4", "jeita_t5", "jeita_t6", "thermistor_voltage"}},
    };
    for (const map_entry& e : base().entries) {
        std::set<std::string> allowed;
        // Collects every format that lists this entry, giving the set that entry should allow.
        for (const auto& [format, fields] : users) {
            if (fields.contains(e.name)) {
                allowed.insert(format);
            }
        }
        EXPECT_EQ(std::set<std::string>(e.allowed_formats.begin(), e.allowed_formats.end()),
                  allowed)
            << e.name;
        // The size check catches a format repeated in allowed_formats, which the set comparison
        // above hides.
        EXPECT_EQ(e.allowed_formats.size(), allowed.size()) << e.name;
    }
    using formats = std::vector<std::string>;
    EXPECT_EQ(entry("vcharge_setting").allowed_formats,
              (formats{"vcharge_liion", "vcharge_life", "vcharge_sla"}));
    // vcharge_dac lists vcharge_sla first, so it reads in SLA volts by default: raw 0 gives 6.0 in
    // the numeric test.
    EXPECT_EQ(entry("vcharge_dac").allowed_formats,
              (formats{"vcharge_sla", "vcharge_liion", "vcharge_life"}));
    EXPECT_EQ(entry("vabsorb_delta").allowed_formats,
              (formats{"vabsorb_life_delta", "vabsorb_sla_delta"}));
}

// The family maps take the formats they share with the base map by name.
TEST(BaseMapStructure, EachFormatByName) {
    // base_format returns the same record as the map under each name.
    for (const named_format& f : base().formats) {
        const format_record& shared = base_format(f.name).record;
        EXPECT_EQ(shared.points, f.record.points) << f.name;
        EXPECT_EQ(shared.transformed_units, f.record.transformed_units) << f.name;
        EXPECT_EQ(shared.description, f.record.description) << f.name;
        EXPECT_EQ(shared.is_signed, f.record.is_signed) << f.name;
    }
    // An unknown format name throws out_of_range.
    EXPECT_THROW(base_format("vbat_sla_format"), std::out_of_range);
}

TEST(BaseMapStructure, StorageOrderIsByCodeThenHighestOffsetWholeRegisterLast) {
    const auto& entries = base().entries;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const map_entry& a = entries[i - 1];
        const map_entry& b = entries[i];
        // Command codes never decrease along the list.
        ASSERT_LE(a.command_code, b.command_code) << b.name;
        if (a.command_code == b.command_code) {
            // Within a code the whole register never comes before another entry, so it is stored
            // last.
            EXPECT_FALSE(is_whole_register(a)) << a.name << " before " << b.name;
            if (!is_whole_register(b)) {
                // Fields within a code go from the highest offset down.
                EXPECT_GT(a.offset, b.offset) << b.name;
            }
        }
    }
    EXPECT_EQ(entries.front().name, "vbat_lo_alert_limit");
    EXPECT_EQ(entries.back().name, "INPUT_UNDERVOLTAGE_DAC_REG");
}

// For the limit at code c the enable at 0x0D and the alert at 0x36 sit at bit 12 - c; the
// charger-state and charge-status alerts mirror the one-hot presets of charger_state and
// charge_status bit for bit.
TEST(BaseMapStructure, AlertRegistersMirrorOneAnother) {
    // Returns the name of the field at that code and offset, or an empty string when there is
    // none.
    auto at = [](int code, int bit) -> std::string {
        for (const map_entry* f : fields_of_code(code)) {
            if (f->offset == bit) {
                return f->name;
            }
        }
        return "";
    };
    for (int c = 0x01; c <= 0x0C; ++c) {
        // Each limit code holds one field, whose name is the alert's name with "_limit" added. For
        // c = 0x01 both the alert and its enable sit at bit 11, and for c = 0x0C at bit 0.
        const std::string limit = fields_of_code(c).front()->name;
        const std::string alert = limit.substr(0, limit.size() - std::string("_limit").size());
        EXPECT_EQ(at(0x36, 12 - c), alert);
        EXPECT_EQ(at(0x0D, 12 - c), "en_" + alert);
    }
    for (const preset& p : entry("charger_state").presets) {
        // The preset values are one-hot, so the count of trailing zeros gives the bit. For
        // example, precharge = 128 gives bit 7.
        const int bit = std::countr_zero(static_cast<unsigned>(p.value));
        const std::string alert = at(0x37, bit);
        EXPECT_EQ(alert,
                  p.name == "equalize_charge" ? "equalization_charge_alert" : p.name + "_alert");
        const std::string expected_enable =
            p.name == "max_charge_time_fault" ? "en_max_charge_time_alert"
            : p.name == "equalize_charge"     ? "en_equalize_charge_alert"
                                              : "en_" + alert;
        EXPECT_EQ(at(0x0E, bit), expected_enable);
    }
    for (const preset& p : entry("charge_status").presets) {
        // charger_off has value 0, so it has no bit to mirror.
        if (p.value == 0) {
            continue;
        }
        const int bit = std::countr_zero(static_cast<unsigned>(p.value));
        EXPECT_EQ(at(0x38, bit), p.name + "_alert");
        EXPECT_EQ(at(0x0F, bit), "en_" + p.name + "_alert");
    }
}

}  // namespace
}  // namespace tarvic::maps
