/*
 * Tests of display_item, a widget that shows one named register of a simulated chip, and of
 * column_formatter. Each test builds an item on the fixture's chip, sets its filter where needed,
 * feeds it maps of readings through update_from_dict, and checks the filtered value, the shown
 * text, the flash colour, the kept history, the tooltip or the clipboard.
 */
#include "browser/display_item.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include "engine/engine_errors.h"
#include "sim_chip.h"

namespace tarvic {
namespace {

// Every test gets a fresh simulator, so formats, presets and units come from its chip alone.
struct display_item_alone : testing::Test {
    test::sim_chip sim;
};

TEST_F(display_item_alone, the_filter_ramps_up_to_its_depth) {
    display_item item(sim.chip, "CONFIG_BITS_REG");
    item.set_iir(iir_setting::depth(4));
    // The expected values bear out a ramp: each reading adds (new − filtered) divided by a count
    // that is 1 for the first two readings, then grows by one per reading up to the depth of 4.
    // For example, the sixth is 35 + (60 − 35) / 4 = 41.25.
    const double expected[] = {10, 20, 25, 30, 35, 41.25};
    for (int i = 0; i < 6; ++i) {
        item.update_from_dict({{"CONFIG_BITS_REG", (i + 1) * 10}});
        EXPECT_DOUBLE_EQ(item.current_value().as_real(), expected[i]) << i;
    }
}

TEST_F(display_item_alone, a_signed_format_filters_negative_values_in_twos_complement) {
    display_item item(sim.chip, "vbat");
    ASSERT_EQ(item.get_format(), "vbat_format");
    item.set_iir(iir_setting::depth(4));
    // These raws are −10, −20 and −30 in 16 bits; filtered as at depth 4 they give −25, which
    // reads back as 65511.
    for (int raw : {65536 - 10, 65536 - 20, 65536 - 30}) {
        item.update_from_dict({{"vbat", raw}});
    }
    EXPECT_EQ(item.current_value(), value(65536.0 - 25));
}

struct highlight_case {
    iir_setting filter;
    int values;  // received so far; the ramp count follows them
    QColor colour;
};

TEST_F(display_item_alone, the_flash_colour_tells_the_filter_and_its_ramp) {
    const highlight_case cases[] = {
        {iir_setting::disabled(), 3, QColor(180, 255, 0)},
        {iir_setting::depth(8), 3, QColor(255, 96, 0)},  // ramp 3 of 8: 95.6 rounds up
        {iir_setting::depth(2), 3, QColor(100, 255, 100)},
        {iir_setting::average(), 3, QColor(255, 150, 255)},
    };
    for (const auto& c : cases) {
        display_item item(sim.chip, "CONFIG_BITS_REG");
        item.set_iir(c.filter);
        for (int v = 1; v <= c.values; ++v) {
            item.update_from_dict({{"CONFIG_BITS_REG", v}});
        }
        QColor expected = c.colour;
        expected.setAlpha(255);  // a change restarts the flash at full strength
        EXPECT_EQ(item.palette().color(QPalette::Window), expected) << c.filter.text();
    }
}

TEST_F(display_item_alone, error_messages_are_cut_beyond_thirty_characters) {
    display_item item(sim.chip, "vbat");
    // Thirty characters show whole, while thirty-one are cut to 27 plus "...", keeping the text at
    // thirty.
    const std::string thirty(30, 'x');
    item.update_from_dict({{"vbat", value(lookup_error(thirty).clone())}});
    EXPECT_EQ(item.text().toStdString(), "vbat: " + thirty);
    item.update_from_dict({{"vbat", value(lookup_error(thirty + "y").clone())}});
    EXPECT_EQ(item.text().toStdString(), "vbat: " + std::string(27, 'x') + "...");
}

TEST_F(display_item_alone, a_repeated_value_counts_reads_and_lets_the_flash_end) {
    display_item item(sim.chip, "CONFIG_BITS_REG");
    // A map without the item's name adds no history and leaves the text at None.
    item.update_from_dict({{"other", 1}});
    EXPECT_TRUE(item.history().empty());
    EXPECT_EQ(item.text().toStdString(), "CONFIG_BITS_REG: None");

    item.update_from_dict({{"CONFIG_BITS_REG", 7}});
    EXPECT_TRUE(item.data_changed());
    EXPECT_TRUE(item.flashing());
    // The same value again changes nothing but raises the read count of its history entry.
    item.update_from_dict({{"CONFIG_BITS_REG", 7}});
    EXPECT_FALSE(item.data_changed());
    ASSERT_EQ(item.history().size(), 1u);
    EXPECT_EQ(item.history().back().count, 2);

    // With the 7 entry these make 46 distinct values, of which 41 remain, with the newest, 144,
    // last.
    for (int v = 0; v < 45; ++v) {
        item.update_from_dict({{"CONFIG_BITS_REG", 100 + v}});
    }
    EXPECT_EQ(item.history().size(), 41u);
    EXPECT_EQ(item.history().back().raw, value(144));
}

TEST_F(display_item_alone, units_show_only_without_read_presets_and_copy_takes_the_value_text) {
    display_item item(sim.chip, "icharge_jeita_3");
    item.update_from_dict({{"icharge_jeita_3", 14}});
    EXPECT_EQ(item.text().toStdString(), "icharge_jeita_3: 1.5");
    // Turning read presets off adds the format's units after the same 1.5 that raw 14 shows as.
    item.setUseReadPresets(false);
    const std::string units = sim.chip.get_units_for_format("icharge");
    EXPECT_FALSE(units.empty());
    EXPECT_EQ(item.text().toStdString(), "icharge_jeita_3: 1.5" + units);
    item.copy_clipboard();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1.5" + units);
}

TEST_F(display_item_alone, the_tooltip_holds_name_help_presets_and_category) {
    display_item item(sim.chip, "suspend_charger");
    const QString tip = item.toolTip();
    EXPECT_TRUE(tip.startsWith("<p><b>suspend_charger</b></p><p>"));
    EXPECT_TRUE(tip.contains("<tr><td>True</td><td>1</td></tr>"));
    EXPECT_TRUE(
        tip.endsWith("<p><table border=\"0.2\"><tr><th>Category:</th><td>"
                     "system_settings</td></tr></table></p>"));
}

TEST(column_formatter, justifies_each_column_to_its_widest_cell) {
    // Each column is padded to its widest cell plus 2 spaces: the 7 stands right-aligned under the
    // four characters of 1234.
    EXPECT_EQ(column_formatter({{"ID:", "RAW"}, {"00:", "7"}, {"01:", "1234"}}, 2, "right"),
              "ID:  RAW   \n00:     7  \n01:  1234  \n");
    // A justification other than the ones it knows throws instead of guessing.
    EXPECT_THROW(column_formatter({{"a"}}, 1, "middle"), std::invalid_argument);
}

}  // namespace
}  // namespace tarvic
