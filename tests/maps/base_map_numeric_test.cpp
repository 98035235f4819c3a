// The base map through the chip engine: every worked example of the register, preset and format
// tables, read and written over a small register file.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "engine/engine_errors.h"
#include "engine/tarvic.h"
#include "maps/families.h"

namespace tarvic::maps {
namespace {

// A chip register file that records the bus traffic.
struct register_file {
    // Drives the base map through the Tarvic engine, with a fake register file standing in for the
    // chip. Each fixture instance owns a fresh map_module and register_file. The engine's read
    // callback records the command code and returns the stored word, and the write callback
    // records the pair and stores the word. read() puts a whole word at an entry's command code
    // and then calls chip.get, so a field reading sees its bits taken from that word. written_raw
    // runs only _unformat and causes no bus traffic.
    std::map<int, std::uint16_t> words;
    // Command codes in the order the engine read them.
    std::vector<int> reads;
    // Each write as (command code, word), in order.
    std::vector<std::pair<int, std::uint16_t>> writes;
};

// A fresh module per test, so constants changed in one test stay there.
class BaseMapChip : public ::testing::Test {
  protected:
    std::shared_ptr<map_module> module = std::make_shared<map_module>(base_map());
    std::shared_ptr<register_file> regs = std::make_shared<register_file>();
    // The members are built in the order they are declared, so module and regs exist before chip
    // uses them. Each lambda holds its own copy of the shared_ptr to the register file.
    Tarvic chip{module,
                [r = regs](int, int code) -> value {
                    r->reads.push_back(code);
                    // operator[] inserts 0 for a code never set, so reading an unset register
                    // returns 0.
                    return static_cast<std::int64_t>(r->words[code]);
                },
                [r = regs](int, int code, std::uint16_t word) {
                    r->writes.emplace_back(code, word);
                    r->words[code] = word;
                }};

