// The lead-acid maps through the chip engine: per-unit conversions, presets of the family, the
// added and missing entries, and the edition table.

#include <gtest/gtest.h>

#include <cmath>

#include "lifepo4_chip_fixture.h"
#include "maps/families.h"
#include "maps/variants.h"

namespace tarvic::maps {
namespace {

// Copies the first lead-acid map, the YR0 edition, so each test builds its own chip from it.
map_data yr0() {
    return lead_acid_maps()[0];
}

TEST(lead_acid_chip, converts_per_six_volt_unit) {
    edition_chip c(yr0());
    // Each row is field, raw value, expected reading and tolerance. The 6-bit settings read as 6 +
    // raw/35 volts, so 22 gives 6.628571 and 63 gives 7.8. The deltas read raw/35, so 42 gives
    // 1.2. vbat is signed at 0.0003848057 V per count, so 0xFFFF is -1 count and 0x7FFF (32767) is
    // 12.60893. bsr is unsigned at 0.00004005432 Ω per count, so 0xFFFF gives 2.62496.
    expect_reads(c, {
                        {"vcharge_setting", 0, 6.0, 1e-12},
                        {"vcharge_setting", 22, 6.628571, 1e-6},
                        {"vcharge_setting", 63, 7.8, 1e-12},
                        {"vcharge_dac", 0, 6.0, 1e-12},
                        {"vcharge_dac", 32, 6.914286, 1e-6},
                        {"vcharge_dac", 63, 7.8, 1e-12},
                        {"vabsorb_delta", 42, 1.2, 1e-12},
                        {"v_equalize_delta", 42, 1.2, 1e-12},
                        {"vbat", 0x7FFF, 12.60893, 1e-5},
                        {"vbat", 0xFFFF, -0.0003848057, 1e-10},
                        {"vbat", 1000, 0.3848057, 1e-7},
                        {"vbat_filt", 1000, 0.3848057, 1e-7},
                        {"vbat_hi_alert_limit", 100, 0.03848057, 1e-8},
                        {"bsr", 500, 0.02002716, 1e-8},
                        {"bsr", 1000, 0.04005432, 1e-8},
                        {"bsr", 0xFFFF, 2.62496, 1e-5},
                        {"bsr_hi_alert_limit", 100, 0.004005432, 1e-9},
                    });
    // Raw 21 is the vabsorb_sla_default preset, which read() turns into its name. Here the call
    // yields a value whose real part is 21/35 = 0.6 V.
    EXPECT_NEAR(c.chip._format("vabsorb_delta", 21, std::nullopt, false).real(), 0.6, 1e-12);
}

// The current, temperature and thermistor fields must read the same through both edition chips for
// every raw value, including 0 and 0xFFFF.
TEST(lead_acid_chip, shared_formats_convert_as_in_the_lifepo4_map) {
    edition_chip lead(yr0());
    edition_chip life(lifepo4_maps()[0]);
    for (const char* field :
         {"charge_current_setting", "ibat", "iin", "die_temp", "thermistor_voltage"}) {
        for (std::uint16_t raw : {0, 7, 9000, 0xFFFF}) {
            EXPECT_EQ(lead.read(field, raw), life.read(field, raw)) << field << " " << raw;
        }
    }
}

TEST(lead_acid_chip, writes_values_per_unit_and_clamps_with_the_warning) {
    edition_chip c(yr0());
    // given may be a number or a preset name; stored is the raw that store returns; warning is the
    // one printed line expected, or empty for none.
    struct example {
        const char* field;
        value given;
        std::int64_t stored;
        const char* warning;
    };
    // Writes invert the read formulas and round to the nearest count: (7.2 - 6) × 35 = 42 and (6.6
    // - 6) × 35 = 21. A raw past the 6-bit maximum is stored as 63 with a warning naming the
    // unclamped raw, e.g. (8.0 - 6) × 35 = 70. vbat_hi_alert_limit is signed 16-bit, so 13.0 /
    // 0.0003848057 ≈ 33783 clamps to 32767.
    const example examples[] = {
        {"vcharge_setting", 7.2, 42, ""},
        {"vcharge_setting", 6.6, 21, ""},
        {"vcharge_setting", "vcharge_sla_default", 21, ""},
        {"vcharge_setting", 8.0, 63, "WARNING: unformatted data 70 clamped to fit bitfield"},
        {"vcharge_setting", 13.2, 63, "WARNING: unformatted data 252 clamped to fit bitfield"},
        {"vcharge_setting", 21, 63, "WARNING: unformatted data 525 clamped to fit bitfield"},
        {"vabsorb_delta", 0.6, 21, ""},
        {"v_equalize_delta", 1.2, 42, ""},
        {"v_equalize_delta", 2.0, 63, "WARNING: unformatted data 70 clamped to fit bitfield"},
        {"vbat_hi_alert_limit", 7.2, 18711, ""},
        {"vbat_hi_alert_limit", 0.1, 260, ""},
        {"vbat_hi_alert_limit", 13.0, 32767,
         "WARNING: unformatted data 33783 clamped to fit signed bitfield"},
        {"max_absorb_time", "absorb_90mins", 5400, ""},
        {"max_equalize_time", 0, 0, ""},
    };
    for (const auto& e : examples) {
        // Emptied before each store so the comparison sees only this example's warnings.
        c.printed->clear();
        EXPECT_EQ(c.store(e.field, e.given), e.stored) << e.field << " " << to_text(e.given);
        // An empty warning in the table means no printed line at all, not one empty line.
        const std::vector<std::string> warnings = std::string(e.warning).empty()
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{e.warning};
        EXPECT_EQ(*c.printed, warnings) << e.field << " " << to_text(e.given);
    }
}

// Preset names of the LiFePO4 map are not presets of these fields here, so each set must throw.
TEST(lead_acid_chip, lifepo4_preset_names_are_no_presets_here) {
    edition_chip c(yr0());
    for (const auto& [field, name] : std::vector<std::pair<std::string, std::string>>{
             {"vcharge_setting", "vcharge_lifepo4_default"},
             {"vcharge_setting", "vcharge_lifepo4_3p6v"},
             {"vabsorb_delta", "absorb_disable"},
             {"vabsorb_delta", "vabsorb_life_default"}}) {
        EXPECT_THROW(c.chip.set(field, name), error) << name;
    }
    // None of the refused sets may have written a register.
    EXPECT_TRUE(c.regs->writes.empty());
}

TEST(lead_acid_chip, reads_the_presets_of_the_family) {
    edition_chip c(yr0());
    struct example {
        const char* field;
        std::uint16_t raw;
        value expected;
    };
    // A raw value that matches a preset reads as its name; any other raw, such as charger_state 32
    // or cell_count 3, reads back as the plain number.
    const example examples[] = {
        {"charger_state", 1024, "equalize_charge"},
        {"charger_state", 64, "cc_cv_charge"},
        {"charger_state", 256, "charger_suspended"},
        {"charger_state", 32, 32},
        {"charger_state", 16, 16},
        {"charger_state", 8, 8},
        {"charger_state", 4, 4},
        {"charger_state", 128, 128},
        {"charger_state", 0, 0},
        {"charge_status", 1, "constant_voltage"},
        {"charge_status", 0, "charger_off"},
        {"cell_count", 0, "Unknown"},
        {"cell_count", 4, "12V Battery"},
        {"cell_count", 6, "18V Battery"},
        {"cell_count", 3, 3},
        {"vcharge_setting", 21, "vcharge_sla_default"},
        {"vabsorb_delta", 0, "vabsorb_disable"},
        {"vabsorb_delta", 21, "vabsorb_sla_default"},
        {"max_absorb_time", 5400, "absorb_90mins"},
        {"max_absorb_time", 5000, 5000},
        {"max_equalize_time", 0, 0},
        {"tequalizetimer", 75, 75},
        {"equalize_req", 0x0001, "True"},
        {"chem", 0x0900, "Tarvic_YR0"},
        {"chem", 0x0800, "Tarvic_YR1"},
    };
    for (const auto& e : examples) {
        EXPECT_EQ(c.read(e.field, e.raw), e.expected) << e.field << " raw " << e.raw;
    }
    // With 6 in register 0x43 and false as the second argument, the list read returns the number
    // 6, where read() above gives "18V Battery" for the same raw.
    c.regs->words[0x43] = 6;
    EXPECT_EQ(c.chip.read_bitfield_list({"cell_count"}, false).at("cell_count"), value(6));
}

// Each bit-field write reads its register once, then writes it back with only that field's bits
// changed.
TEST(lead_acid_chip, added_fields_change_their_own_bits) {
    edition_chip c(yr0());
    struct example {
        const char* field;
        std::uint16_t before;
        int code;
        std::uint16_t after;
    };
    // equalize_req is bit 0 of 0x14, 0xFFFE → 0xFFFF. en_sla_temp_comp sets bit 1 of 0x29, 0x0005
    // → 0x0007. en_equalize_charge_alert is bit 10 of 0x0E, 0x1B43 | 0x0400 = 0x1F43.
    // vcharge_setting 6.6 puts 21 = 0x15 into the low six bits of 0x1B, 0xFFC0 → 0xFFD5.
    const example examples[] = {
        {"equalize_req", 0xFFFE, 0x14, 0xFFFF},
        {"en_sla_temp_comp", 0x0005, 0x29, 0x0007},
        {"en_equalize_charge_alert", 0x1B43, 0x0E, 0x1F43},
        {"vcharge_setting", 0xFFC0, 0x1B, 0xFFD5},
    };
    for (const auto& e : examples) {
        c.regs->reads.clear();
        // The voltage field takes 6.6; the one-bit flags take "True".
        const value given = std::string(e.field) == "vcharge_setting" ? value(6.6) : value("True");
        c.store(e.field, given, e.before);
        EXPECT_EQ(c.regs->reads, std::vector<int>{e.code}) << e.field;
        EXPECT_EQ(c.regs->writes.back(), std::make_pair(e.code, e.after)) << e.field;
    }
    // A whole-register entry covers all 16 bits, so it is written directly with no read first.
    c.regs->reads.clear();
    c.chip.set("V_EQUALIZE_DELTA_REG", 0x1234);
    EXPECT_TRUE(c.regs->reads.empty());
    EXPECT_EQ(c.regs->writes.back(), std::make_pair(0x2C, std::uint16_t{0x1234}));
    // 64 needs seven bits, so the raw write must fail rather than clamp, and the write count must
    // stay unchanged.
    const auto writes = c.regs->writes.size();
    EXPECT_EQ(api_error_of([&] { c.chip.unformatted_bf_write("vcharge_setting", 64); }),
              "Data:0x40 does not fit in field of size:6.");
    EXPECT_EQ(c.regs->writes.size(), writes);
}

TEST(lead_acid_chip, refuses_read_only_and_missing_entries_without_bus_traffic) {
    edition_chip c(yr0());
    // tequalizetimer and equalization_charge_alert are read-only here, so set fails with the
    // access message.
    EXPECT_EQ(api_error_of([&] { c.chip.set("tequalizetimer", 0); }),
              "Write access not allowed to field tequalizetimer");
    EXPECT_EQ(api_error_of([&] { c.chip.set("equalization_charge_alert", "False"); }),
              "Write access not allowed to field equalization_charge_alert");
    // These names exist in the LiFePO4 map only, so each write reports a non-existent field.
    for (const char* missing : {"jeita_t1", "max_cv_time", "en_jeita", "en_timer_term_alert",
                                "tcvtimer", "v_recharge_lifepo4"}) {
        EXPECT_EQ(api_error_of([&] { c.chip.set(missing, 0); }),
                  std::string("Attempted write to non-existent field: ") + missing + ".");
    }
    // Getting an absent name throws attribute_error. A list read that holds one absent name,
    // tchargetimer, fails as a whole.
    EXPECT_THROW(c.chip.get("jeita_region"), attribute_error);
    EXPECT_THROW(c.chip.get("ntc_pause_alert"), attribute_error);
    EXPECT_THROW(c.chip.read_bitfield_list({"vbat", "tchargetimer"}), error);
    // No refused call may have touched the register bus.
    EXPECT_TRUE(c.no_traffic());
}

TEST(lead_acid_chip, every_edition_answers_to_its_own_name) {
    // Every edition code must resolve to a module. The reader lambda answers 0 for any register,
    // so building the chip needs no bus. Each chip has 140 entry names and none contains "jeita".
    for (const char* code : {"YR0", "YR0X", "YR1", "YR1X"}) {
        const auto module = variants::module_for_edition(code);
        ASSERT_NE(module, nullptr) << code;
        Tarvic chip(module, [](int, int) -> value { return 0; });
        EXPECT_EQ(chip.get_name(), std::string("Tarvic-") + code);
        EXPECT_EQ(chip.size(), 140u);
        EXPECT_EQ(std::count_if(chip.begin(), chip.end(),
                                [](const std::string& name) {
                                    return name.find("jeita") != std::string::npos;
                                }),
                  0);
    }
}

}  // namespace
}  // namespace tarvic::maps
