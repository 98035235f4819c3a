// The LiFePO4 maps through the chip engine: conversions of their formats, presets, the alert
// registers, the WQ2 absorb presets and the edition table.

#include <gtest/gtest.h>

#include <cmath>

#include "lifepo4_chip_fixture.h"
#include "maps/families.h"
#include "maps/variants.h"

namespace tarvic::maps {
namespace {

// Takes the first LiFePO4 map by value, so each fixture built from it moves its own copy into a
// module of its own.
map_data wq0() {
    return lifepo4_maps()[0];
}
// Takes the map at index 4 of the LiFePO4 list; the absorb-preset test relies on it carrying the
// vabsorb_* preset names in place of absorb_disable.
map_data wq2() {
    return lifepo4_maps()[4];
}

TEST(lifepo4_chip, converts_raw_values_at_the_default_constants) {
    edition_chip c(wq0());
    // Each row puts the raw count in the entry's register word and reads it back through the chip;
    // vbat reads 0xFFFF as one step below zero and 0x8000 as its most negative value, so its
    // 16-bit format is signed.
    expect_reads(c, {
                        {"iin_limit_target", 0, 0.05, 1e-12},
                        {"iin_limit_target", 63, 3.2, 1e-12},
                        {"charge_current_setting", 0, 0.1, 1e-12},
                        {"charge_current_setting", 31, 3.2, 1e-12},
                        {"input_undervoltage_setting", 0, 0.140625, 1e-12},
                        {"input_undervoltage_setting", 255, 36.0, 1e-12},
                        {"vcharge_setting", 0, 3.4125, 1e-12},
                        {"vcharge_jeita_2", 31, 3.8, 1e-12},
                        {"vcharge_dac", 15, 3.6, 1e-12},
                        {"vabsorb_delta", 16, 0.2, 1e-12},
                        {"vbat", 0xFFFF, -0.0001924028, 1e-10},
                        {"vbat", 0x8000, -6.304656, 1e-6},
                        {"vbat", 0x7FFF, 6.304464, 1e-6},
                        {"v_recharge_lifepo4", 17424, 3.3524, 1e-4},
                        {"ibat", 0xFFFF, -0.0001465926, 1e-10},
                        {"c_over_x_threshold", 0xFFFF, -0.0001465926, 1e-10},
                        {"bsr", 500, 0.01001358, 1e-8},
                        {"die_temp", 17897, 120.0105, 1e-4},
                        {"thermal_reg_end_temp", 18130, 125.0, 0.05},
                        {"thermistor_voltage", 0, 196.3136, 1e-4},
                        {"thermistor_voltage", 21829, -55.95537, 1e-5},
                        {"thermistor_voltage", 0xFFFF, 196.3859, 1e-4},
                        {"jeita_t1", 16117, 0.0, 0.5},
                        {"jeita_t6", 4970, 60.0, 0.5},
                    });
}

TEST(lifepo4_chip, thermistor_curve_passes_through_its_points_and_falls_with_the_reading) {
    edition_chip c(wq0());
    // The raw readings of the curve at the default constants, coldest first.
    const std::vector<std::pair<double, int>> points = {
        {20854.959, -40}, {20488.672, -34}, {20017.358, -28}, {19314.258, -21}, {18429.807, -14},
        {17192.153, -6},  {15342.012, 4},   {9284.382, 33},   {7277.584, 44},   {5887.972, 53},
        {4732.677, 62},   {3888.134, 70},   {3194.190, 78},   {2628.347, 86},   {2168.886, 94},
        {1796.401, 102},  {1494.328, 110},  {1248.934, 118},  {1048.985, 126},  {885.520, 134},
        {751.321, 142},   {640.657, 150},
    };
    for (const auto& [reading, celsius] : points) {
        // _unformat turns the Celsius value into a raw count without bus traffic; each reference
        // reading is rounded with llround first, so 9284.382 at 33 degrees expects 9284.
        const value raw = c.chip._unformat("jeita_t3", static_cast<double>(celsius));
        EXPECT_EQ(raw.whole(), std::llround(reading)) << celsius;
    }
    // store goes through set and the register write, so the same count 9284 must land in the
    // field; 25 degrees, between the 4 and 33 degree points, lands at 10955, between their counts
    // 15342 and 9284.
    EXPECT_EQ(c.store("jeita_t3", 33.0), 9284);
    EXPECT_EQ(c.store("jeita_t3", 25.0), 10955);
    // Colder limits give larger counts because the curve's reading falls as the temperature rises.
    EXPECT_GT(c.store("thermistor_voltage_hi_alert_limit", -10.0),
              c.store("thermistor_voltage_hi_alert_limit", 10.0));
}

TEST(lifepo4_chip, writes_values_in_units_as_the_nearest_count) {
    edition_chip c(wq0());
    struct example {
        const char* field;
        value given;
        std::int64_t stored;
    };
    const example examples[] = {
        {"vcharge_setting", 3.6, 15},
        {"vcharge_setting", "vcharge_lifepo4_3p6v", 15},
        {"charge_current_setting", 1.0, 9},
        {"iin_limit_target", 1.5, 29},
        {"input_undervoltage_setting", 12.0, 84},
        {"thermal_reg_start_temp", 120.0, 17897},
        {"vabsorb_delta", 0.2, 16},
        {"vbat_hi_alert_limit", 0.1, 520},
        {"max_cv_time", "4hours", 14400},
        {"arm_ship_mode", "arm", 0x534D},
    };
    // Preset names such as 4hours and arm store the same counts as the numbers they stand for in
    // the field's presets.
    for (const auto& e : examples) {
        EXPECT_EQ(c.store(e.field, e.given), e.stored) << e.field << " " << to_text(e.given);
    }
    // None of these values is out of range, so the console listener captured no warning.
    EXPECT_TRUE(c.printed->empty());
}

TEST(lifepo4_chip, clamps_a_charge_voltage_beyond_the_field_with_a_warning) {
    edition_chip c(wq0());
    // With 3.4125 at count 0 and 3.6 at count 15, one step is 0.0125, so 4.2 works out as (4.2 -
    // 3.4125) / 0.0125 = 63 counts; the field tops out at 31, so 31 is stored and the warning
    // names the unclamped 63, and 3.9 gives 39 likewise.
    EXPECT_EQ(c.store("vcharge_setting", 4.2), 31);
    EXPECT_EQ(c.store("vcharge_setting", 3.9), 31);
    EXPECT_EQ(*c.printed,
              (std::vector<std::string>{"WARNING: unformatted data 63 clamped to fit bitfield",
                                        "WARNING: unformatted data 39 clamped to fit bitfield"}));
    // A negative limit clamps at the other end, to zero, and adds a third warning.
    EXPECT_EQ(c.store("bsr_hi_alert_limit", -0.01), 0);
    EXPECT_EQ(c.printed->size(), 3u);
}

TEST(lifepo4_chip, a_negative_battery_current_limit_is_stored_in_twos_complement) {
    edition_chip c(wq0());
    // -0.5 over the ibat step of 0.0001465926 is about -3411 counts, kept in 16-bit two's
    // complement, so the stored word has its top bit set.
    const auto stored = c.store("ibat_lo_alert_limit", -0.5);
    EXPECT_GE(stored, 32768);
    const value back = c.chip.get("ibat_lo_alert_limit");
    // Reading back through the same format must give -0.5 to within half a step, the most that
    // rounding to the nearest count can lose.
    EXPECT_NEAR(back.real(), -0.5, 0.0001465926 / 2);
}

TEST(lifepo4_chip, sense_resistors_rescale_only_their_own_formats) {
    edition_chip c(wq0());
    // Setting RSNSB to 0.005 doubles the battery-side readings, e.g. charge_current_setting at
    // count 0 from 0.1 to 0.2, while iin_limit_target and iin keep their values until RSNSI is
    // changed as well.
    c.chip.set_constant("RSNSB", 0.005);
    expect_reads(c, {
                        {"charge_current_setting", 0, 0.2, 1e-12},
                        {"ibat", 1, 0.0002931853, 1e-10},
                        {"bsr", 1, 1.001358e-05, 1e-11},
                        {"iin_limit_target", 0, 0.05, 1e-12},
                        {"iin", 1, 0.0001465926, 1e-10},
                    });
    c.chip.set_constant("RSNSI", 0.005);
    expect_reads(c, {{"iin_limit_target", 0, 0.1, 1e-12}});
}

TEST(lifepo4_chip, reads_preset_names_where_a_value_has_one) {
    edition_chip c(wq0());
    struct example {
        const char* field;
        std::uint16_t raw;
        value expected;
    };
    const example examples[] = {
        {"charger_state", 64, "cc_cv_charge"},
        {"charger_state", 4096, "bat_detect_failed_fault"},
        {"charger_state", 1, "bat_short_fault"},
        {"charger_state", 128, 128},
        {"charger_state", 1024, 1024},
        {"charger_state", 0, 0},
        {"charger_state", 96, 96},
        {"charge_status", 0, "charger_off"},
        {"charge_status", 1, "constant_voltage"},
        {"charge_status", 32, "ilim_reg_active"},
        {"charge_status", 3, 3},
        {"chem", 0x0400, "Tarvic_WQ0"},
        {"chem", 0x0500, "Tarvic_WQ2"},
        {"chem", 0x0600, "Tarvic_WQ1"},
        {"chem", 0x0900, "Tarvic_YR0"},
        {"chem", 0x0700, 7},
        {"cell_count", 0, "Unknown"},
        {"cell_count", 4, 4},
        {"jeita_region", 0, 0},
        {"jeita_region", 7, "R7"},
        {"thermistor_voltage", 21684, "open_thermistor"},
        {"bsr_charge_current", 2184, "icharge_over_10"},
        {"c_over_x_threshold", 2184, "c_over_10"},
        {"vcharge_setting", 31, "vcharge_lifepo4_default"},
        {"vabsorb_delta", 0, "absorb_disable"},
        {"max_cv_time", 14400, "4hours"},
        {"max_cv_time", 5000, 5000},
        {"max_absorb_time", 900, "absorb_15mins"},
        {"telemetry_speed", 0, "tel_low_speed"},
        {"telemetry_speed", 0x0008, "tel_high_speed"},
        {"suspend_charger", 0x0020, "True"},
        {"en_chg", 0x0100, "True"},
        {"vin_gt_vbat", 0x0100, "False"},
        {"bsr_questionable", 0x0003, "True"},
        {"telemetry_valid", 0x0003, "True"},
    };
    // read returns the preset name when the raw count equals a preset and the plain number
    // otherwise, as for charger_state 96, which is 64 and 32 together, or 0, which has no preset
    // there.
    for (const auto& e : examples) {
        EXPECT_EQ(c.read(e.field, e.raw), e.expected) << e.field << " raw " << e.raw;
    }
    // A whole register reads as its raw word, 0x0604 = 1540; the word stays in the register file,
    // so the later get of chem and the bitfield list decode the same word as Tarvic_WQ1 and a
    // cell_count of 4.
    EXPECT_EQ(c.read("CHEM_CELLS_REG", 0x0604), value(1540));
    EXPECT_EQ(c.chip.get("chem"), value("Tarvic_WQ1"));
    EXPECT_EQ(c.chip.read_bitfield_list({"cell_count"}, false).at("cell_count"), value(4));
}

TEST(lifepo4_chip, wq2_absorb_presets_are_its_own) {
    edition_chip standard(wq0());
    // Each fixture builds its own module, so the two maps' preset tables are checked side by side
    // without sharing state.
    edition_chip rapid(wq2());
    EXPECT_EQ(rapid.read("vabsorb_delta", 0), value("vabsorb_disable"));
    EXPECT_EQ(rapid.read("vabsorb_delta", 16), value("vabsorb_life_default"));
    EXPECT_EQ(rapid.read("max_absorb_time", 900), value("absorb_15mins"));
    EXPECT_EQ(rapid.store("vabsorb_delta", 0.2), 16);
    EXPECT_EQ(rapid.store("vabsorb_delta", "vabsorb_life_default"), 16);
    // The preset absorb_disable stores 0, clearing the field's bits in a word that had 0x001F set.
    EXPECT_EQ(standard.store("vabsorb_delta", "absorb_disable", 0x001F), 0);
    // A preset name that belongs only to the other map is rejected with an error rather than
    // written.
    EXPECT_THROW(standard.chip.set("vabsorb_delta", "vabsorb_life_default"), error);
    EXPECT_THROW(rapid.chip.set("vabsorb_delta", "absorb_disable"), error);
}

TEST(lifepo4_chip, alert_enables_change_their_own_bit_and_flags_refuse_writes) {
    edition_chip c(wq0());
    // Setting one field reads register 0x0D first and writes the merged word: 0xA0F5 with bit 8
    // set becomes 0xA1F5, all other bits unchanged.
    EXPECT_EQ(c.store("en_vin_hi_alert", "True", 0xA0F5), 1);
    EXPECT_EQ(c.regs->reads, std::vector<int>{0x0D});
    EXPECT_EQ(c.regs->writes, (std::vector<std::pair<int, std::uint16_t>>{{0x0D, 0xA1F5}}));

    c.regs->reads.clear();
    c.regs->writes.clear();
    // A whole-register write needs no read-modify-write, so the word goes straight out with no
    // read.
    c.chip.set("EN_LIMIT_ALERTS_REG", 0x3000);
    EXPECT_TRUE(c.regs->reads.empty());
    EXPECT_EQ(c.regs->writes, (std::vector<std::pair<int, std::uint16_t>>{{0x0D, 0x3000}}));
    EXPECT_EQ(c.read("LIMIT_ALERTS_REG", 0x3000), value(0x3000));

    // A fresh fixture, so the traffic check at the end sees only these four refused writes, each
    // refused by field or register name before any bus access.
    edition_chip quiet(wq0());
    EXPECT_EQ(api_error_of([&] { quiet.chip.set("vbat_lo_alert", "False"); }),
              "Write access not allowed to field vbat_lo_alert");
    EXPECT_EQ(api_error_of([&] { quiet.chip.set("CHARGER_STATE_ALERTS_REG", 0); }),
              "Write access not allowed to register CHARGER_STATE_ALERTS_REG");
    EXPECT_EQ(api_error_of([&] { quiet.chip.set("vbat", 1.0); }),
              "Write access not allowed to field vbat");
    EXPECT_EQ(api_error_of([&] { quiet.chip.set("CHARGER_STATE_REG", 0); }),
              "Write access not allowed to register CHARGER_STATE_REG");
    EXPECT_TRUE(quiet.no_traffic());
}

TEST(lifepo4_chip, configuration_writes_keep_the_other_bits_of_their_register) {
    edition_chip c(wq0());
    // 0xFFC1 with bit 1 set gives 0xFFC3 at code 0x14, and the field reads back as 1.
    EXPECT_EQ(c.store("mppt_en", "True", 0xFFC1), 1);
    EXPECT_EQ(c.regs->writes.back(), std::make_pair(0x14, std::uint16_t{0xFFC3}));
    // 3.5 stores count 7 in the low bits of 0xFC60, giving 0xFC67 at code 0x25.
    EXPECT_EQ(c.store("vcharge_jeita_5", 3.5, 0xFC60), 7);
    EXPECT_EQ(c.regs->writes.back(), std::make_pair(0x25, std::uint16_t{0xFC67}));
    // 65536 needs 17 bits, so the 16-bit field refuses it with an exception and no third write
    // reaches the register file.
    EXPECT_EQ(api_error_of([&] { c.chip.set("max_charge_time", 65536); }),
              "Data:0x10000 does not fit in field:max_charge_time of size:16.");
    EXPECT_EQ(c.regs->writes.size(), 2u);
}

TEST(lifepo4_chip, every_edition_answers_to_its_own_name_with_tables_of_its_own) {
    // Each edition code must resolve to a module whose chip reports the name Tarvic- plus the code
    // and holds 169 entries.
    for (const char* code : {"WQ0", "WQ0X", "WQ1", "WQ1X", "WQ2", "WQ2X"}) {
        const auto module = variants::module_for_edition(code);
        ASSERT_NE(module, nullptr) << code;
        // Built with only a read callback that answers zero; nothing in this test writes.
        Tarvic chip(module, [](int, int) -> value { return 0; });
        EXPECT_EQ(chip.get_name(), std::string("Tarvic-") + code);
        EXPECT_EQ(chip.size(), 169u);
    }
    const auto wq0_module = variants::module_for_edition("WQ0");
    const auto wq0x_module = variants::module_for_edition("WQ0X");
    // first and second share one module, so a constant set through first changes what second
    // formats, while other, on the WQ0X module, keeps reading 0.1.
    Tarvic first(wq0_module, [](int, int) -> value { return 0; });
    Tarvic second(wq0_module, [](int, int) -> value { return 0; });
    Tarvic other(wq0x_module, [](int, int) -> value { return 0; });
    first.set_constant("RSNSB", 0.005);
    EXPECT_NEAR(second._format("charge_current_setting", 0).real(), 0.2, 1e-12);
    EXPECT_NEAR(other._format("charge_current_setting", 0).real(), 0.1, 1e-12);
    // Puts RSNSB back to 0.01 so the shared module is left at the value the unchanged module reads
    // with.
    first.set_constant("RSNSB", 0.01);
}

}  // namespace
}  // namespace tarvic::maps
