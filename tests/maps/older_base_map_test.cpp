// The older base map: the base map but for its one-bit flags without "True"/"False" presets and
// a _format that passes reals on unchanged.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "chip_fixture.h"
#include "engine/engine_errors.h"
#include "maps/board_io_tarvic_base.h"
#include "maps/families.h"
#include "maps/help_text.h"

namespace tarvic::maps {
namespace {

// Entries are paired by index, so both maps must list them in the same order. The two map_data
// values also differ in format_whole_numbers_only, which is false for the base map and true for
// the older one.
TEST(OlderBaseMap, DiffersFromTheBaseMapOnlyInTheFlagPresets) {
    const map_data base = base_map();
    const map_data older = older_base_map();
    EXPECT_EQ(older.module_name, "board_io.Tarvic_BASE");
    EXPECT_EQ(older.chip_name, "Tarvic-BASE");
    EXPECT_FALSE(base.format_whole_numbers_only);
    EXPECT_TRUE(older.format_whole_numbers_only);
    ASSERT_EQ(older.entries.size(), base.entries.size());
    int flags = 0;
    for (std::size_t i = 0; i < base.entries.size(); ++i) {
        const map_entry& b = base.entries[i];
        const map_entry& o = older.entries[i];
        EXPECT_EQ(o.name, b.name);
        EXPECT_EQ(o.command_code, b.command_code) << b.name;
        EXPECT_EQ(o.size, b.size) << b.name;
        EXPECT_EQ(o.offset, b.offset) << b.name;
        EXPECT_EQ(o.writable, b.writable) << b.name;
        EXPECT_EQ(o.allowed_formats, b.allowed_formats) << b.name;
        EXPECT_EQ(o.active_format, b.active_format) << b.name;
        EXPECT_EQ(o.category, b.category) << b.name;
        EXPECT_EQ(o.help, b.help) << b.name;
        // An entry counts as a flag when its base presets equal true_false_presets. Such an entry
        // must be one bit wide and have no presets in the older map, while every other entry keeps
        // its presets.
        if (b.presets == true_false_presets()) {
            ++flags;
            EXPECT_EQ(b.size, 1) << b.name;
            EXPECT_TRUE(o.presets.empty()) << b.name;
        } else {
            EXPECT_EQ(o.presets, b.presets) << b.name;
        }
    }
    // Exactly 84 of the base map's entries are such flags.
    EXPECT_EQ(flags, 84);
    EXPECT_EQ(older.formats.size(), base.formats.size());
    EXPECT_EQ(older.constants.size(), base.constants.size());
}

TEST(OlderBaseMap, TheModuleLivesOnceForTheProcess) {
    EXPECT_EQ(older_base_module(), older_base_module());
    EXPECT_EQ(older_base_module()->module_name(), "board_io.Tarvic_BASE");
}

TEST(OlderBaseMap, FlagsReadAndWriteAsNumbersOnly) {
    map_chip older(older_base_map());
    map_chip base(base_map());
    // en_vbat_lo_alert sits at offset 11, so raw 0x0800 has it set. The older map reads the number
    // 1 where the base map reads its "True" preset.
    EXPECT_EQ(older.read("en_vbat_lo_alert", 0x0800), value(1));
    EXPECT_EQ(older.read("en_vbat_lo_alert", 0x0000), value(0));
    EXPECT_EQ(base.read("en_vbat_lo_alert", 0x0800), value("True"));

    // With no presets, a text value is refused with value_error before anything is written, so the
    // register writes stay empty; a number stores and returns 1.
    EXPECT_THROW(older.store("en_vbat_lo_alert", "True"), value_error);
    EXPECT_TRUE(older.regs->writes.empty());
    EXPECT_EQ(older.store("en_vbat_lo_alert", 1), 1);
    EXPECT_EQ(base.store("en_vbat_lo_alert", "True"), 1);

    // Other preset lists stay, telemetry_speed's included.
    EXPECT_EQ(older.read("telemetry_speed", 0x0008), value("tel_high_speed"));
}

TEST(OlderBaseMap, FormatPassesRealsOnUnchanged) {
    map_chip older(older_base_map());
    map_chip base(base_map());
    // The older _format returns a real input unchanged, while the base map converts 2.5. A whole
    // input converts the same way in both maps and comes back as a real.
    EXPECT_EQ(older.chip._format("vbat", 2.5), value(2.5));
    EXPECT_NE(base.chip._format("vbat", 2.5), value(2.5));
    EXPECT_EQ(older.chip._format("vbat", 8000), base.chip._format("vbat", 8000));
    EXPECT_TRUE(older.chip._format("vbat", 8000).is_real());
}

}  // namespace
}  // namespace tarvic::maps