    value read(const std::string& name, std::uint16_t word) {
        // The word goes to the entry's command code unshifted, so callers pass the whole 16-bit
        // word. For example, telemetry_speed at bit 3 needs 1 << 3.
        regs->words[module->entry(name)->command_code] = word;
        return chip.get(name);
    }
    double read_real(const std::string& name, std::uint16_t word) {
        const value v = read(name, word);
        EXPECT_TRUE(v.is_real()) << name << " " << to_text(v);
        // Returning NaN after the failed check lets EXPECT_NEAR fail as well, instead of calling
        // real() on a non-real value.
        return v.is_real() ? v.real() : NAN;
    }
    std::int64_t written_raw(const std::string& name, const value& given) {
        // Returns the raw integer that _unformat produces for the given value.
        return chip._unformat(name, given).whole();
    }
};

TEST_F(BaseMapChip, FormatsAtDefaultConstants) {
    struct example {
        const char* field;
        std::uint16_t raw;
        double expected;
    };
    // iinlim maps raw 0 to VREF/64/AVCLPROG/RSNSI = 1.2/64/37.5/0.01 = 0.05 A and rises 0.05 per
    // step, so raw n gives 0.05(n+1): 31 gives 1.6 and 63 gives 3.2. vcharge_dac reads through
    // vcharge_sla, its first allowed format, so 63 gives 6 + 63/35 = 7.8. Signed formats read
    // 0xFFFF as -1.
    const example examples[] = {
        {"iin_limit_target", 0, 0.05},
        {"iin_limit_target", 1, 0.1},
        {"iin_limit_target", 31, 1.6},
        {"iin_limit_target", 63, 3.2},
        {"charge_current_setting", 31, 3.2},
        {"vcharge_jeita_2", 31, 4.2},
        {"vcharge_setting", 20, 3.8125 + 20 * 0.0125},
        {"vcharge_dac", 0, 6.0},
        {"vcharge_dac", 63, 7.8},
        {"input_undervoltage_setting", 255, 36.0},
        {"vbat", 256, 256 * 3.5 / 18191.0},
        {"vbat", 0xFFFF, -3.5 / 18191.0},
        {"die_temp", 0, -264.4},
        {"die_temp", 1, -264.4 + 1 / 46.557},
        {"die_temp", 0xFFFF, -264.4 - 1 / 46.557},
        {"bsr", 1, 0.01 * 37.5 * 3.5 / 65536},
        {"ibat", 0xFFFF, -1 / 0.01 / 37.5 / 18191.0},
    };
    for (const example& e : examples) {
        EXPECT_NEAR(read_real(e.field, e.raw), e.expected, 1e-12) << e.field << " " << e.raw;
    }
    // The same readings are checked again in rounded volts.
    EXPECT_NEAR(read_real("vbat", 0xFFFF), -0.000192, 5e-7);
    EXPECT_NEAR(read_real("vbat", 256), 0.0493, 5e-5);
}

TEST_F(BaseMapChip, OtherChemistryFormatsOfTheChargeVoltage) {
    regs->words[0x1B] = 31;
    // vcharge_life gives 3.4125 + 31 × 0.0125 = 3.8. The raw value is passed to _format directly.
    EXPECT_NEAR(chip._format("vcharge_setting", 31, std::string("vcharge_life"), false).real(), 3.8,
                1e-12);
    // vcharge_sla gives 6 + 63/35 = 7.8.
    EXPECT_NEAR(chip._format("vcharge_setting", 63, std::string("vcharge_sla"), false).real(), 7.8,
                1e-12);
    // vabsorb_life_delta gives 16 × 0.0125 = 0.2.
    EXPECT_NEAR(chip._format("vabsorb_delta", 16, std::string("vabsorb_life_delta"), false).real(),
                0.2, 1e-12);
}

TEST_F(BaseMapChip, SenseResistorRescalesItsFormats) {
    // Halving RSNSI from 0.01 to 0.005 doubles every iinlim point, so raw n reads 0.1(n+1).
    chip.set_constant("RSNSI", 0.005);
    EXPECT_NEAR(read_real("iin_limit_target", 0), 0.1, 1e-12);
    EXPECT_NEAR(read_real("iin_limit_target", 1), 0.2, 1e-12);
    EXPECT_NEAR(read_real("iin_limit_target", 31), 3.2, 1e-12);
    EXPECT_NEAR(read_real("iin_limit_target", 63), 6.4, 1e-12);
    // The icharge format divides by RSNSB, not RSNSI, so this reading is unchanged.
    EXPECT_NEAR(read_real("charge_current_setting", 31), 3.2, 1e-12) << "RSNSB unchanged";
}

TEST_F(BaseMapChip, UnformatRoundsAndClamps) {
    // 0.0 A sits one step below raw 0 (0.05 A), which gives -1, and is clamped to 0.
    EXPECT_EQ(written_raw("iin_limit_target", 0.0), 0);   // -1 clamped
    // 4.0 / 0.05 - 1 = 79, which is clamped to the 6-bit maximum of 63.
    EXPECT_EQ(written_raw("iin_limit_target", 4.0), 63);  // 79 clamped
    // icharge steps by 0.1 A from 0.1 at raw 0. So 1.55 A falls halfway between raws 14 and 15 and
    // gives 15, while 1.5 A gives exactly 14.
    EXPECT_EQ(written_raw("charge_current_setting", 1.55), 15);
    EXPECT_EQ(written_raw("charge_current_setting", 1.5), 14);
    // -20 V divided by 3.5/18191 V per step is about -103948. That is clamped to -32768, which
    // appears as the 16-bit word 32768.
    EXPECT_EQ(written_raw("vbat_lo_alert_limit", -20.0), 32768);
    // 3.8125 + 31 × 0.0125 = 4.2, so the value lands exactly on raw 31.
    EXPECT_EQ(written_raw("vcharge_setting", 4.2), 31);
}

TEST_F(BaseMapChip, PresetsOnRead) {
    struct example {
        const char* field;
        std::uint16_t raw;
        value expected;
    };
    // A raw value that matches a preset reads as its name. One with no matching preset reads as a
    // plain integer, as with chem 7 or charger_state 0. The word 0x0304 gives chem 3 (Tarvic_KP1)
    // and cell_count 4, while the whole CHEM_CELLS_REG reads 772.
    const example examples[] = {
        {"en_jeita", 1, "True"},
        {"en_jeita", 0, "False"},
        {"telemetry_speed", 1 << 3, "tel_high_speed"},
        {"telemetry_speed", 0, "tel_low_speed"},
        {"vcharge_setting", 31, "vcharge_lion_default"},
        {"vcharge_setting", 21, "vcharge_sla_default"},
        {"chem", 0x0700, std::int64_t{7}},
        {"chem", 0x0304, "Tarvic_KP1"},
        {"cell_count", 0x0304, std::int64_t{4}},
        {"cell_count", 0, "Unknown"},
        {"CHEM_CELLS_REG", 0x0304, std::int64_t{772}},
        {"charge_status", 6, std::int64_t{6}},
        {"charge_status", 0, "charger_off"},
        {"charger_state", 0, std::int64_t{0}},
        {"charger_state", 64, "cc_cv_charge"},
        {"jeita_region", 0, std::int64_t{0}},
        {"jeita_region", 7, "R7"},
        {"thermistor_voltage", 21684, "open_thermistor"},
        {"c_over_x_threshold", 2184, "c_over_10"},
        {"bsr_charge_current", 2184, "icharge_over_10"},
        {"max_equalize_time", 1234, std::int64_t{1234}},
        {"arm_ship_mode", 0x534D, "arm"},
    };
    for (const example& e : examples) {
        EXPECT_EQ(read(e.field, e.raw), e.expected) << e.field << " " << e.raw;
    }
    // A preset matches only its exact value: one below open_thermistor, or one above c_over_10,
    // reads as a formatted real.
    EXPECT_TRUE(read("thermistor_voltage", 21683).is_real());
    EXPECT_TRUE(read("c_over_x_threshold", 2185).is_real());
    // With no format and false as the last argument, _format returns the integer 1 instead of the
    // name "True".
    EXPECT_EQ(chip._format("en_jeita", 1, std::nullopt, false), value(std::int64_t{1}));
}

TEST_F(BaseMapChip, PresetsAndNumbersOnWrite) {
    // A value given as a preset name, as numeric text or as a real all give the same raw value.
    EXPECT_EQ(written_raw("en_jeita", "True"), 1);
    EXPECT_EQ(written_raw("en_jeita", "1"), 1);
    EXPECT_EQ(written_raw("en_jeita", 1.0), 1);
    EXPECT_EQ(written_raw("vcharge_setting", "vcharge_lifepo4_default"), 31);
    EXPECT_EQ(written_raw("max_cv_time", "4hours_liion_default"), 14400);
    // A text that is neither a preset name nor a number makes set throw the engine's error type.
    EXPECT_THROW(chip.set("en_jeita", "maybe"), error);
}

TEST_F(BaseMapChip, NarrowFieldWriteKeepsTheOtherBits) {
    // Every other bit of the word is set, so any bit lost by the write would show in the word
    // written.
    regs->words[0x29] = 0xFFFE;
    chip.set("en_jeita", "True");
    EXPECT_EQ(regs->reads, std::vector<int>{0x29});
    ASSERT_EQ(regs->writes.size(), 1u);
    // The field write reads the word once, sets bit 0 and writes it back with the other 15 bits
    // intact.
    EXPECT_EQ(regs->writes[0], std::make_pair(0x29, std::uint16_t{0xFFFF}));
}

TEST_F(BaseMapChip, WholeWordWritesSkipTheRead) {
    // CONFIG_BITS_REG is a whole register, and arm_ship_mode fills its word alone. Both are
    // written directly, with no read beforehand.
    chip.set("CONFIG_BITS_REG", 0x1234);
    chip.set("arm_ship_mode", "arm");
    EXPECT_TRUE(regs->reads.empty());
    const std::vector<std::pair<int, std::uint16_t>> expected = {{0x14, 0x1234}, {0x19, 0x534D}};
    EXPECT_EQ(regs->writes, expected);
}

TEST_F(BaseMapChip, ReadOnlyEntriesRefuseAssignment) {
    struct refusal {
        const char* name;
        const char* message;
    };
    const refusal refusals[] = {
        {"vbat", "Write access not allowed to field vbat"},
        {"chem", "Write access not allowed to field chem"},
        {"LIMIT_ALERTS_REG", "Write access not allowed to register LIMIT_ALERTS_REG"},
    };
    for (const refusal& r : refusals) {
        try {
            // The value is never used: each set is refused because the entry is read-only.
            chip.set(r.name, "Tarvic_KP0");
            ADD_FAILURE() << r.name << " was written";
        } catch (const Tarvic_APIException& e) {
            // The message says "field" or "register" depending on the kind of entry.
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    // The refusals cause no bus traffic at all.
    EXPECT_TRUE(regs->reads.empty());
    EXPECT_TRUE(regs->writes.empty());
}

// The thermistor curve: at the raw value of a point the point's temperature; beyond the ends
// the end segments extend.
TEST_F(BaseMapChip, ThermistorCurve) {
    // The constants with their current values, used to rebuild the raw value of each curve point.
    const std::map<std::string, double> c = module->real_constants();
    // Computes the same expression as the NTC points: (R + RNTCSER) / (R + RNTCSER + RNTCBIAS) ×
    // ADCGAIN × VREF.
    auto raw_at = [&](double r) {
        return (r + c.at("RNTCSER")) / (r + c.at("RNTCSER") + c.at("RNTCBIAS")) * c.at("ADCGAIN") *
               c.at("VREF");
    };
    auto shown = [&](double raw) { return chip._format("jeita_t1", raw, std::nullopt).real(); };
    // At a point's exact raw value the curve returns that point's temperature, here R4 for 4 °C
    // and R33 for 33 °C.
    EXPECT_DOUBLE_EQ(shown(raw_at(23649.71)), 4.0);
    EXPECT_DOUBLE_EQ(shown(raw_at(7400.97)), 33.0);

    const double m40 = raw_at(214063.67), m34 = raw_at(152840.3);
    const double beyond_cold = m40 + 100;
    // A larger raw value means a colder reading, so a raw value past the -40 point extends the -40
    // to -34 segment at a slope of 6/(m34 - m40).
    EXPECT_NEAR(shown(beyond_cold), -40 + (beyond_cold - m40) * (6 / (m34 - m40)), 1e-9);
    const double p150 = raw_at(302.36), p142 = raw_at(356.45);
    const double beyond_hot = p150 - 50;
    // A raw value below the 150 point extends the 142 to 150 segment in the same way.
    EXPECT_NEAR(shown(beyond_hot), 150 + (beyond_hot - p150) * (-8 / (p142 - p150)), 1e-9);

    // These raw values are checked only to within 1 °C of 0 and 60.
    EXPECT_NEAR(read_real("jeita_t1", 16117), 0.0, 1.0);
    EXPECT_NEAR(read_real("jeita_t6", 4970), 60.0, 1.0);
}

}  // namespace
}  // namespace tarvic::maps
