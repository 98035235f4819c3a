/*
 * Drives chip_model directly with a manual_clock that the test advances, so each charge phase,
 * timer and alert can be checked at an exact simulated time. chip_fixture builds the chip for one
 * edition on its own clock; reg requires the read register to exist, and run moves the clock on so
 * the chip updates. The tests cover which codes each edition holds and which writes it keeps,
 * reset values, charger states over time, alert flags with the SMBALERT line and the alert
 * response, and how the JEITA region and the DACs follow the thermistor and the settings.
 */
#include "sim/chip_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <utility>
#include <vector>

namespace tarvic::sim {
namespace {

using namespace std::chrono_literals;

// One-hot charger states and charge status values of the chip.
constexpr std::uint16_t battery_detection = 2048, absorb_charge = 512, cc_cv_charge = 64,
                        timer_term = 16, equalize_charge = 1024, charger_suspended = 256,
                        max_charge_time_fault = 4;
constexpr std::uint16_t constant_voltage = 1, constant_current = 2;

struct chip_fixture {
    explicit chip_fixture(const char* edition) : chip(find_edition(edition), clock) {}
    // value() throws std::bad_optional_access for a code the edition lacks, so a wrong code fails
    // the test instead of reading as 0.
    std::uint16_t reg(std::uint8_t code) { return chip.read_word(code).value(); }
    // Two's complement view of the word: 0xFFFF reads as -1, which the negative battery current in
    // CvTimerEndsTheCycle needs.
    std::int16_t signed_reg(std::uint8_t code) { return static_cast<std::int16_t>(reg(code)); }
    void run(std::chrono::seconds s) { clock.advance(s); }
    // Declared before chip, so it is constructed before chip's constructor receives it.
    manual_clock clock;
    chip_model chip;
};

TEST(ChipModel, EachFamilyHoldsItsOwnRegisters) {
    struct row {
        const char* edition;
        std::uint8_t code;
        bool present;
    };
    for (auto [edition, code, present] : {
             row{"KP0", 0x1F, true},
             row{"KP0", 0x2A, false},
             row{"KP0", 0x2E, false},
             row{"KP0", 0x12, false},
             row{"WQ0", 0x2E, true},
             row{"WQ0", 0x2C, false},
             row{"WQ0", 0x32, true},
             row{"YR0", 0x1F, false},
             row{"YR0", 0x2C, true},
             row{"YR0", 0x33, true},
             row{"YR0", 0x42, false},
             row{"YR0", 0x4C, false},
         }) {
        chip_fixture f(edition);
        EXPECT_EQ(f.chip.read_word(code).has_value(), present) << edition << " " << int(code);
        // write_word's bool tells whether the code exists, matching read_word's presence.
        EXPECT_EQ(f.chip.write_word(code, 1), present) << edition << " " << int(code);
    }
}

// The LiFePO4 and lead-acid chips hold a register at every code from 0x01 to 0x4B but these, and
// none beyond; the host writes the settings up to 0x2E and only reads the rest, but for the alert
// flags at 0x36 to 0x38, which a written 0 clears.
TEST(ChipModel, LifePo4AndLeadAcidRegisterCodesAndAccess) {
    const std::set<int> lifepo4_gaps = {0x12, 0x13, 0x17, 0x18, 0x2C, 0x2D, 0x2F, 0x33, 0x49};
    std::set<int> lead_acid_gaps = {0x12, 0x13, 0x17, 0x18, 0x2E, 0x2F, 0x30, 0x31, 0x42, 0x49};
    for (int code = 0x1D; code <= 0x28; ++code) {
        lead_acid_gaps.insert(code);
    }
    for (const auto& [edition, gaps] :
         std::vector<std::pair<const char*, std::set<int>>>{{"WQ1", lifepo4_gaps},
                                                            {"WQ2X", lifepo4_gaps},
                                                            {"YR0", lead_acid_gaps},
                                                            {"YR1X", lead_acid_gaps}}) {
        chip_fixture f(edition);
        for (int code = 0; code <= 0xFF; ++code) {
            const auto c = static_cast<std::uint8_t>(code);
            const bool present = code >= 0x01 && code <= 0x4B && !gaps.contains(code);
            ASSERT_EQ(f.chip.read_word(c).has_value(), present) << edition << " " << code;
            // Flags at 0x36 to 0x38 are skipped because writing them clears bits instead of
            // storing the word.
            if (!present || (code >= 0x36 && code <= 0x38)) {
                continue;
            }
            // XOR with 0x5A5A makes the written word always differ from the current one, so
            // equality afterwards can only come from the write being kept.
            const auto written = static_cast<std::uint16_t>(f.reg(c) ^ 0x5A5A);
            // A write to a read-only code is still accepted; it just leaves the word as it was.
            EXPECT_TRUE(f.chip.write_word(c, written));
            EXPECT_EQ(f.reg(c) == written, code <= 0x2E) << edition << " " << code;
        }
    }
}

TEST(ChipModel, ChemistryAndCellCountMatchTheEdition) {
    struct row {
        const char* edition;
        std::uint16_t chem_cells;
    };
    for (auto [edition, word] :
         {row{"KP0", 0x0002}, row{"KP1X", 0x0302}, row{"KP3", 0x0102}, row{"WQ0", 0x0404},
          row{"WQ2", 0x0504}, row{"YR0", 0x0904}, row{"YR1X", 0x0804}}) {
        EXPECT_EQ(chip_fixture(edition).reg(0x43), word) << edition;
    }
}

// Packed rows spell out their fields: (7 << 10) | (15 << 5) | 15 is 7663, and (3 << 5) | 7 is 103.
TEST(ChipModel, ResetValues) {
    struct row {
        const char* edition;
        std::uint8_t code;
        std::uint16_t value;
    };
    for (auto [edition, code, value] : {
             row{"KP0", 0x1F, 16117},
             row{"KP0", 0x24, 4970},
             row{"KP0", 0x10, 17897},
             row{"KP0", 0x11, 18130},
             row{"KP0", 0x1D, 14400},
             row{"KP0", 0x1B, 31},
             row{"KP1", 0x26, (7 << 10) | (15 << 5) | 15},
             row{"KP1", 0x25, (3 << 5) | 7},
             row{"WQ1", 0x2E, 17424},
             row{"WQ1", 0x1D, 3600},
             row{"WQ1", 0x1E, 0},
             row{"WQ2", 0x2A, 16},
             row{"WQ2", 0x2B, 900},
             row{"YR0", 0x1B, 21},
             row{"YR0", 0x2A, 21},
             row{"YR0", 0x2B, 5400},
             row{"YR0", 0x2C, 42},
             row{"KP0", 0x1C, 2184},
             row{"KP0", 0x29, 1},
             row{"WQ0", 0x1F, 16117},
             row{"WQ0", 0x20, 14113},
             row{"WQ0", 0x21, 7970},
             row{"WQ0", 0x22, 7112},
             row{"WQ0", 0x23, 6325},
             row{"WQ0", 0x24, 4970},
             row{"WQ0", 0x25, (3 << 5) | 7},
             row{"WQ0", 0x26, (7 << 10) | (15 << 5) | 15},
             row{"WQ0", 0x27, (15 << 5) | 15},
             row{"WQ0", 0x28, (31 << 10) | (31 << 5) | 15},
             row{"WQ0", 0x29, 1},
             row{"WQ0", 0x2A, 0},
             row{"WQ0", 0x10, 17897},
             row{"WQ0", 0x11, 18130},
             row{"YR0", 0x10, 17897},
             row{"YR0", 0x11, 18130},
         }) {
        EXPECT_EQ(chip_fixture(edition).reg(code), value) << edition << " " << int(code);
    }
}

TEST(ChipModel, SettingsAreKeptAsWrittenAndReadOnlyWritesIgnored) {
    chip_fixture f("KP0");
    EXPECT_TRUE(f.chip.write_word(0x1F, 0xFFFF));
    EXPECT_EQ(f.reg(0x1F), 0xFFFF);
    // 0x3A is telemetry: the write is accepted, but the word stays at the measured value.
    auto vbat = f.reg(0x3A);
    EXPECT_TRUE(f.chip.write_word(0x3A, vbat ^ 0x1234));
    EXPECT_EQ(f.reg(0x3A), vbat);
    // 0x43 is fixed by the edition, so writing 0 to it changes nothing.
    EXPECT_TRUE(f.chip.write_word(0x43, 0));
    EXPECT_EQ(f.reg(0x43), 0x0002);
}

TEST(ChipModel, ChargeCycleMovesTelemetryPlausibly) {
    chip_fixture f("KP0");
    // A fresh chip starts in battery detection; 5 s later it is charging at constant current.
    EXPECT_EQ(f.reg(0x34), battery_detection);
    f.run(5s);
    EXPECT_EQ(f.reg(0x34), cc_cv_charge);
    EXPECT_EQ(f.reg(0x35), constant_current);
    EXPECT_NEAR(f.signed_reg(0x3D) / 6821.6, 3.2, 0.01);        // ibat at the 3.2 A setting
    EXPECT_NEAR(f.signed_reg(0x3B) * 30.0 / 18191, 12.0, 0.5);  // vin
    double die = f.signed_reg(0x3F) / 46.557 - 264.4;
    EXPECT_GT(die, 20);
    EXPECT_LT(die, 80);
    EXPECT_EQ(f.reg(0x39) & 0x107, 0x107);  // charging, vin above vbat and lockouts
    auto vbat_before = f.signed_reg(0x3A);
    f.run(60s);
    EXPECT_GT(f.signed_reg(0x3A), vbat_before);
    // After 600 s more, the charge has reached its voltage and moved to constant voltage.
    f.run(600s);
    EXPECT_EQ(f.reg(0x35), constant_voltage);
    EXPECT_NEAR(f.signed_reg(0x3A) * 3.5 / 18191, 4.2, 0.01);  // held at the charge voltage
    EXPECT_GT(f.reg(0x31), 0);                                 // tcvtimer counts in the CV phase
}

TEST(ChipModel, CvTimerEndsTheCycle) {
    chip_fixture f("KP0");
    f.chip.write_word(0x1D, 30);  // max_cv_time 30 s
    // By 1200 s the 30 s CV limit has run out, so the cycle has ended on the timer and tcvtimer
    // holds at 30 instead of counting on.
    f.run(1200s);
    EXPECT_EQ(f.reg(0x34), timer_term);
    EXPECT_EQ(f.reg(0x35), 0);
    EXPECT_EQ(f.reg(0x31), 30);
    EXPECT_LT(f.signed_reg(0x3D), 0);  // the load now drains the battery
}

// The absorb phase holds a constant voltage too, but the CV timer starts only with the
// constant-voltage phase of the CC/CV charge that follows it.
TEST(ChipModel, CvTimerCountsOnlyTheConstantVoltagePhaseOfTheCcCvCharge) {
    chip_fixture f("WQ2");
    f.chip.write_word(0x2B, 600);  // max_absorb_time 10 minutes
    // 590 s stays under the 600 s absorb limit, so the chip is still in absorb and the CV timer
    // has not started.
    f.run(590s);
    ASSERT_EQ(f.reg(0x34), absorb_charge);
    ASSERT_EQ(f.reg(0x35), constant_voltage);
    EXPECT_EQ(f.reg(0x31), 0);  // tcvtimer
    // Absorb cannot end before 600 s, so by 630 s at most 30 s of CV have passed.
    f.run(40s);
    ASSERT_EQ(f.reg(0x34), cc_cv_charge);
    ASSERT_EQ(f.reg(0x35), constant_voltage);
    EXPECT_GT(f.reg(0x31), 0);
    EXPECT_LE(f.reg(0x31), 30);
}

TEST(ChipModel, ChargeTimerCountsThroughTheAbsorbPhaseAndEndsTheCycle) {
    chip_fixture f("WQ2");
    // The limit is in minutes: at 65 s the timer reads 1 and the cycle goes on; at 125 s it
    // reaches 2 and the chip stops with the timer fault, even while in absorb.
    f.chip.write_word(0x1E, 2);  // max_charge_time 2 minutes
    f.run(5s);
    EXPECT_EQ(f.reg(0x34), absorb_charge);
    f.run(60s);
    EXPECT_EQ(f.reg(0x34), absorb_charge);
    EXPECT_EQ(f.reg(0x30), 1);  // tchargetimer, in minutes
    f.run(60s);
    EXPECT_EQ(f.reg(0x34), max_charge_time_fault);
    EXPECT_EQ(f.reg(0x35), 0);
    EXPECT_EQ(f.reg(0x30), 2);
}

TEST(ChipModel, SuspendStopsCharging) {
    chip_fixture f("WQ0");
    f.run(10s);
    // Bit 5 of register 0x14 asks for suspend; the next second of run applies it.
    f.chip.write_word(0x14, 1U << 5);
    f.run(1s);
    EXPECT_EQ(f.reg(0x34), charger_suspended);
    EXPECT_EQ(f.reg(0x39) & 0x100, 0);
}

TEST(ChipModel, LeadAcidRunsAbsorbThenEqualizeThenFloats) {
    chip_fixture f("YR0");
    f.chip.write_word(0x2B, 20);  // max_absorb_time
    f.chip.write_word(0x2D, 10);  // max_equalize_time
    f.chip.write_word(0x14, 1);   // equalize_req
    // By 15 s, 0x32 has counted at least 9; by 30 s the 20 s absorb limit has passed and equalize
    // runs; by 45 s the 10 s equalize limit has passed, 0x33 reads 10 and CC/CV resumes.
    f.run(5s);
    EXPECT_EQ(f.reg(0x34), absorb_charge);
    f.run(10s);
    EXPECT_GE(f.reg(0x32), 9);
    f.run(15s);
    EXPECT_EQ(f.reg(0x34), equalize_charge);
    f.run(15s);
    EXPECT_EQ(f.reg(0x34), cc_cv_charge);
    EXPECT_EQ(f.reg(0x33), 10);
    EXPECT_EQ(f.reg(0x14) & 1, 0);  // the request clears itself
}

TEST(ChipModel, AbsorbPhaseRunsOnlyWithAnAdder) {
    struct row {
        const char* edition;
        std::uint16_t adder;
        std::uint16_t state;
    };
    for (auto [edition, adder, state] :
         {row{"WQ2", 16, absorb_charge}, row{"WQ2", 0, cc_cv_charge}, row{"YR0", 21, absorb_charge},
          row{"YR0", 0, cc_cv_charge}, row{"KP0", 0, cc_cv_charge}}) {
        chip_fixture f(edition);
        f.chip.write_word(0x2A, adder);  // no register on Li-ion: NACKed
        f.run(5s);
        // A nonzero adder sends WQ2 and YR0 into absorb; 0 skips straight to CC/CV.
        EXPECT_EQ(f.reg(0x34), state) << edition << " " << adder;
    }
}

TEST(ChipModel, LimitAlertLatchesUntilClearedAndDrivesTheLine) {
    chip_fixture f("KP0");
    EXPECT_FALSE(f.chip.smbalert_active());
    // A limit of 0 lets any input voltage trip the high alert as soon as it is enabled, with no
    // clock step.
    f.chip.write_word(0x04, 0);        // vin_hi_alert_limit 0 V
    f.chip.write_word(0x0D, 1U << 8);  // en_vin_hi_alert
    EXPECT_EQ(f.reg(0x36), 1U << 8);
    EXPECT_TRUE(f.chip.smbalert_active());

    f.chip.write_word(0x04, 0x7FFF);  // the condition passes, the flag stays
    f.run(1s);
    EXPECT_EQ(f.reg(0x36), 1U << 8);
    // 0xFEFF has a 0 only at bit 8, the raised flag, so that is the bit cleared.
    f.chip.write_word(0x36, 0xFEFF);  // a 0 written to the flag clears it
    EXPECT_EQ(f.reg(0x36), 0);
    EXPECT_FALSE(f.chip.smbalert_active());
}

TEST(ChipModel, DisablingAnAlertClearsItsFlag) {
    chip_fixture f("KP0");
    f.chip.write_word(0x04, 0);
    f.chip.write_word(0x0D, 1U << 8);
    // Clearing the enable bit clears its latched flag at once.
    f.chip.write_word(0x0D, 0);
    EXPECT_EQ(f.reg(0x36), 0);
    f.chip.write_word(0x0D, 1U << 8);  // armed again while vin is above the limit
    EXPECT_EQ(f.reg(0x36), 1U << 8);
}

TEST(ChipModel, ChargerStateAlertAndAlertResponse) {
    chip_fixture f("KP0");
    EXPECT_FALSE(f.chip.alert_response());
    f.chip.write_word(0x0E, cc_cv_charge);  // en_cc_cv_charge_alert
    f.chip.write_word(0x0F, constant_current);
    EXPECT_EQ(f.reg(0x37), 0);
    f.run(3s);
    EXPECT_EQ(f.reg(0x37), cc_cv_charge);
    EXPECT_EQ(f.reg(0x38), constant_current);
    // The first alert response returns the chip's address and releases SMBALERT; a second one
    // finds nothing to report.
    EXPECT_EQ(f.chip.alert_response(), chip_model::address);
    EXPECT_FALSE(f.chip.smbalert_active());
    EXPECT_FALSE(f.chip.alert_response());
    EXPECT_EQ(f.reg(0x37), cc_cv_charge);  // the flags stay set
}

TEST(ChipModel, BsrMeasurementRunsOnRequestAndRaisesItsEvent) {
    chip_fixture f("KP0");
    f.chip.write_word(0x0D, 1U << 14);  // en_bsr_done_alert
    f.run(5s);
    f.chip.write_word(0x14, 1U << 4);  // run_bsr
    f.run(1s);
    EXPECT_EQ(f.reg(0x14) & (1U << 4), 0);
    EXPECT_NEAR(f.reg(0x41) * 0.01 * 37.5 * 3.5 / 65536, 0.06, 0.001);
    EXPECT_EQ(f.reg(0x36), 1U << 14);
}

TEST(ChipModel, DacsFollowLowerSettingsAndJeitaLowersThem) {
    struct row {
        std::uint16_t en_jeita;
        std::uint16_t vcharge, icharge;                  // settings written
        std::uint16_t vcharge_jeita_3, icharge_jeita_3;  // region 3 (about 25 C)
        std::uint16_t vcharge_dac, icharge_dac;
    };
    // With JEITA on, a DAC takes the lower of the setting and the region-3 value (15 against 31
    // gives 15, 31 against 7 gives 7); with JEITA off, it takes the setting alone.
    for (auto c : {row{1, 15, 9, 31, 31, 15, 9}, row{1, 31, 31, 7, 4, 7, 4},
                   row{0, 31, 31, 7, 4, 31, 31}, row{1, 31, 31, 31, 31, 31, 31}}) {
        chip_fixture f("KP0");
        f.chip.write_word(0x29, c.en_jeita);
        f.chip.write_word(0x1B, c.vcharge);
        f.chip.write_word(0x1A, c.icharge);
        // The region-3 values sit at bit 5 of these registers.
        f.chip.write_word(0x26, static_cast<std::uint16_t>(c.vcharge_jeita_3 << 5));
        f.chip.write_word(0x28, static_cast<std::uint16_t>(c.icharge_jeita_3 << 5));
        f.run(5s);
        EXPECT_EQ(f.reg(0x42), 3);
        EXPECT_EQ(f.reg(0x45), c.vcharge_dac) << c.vcharge << " " << c.vcharge_jeita_3;
        EXPECT_EQ(f.reg(0x44), c.icharge_dac) << c.icharge << " " << c.icharge_jeita_3;
    }
}

TEST(ChipModel, AnOpenThermistorReadsItsCodeAndStopsTheCharger) {
    chip_fixture f("WQ2X");
    f.run(5s);
    ASSERT_EQ(f.reg(0x34), absorb_charge);
    f.chip.set_thermistor_open(true);
    // The open thermistor shows up at once, without a clock step.
    EXPECT_EQ(f.reg(0x40), 21684);  // thermistor_voltage: open_thermistor
    EXPECT_EQ(f.reg(0x34), 2);      // bat_missing_fault
    EXPECT_EQ(f.reg(0x35), 0);
    f.chip.set_thermistor_open(false);
    // After it is closed, one second of run brings the reading down and returns the charger to
    // absorb.
    f.run(1s);
    EXPECT_LT(f.reg(0x40), 21684);
    EXPECT_EQ(f.reg(0x34), absorb_charge);
}

TEST(ChipModel, JeitaRegionFollowsTheThermistor) {
    chip_fixture f("KP0");
    EXPECT_EQ(f.reg(0x42), 3);  // about 25 C lies between T2 (10 C) and T3 (40 C)
    for (std::uint8_t t = 0x1F; t <= 0x24; ++t)
        f.chip.write_word(t, 0x7FFF);  // every threshold colder than the battery
    f.run(1s);
    // With the battery past all six thresholds, it lands in region 7, where the charger pauses.
    EXPECT_EQ(f.reg(0x42), 7);
    EXPECT_EQ(f.reg(0x34), 32);  // ntc_pause
}

}  // namespace
}  // namespace tarvic::sim
