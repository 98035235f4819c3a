// A chip object of a Li-ion edition: the names it knows, the Li-ion widths, presets and formats
// of its charge-voltage and timer fields, and what its writes send to the chip.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/console.h"
#include "engine/engine_errors.h"
#include "engine/map_module.h"
#include "engine/tarvic.h"
#include "maps/variants.h"

namespace tarvic::maps {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A register file that records the chip traffic.
struct fake_chip {
    // Register words keyed by command code. A code never written reads as 0, because operator[]
    // inserts it.
    std::map<int, std::int64_t> words;
    // Command codes in the order they were read.
    std::vector<int> reads;
    std::vector<std::pair<int, std::int64_t>> writes;

    // The first argument is ignored, and each read is logged before the stored word is returned.
    Tarvic::read_function_t reader() {
        return [this](int, int code) -> value {
            reads.push_back(code);
            return words[code];
        };
    }
    // Logs each write and stores the word, so a later read of the same code returns what was
    // written.
    Tarvic::write_function_t writer() {
        return [this](int, int code, std::uint16_t word) {
            writes.emplace_back(code, word);
            words[code] = word;
        };
    }
};

// Collects what the engine prints while it lives.
class printed_lines {
  public:
    // The listener is added at construction and removed at destruction, so only lines printed
    // while this object lives are caught. lines_ is declared before id_, so it exists before the
    // listener is added.
    printed_lines()
        : id_(console::add_listener([this](const std::string& line) { lines_.push_back(line); })) {}
    ~printed_lines() { console::remove_listener(id_); }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    int id_;
};

class LiionChip : public ::testing::Test {
  protected:
    fake_chip bus;
    // chip is declared after bus, so the reader and writer it takes are bound to a bus that
    // already exists. It runs the KP2 edition.
    Tarvic chip{variants::module_for_edition("KP2"), bus.reader(), bus.writer()};
};

TEST_F(LiionChip, KnowsNoneOfTheAbsentNames) {
    // 164 is the entry count of a Li-ion edition.
    EXPECT_EQ(chip.size(), 164u);
    for (const std::string name : {"tabsorbtimer", "v_recharge_lifepo4", "VABSORB_DELTA_REG"}) {
        EXPECT_FALSE(chip.module().has_entry(name)) << name;
        EXPECT_THROW(chip.get(name), error) << name;
    }
    try {
        chip.set("equalize_req", 0);
        FAIL() << "equalize_req was written";
    } catch (const Tarvic_APIException& e) {
        EXPECT_STREQ(e.what(), "Attempted write to non-existent field: equalize_req.");
    }
    EXPECT_THROW(chip.read_bitfield_list({"mppt_en", "max_absorb_time"}), error);
    // Unknown names fail before any chip traffic. The list read touches no register at all, not
    // even for mppt_en, which does exist.
    EXPECT_TRUE(bus.reads.empty());
    EXPECT_TRUE(bus.writes.empty());
}

TEST_F(LiionChip, ReadsTheChargeVoltagesAsFiveBitLiionSettings) {
    // vcharge_setting reads the low five bits of 0x1B, so 0x3F gives 31, shown by its preset name,
    // while the whole register shows 63.
    bus.words[0x1B] = 0x003F;
    bus.words[0x45] = 0x0020;
    EXPECT_EQ(chip.get("vcharge_setting"), value("vcharge_lion_default"));
    EXPECT_EQ(chip.get("VCHARGE_SETTING_REG"), value(63));
    // 0x20 has its low five bits clear, so vcharge_dac converts 0 to 3.8125 V.
    EXPECT_EQ(chip.get("vcharge_dac"), value(3.8125));
    EXPECT_EQ(chip.get("VCHARGE_DAC_REG"), value(32));
    bus.words[0x1B] = 20;
    // A raw 20 converts to 3.8125 + 20 × 0.0125 = 4.0625 V.
    EXPECT_NEAR(chip.get("vcharge_setting").real(), 4.0625, 1e-12);
}

TEST_F(LiionChip, ClampsAChargeVoltageAboveTheFiveBitRange) {
    bus.words[0x1B] = 0xFFE0;
    printed_lines printed;
    // 4.5 V converts to (4.5 − 3.8125) / 0.0125 = 55. That is past the 5-bit top of 31, so it is
    // clamped to 31 with a warning. Merged into 0xFFE0, it writes 0xFFFF and keeps the upper bits.
    chip.set("vcharge_setting", 4.5);
    EXPECT_THAT(printed.lines(),
                ElementsAre("WARNING: unformatted data 55 clamped to fit bitfield"));
    EXPECT_THAT(bus.writes, ElementsAre(std::pair<int, std::int64_t>{0x1B, 0xFFFF}));
}

TEST_F(LiionChip, RefusesARawChargeVoltageWiderThanFiveBits) {
    bus.words[0x1B] = 0;
    try {
        chip.unformatted_bf_write("vcharge_setting", 32);
        FAIL() << "32 was written";
    } catch (const Tarvic_APIException& e) {
        EXPECT_STREQ(e.what(), "Data:0x20 does not fit in field of size:5.");
    }
    // The register is read before the width check fails, and nothing is written.
    EXPECT_THAT(bus.reads, ElementsAre(0x1B));
    EXPECT_TRUE(bus.writes.empty());
}

TEST_F(LiionChip, ChargeVoltagesConvertOnlyWithTheLiionFormat) {
    EXPECT_THAT(chip.get_formats("vcharge_setting"), ElementsAre("vcharge_liion"));
    EXPECT_THAT(chip.get_formats("vcharge_dac"), ElementsAre("vcharge_liion"));
    for (const std::string format : {"vcharge_sla", "vcharge_life"}) {
        try {
            chip.set_active_format("vcharge_dac", format);
            FAIL() << format << " was allowed";
        } catch (const Tarvic_APIException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Format " + format + " not allowed for field vcharge_dac");
        }
    }
    // The SLA format is not in the module at all, and the refused calls leave the active format
    // unchanged.
    EXPECT_EQ(chip.module().formatters()->count("vcharge_sla"), 0u);
    EXPECT_EQ(chip.get_active_format("vcharge_dac"), "vcharge_liion");
}

TEST_F(LiionChip, ReadsTheLiionPresetNames) {
    struct row {
        std::string field;
        int code;
        std::int64_t raw;
        value shown;
    };
    const std::vector<row> rows = {
        {"max_cv_time", 0x1D, 3600, "1hour"},
        {"max_cv_time", 0x1D, 14400, "4hours_default"},
        {"max_cv_time", 0x1D, 0, 0},
        {"charger_state", 0x34, 64, "cc_cv_charge"},
        {"charger_state", 0x34, 128, "precharge"},
        {"charger_state", 0x34, 512, 512},
        {"charger_state", 0x34, 1024, 1024},
        {"chem", 0x43, 0x0200, "Tarvic_KP2"},
        {"chem", 0x43, 0x0100, "Tarvic_KP3"},
        {"chem", 0x43, 0x0400, "Tarvic_WQ0"},
    };
    // A raw value with no preset in the Li-ion lists is shown as a number: 0 for max_cv_time, and
    // 512 and 1024 for charger_state.
    for (const auto& expected : rows) {
        bus.words[expected.code] = expected.raw;
        EXPECT_EQ(chip.get(expected.field), expected.shown)
            << expected.field << " " << expected.raw;
    }
}

TEST_F(LiionChip, WritesTheLiionTimerPresetsByName) {
    chip.set("max_cv_time", "4hours_default");
    EXPECT_THAT(bus.writes, ElementsAre(std::pair<int, std::int64_t>{0x1D, 14400}));
    // Names from other preset lists are refused and write nothing, so only the first write is
    // logged.
    EXPECT_THROW(chip.set("max_cv_time", "cvtimer_disabled"), error);
    EXPECT_THROW(chip.set("max_cv_time", "1hour_lifepo4_default"), error);
    EXPECT_EQ(bus.writes.size(), 1u);
}

TEST_F(LiionChip, KeepsTheBitsOfAbsentFieldsOnNarrowWrites) {
    bus.words[0x14] = 0x0001;  // bit 0 was equalize_req in the base map
    // A narrow write reads 0x14 first and then sets its own bit 1, keeping bit 0, which gives
    // 0x0003.
    chip.set("mppt_en", "True");
    // A whole-register write sends the word as given without reading, which is why 0x14 appears
    // only once in the reads.
    chip.set("CONFIG_BITS_REG", 0x0000);
    EXPECT_THAT(bus.writes, ElementsAre(std::pair<int, std::int64_t>{0x14, 0x0003},
                                        std::pair<int, std::int64_t>{0x14, 0x0000}));
    EXPECT_THAT(bus.reads, ElementsAre(0x14));
}

}  // namespace
}  // namespace tarvic::maps
