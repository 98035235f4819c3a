#include "browser/write_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "browser/display_item.h"
#include "console_capture.h"
#include "sim_chip.h"

namespace tarvic {
namespace {

constexpr int jeita_currents = 0x28;  // icharge_jeita_2 | _3 | _4, five bits each
constexpr int config_bits = 0x14;     // suspend_charger at bit 5

// One display item fed by the chip through the relay, as a view would be.
struct item_on_board : ::testing::Test {
    void make(const std::string& name) {
        item = std::make_unique<display_item>(sim.chip, name);
        QObject::connect(item.get(), &display_item::request_write_channel_list, &relay,
                         &test::chip_relay::write_channel_list);
        QObject::connect(item.get(), &display_item::request_read_channel_list, &relay,
                         &test::chip_relay::read_channel_list);
        QObject::connect(&relay, &test::chip_relay::channel_data_ready, item.get(),
                         &display_item::update_from_dict);
    }
    write_channel_dialog& dialog() {
        item->display_write_dialog();
        return *item->get_write_dialog();
    }

    test::sim_chip sim;
    test::chip_relay relay{sim.chip};
    std::unique_ptr<display_item> item;
};

TEST_F(item_on_board, a_write_in_amperes_keeps_the_neighbours_and_is_read_back_and_flashed) {
    sim.board.write_register(jeita_currents, 0x7C1F);  // both neighbours all ones, field 0
    make("icharge_jeita_3");
    write_channel_dialog& d = dialog();
    ASSERT_EQ(d.get_format(), "icharge");
    QSignalSpy answers(&relay, &test::chip_relay::channel_data_ready);

    d.value_box()->setText("1.5");
    QTest::mouseClick(d.button("Write"), Qt::LeftButton);

    EXPECT_EQ(sim.reg(jeita_currents), 0x7C1F | (14 << 5));
    ASSERT_TRUE(!answers.isEmpty() || answers.wait(10000));
    EXPECT_EQ(item->text().toStdString(), "icharge_jeita_3: 1.5");
    EXPECT_EQ(item->current_value(), value(14));
    EXPECT_TRUE(item->flashing());
    EXPECT_TRUE(d.isVisible());
}

TEST_F(item_on_board, stepping_writes_in_the_format_units) {
    make("icharge_jeita_3");
    write_channel_dialog& d = dialog();
    d.value_box()->setText("1.0");
    d.set_increment("0.5");
    EXPECT_TRUE(d.increment());
    EXPECT_EQ(d.get_value(), "1.5");
    EXPECT_EQ((sim.reg(jeita_currents) >> 5) & 0x1F, 14);
    EXPECT_TRUE(d.decrement());
    EXPECT_EQ((sim.reg(jeita_currents) >> 5) & 0x1F, 9);
}

TEST_F(item_on_board, a_preset_from_the_menu_sets_its_bit_and_reads_back_its_name) {
    sim.board.write_register(config_bits, 0x0007);
    make("suspend_charger");
    QSignalSpy answers(&relay, &test::chip_relay::channel_data_ready);

    auto menu = item->build_context_menu();
    QMenu* presets = menu->findChild<QMenu*>();
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(presets->title(), "Write Preset");
    for (QAction* action : presets->actions()) {
        if (action->text() == "True") {
            action->trigger();
        }
    }

    EXPECT_EQ(sim.reg(config_bits), 0x0027);
    ASSERT_TRUE(!answers.isEmpty() || answers.wait(10000));
    EXPECT_EQ(item->text().toStdString(), "suspend_charger: True");
}

struct refused_case {
    const char* typed;
    const char* format;  // "None" for raw counts
    const char* message;
};

TEST_F(item_on_board, bad_input_gets_a_message_and_writes_nothing) {
    make("icharge_jeita_3");
    write_channel_dialog& d = dialog();
    const refused_case cases[] = {
        {"abc", "icharge", "'abc' is neither a number nor a preset of icharge_jeita_3."},
        {"9", "icharge", "'9' is out of range for icharge_jeita_3, which takes 0.1 to 3.2\u00a0A."},
        {"-1", "icharge",
         "'-1' is out of range for icharge_jeita_3, which takes 0.1 to 3.2\u00a0A."},
        {"32", "None", "'32' is out of range for icharge_jeita_3, which takes 0 to 31."},
        {"2.5", "None", "2.5 is not a whole raw value"},
        {"fast", "None", "'fast' is neither a number nor a preset of icharge_jeita_3."},
    };
    for (const auto& c : cases) {
        d.format_list()->setCurrentText(c.format);
        d.value_box()->setText(c.typed);
        EXPECT_FALSE(d.write_close()) << c.typed;
        EXPECT_NE(d.get_message().find(c.message), std::string::npos) << d.get_message();
        EXPECT_NE(d.get_message().find("Nothing was written."), std::string::npos);
        EXPECT_TRUE(d.isVisible());
    }
    EXPECT_EQ(sim.writes, 0);
    EXPECT_EQ(relay.reads, 0);
}

// Each typed text either writes its raw value or is refused with a message that says why; a
// number too large for any field is out of range whichever reader sees it first.
TEST_F(item_on_board, hostile_typed_values_are_refused_with_a_clear_message) {
    make("icharge_jeita_3");
    write_channel_dialog& d = dialog();
    const std::string long_digits(400, '9');
    const std::string range = " is out of range for icharge_jeita_3, which takes 0 to 31.";
    const std::string no_number = " is neither a number nor a preset of icharge_jeita_3.";
    const std::vector<std::tuple<std::string, const char*, std::string>> cases = {
        {"", "None", "''" + no_number},
        {" ", "None", "' '" + no_number},
        {"nan", "None", "'nan'" + no_number},
        {"inf", "None", "'inf'" + no_number},
        {"0x10", "None", "'0x10'" + no_number},
        {"1_000", "None", "'1_000'" + no_number},
        {"1,5", "None", "'1,5'" + no_number},
        {"1e309", "None", "'1e309'" + range},
        {"-1e309", "None", "'-1e309'" + range},
        {"1e20", "None", "'1e20'" + range},
        {long_digits, "None", "'" + long_digits + "'" + range},
        {"1e309", "icharge",
         "'1e309' is out of range for icharge_jeita_3, which takes 0.1 to 3.2\u00a0A."},
        {"nan", "icharge", "'nan'" + no_number},
        {"1,5", "icharge", "'1,5'" + no_number},
    };
    for (const auto& [typed, format, message] : cases) {
        d.format_list()->setCurrentText(format);
        d.value_box()->setText(QString::fromStdString(typed));
        EXPECT_FALSE(d.write()) << typed;
        EXPECT_EQ(d.get_message().rfind(message, 0), 0u) << d.get_message();
        EXPECT_NE(d.get_message().find("Nothing was written."), std::string::npos);
    }
    EXPECT_EQ(sim.writes, 0);

    d.format_list()->setCurrentText("None");
    for (const char* typed : {"-0", " 3 "}) {
        d.value_box()->setText(typed);
        EXPECT_TRUE(d.write()) << typed;
    }
    EXPECT_EQ((sim.reg(jeita_currents) >> 5) & 0x1F, 3);

    d.value_box()->setText("1e308");
    d.set_increment("1e308");
    EXPECT_FALSE(d.increment());
    EXPECT_EQ(d.get_message(), "Can't step '1e308' by '1e308': the result is out of range.");
    EXPECT_EQ(d.get_value(), "1e308");  // what the user typed stays
    EXPECT_EQ(sim.writes, 2);
}

// A typed number beyond what the field takes is refused with the range that it takes, lowest
// first, in the units and digits that the dialog shows, and without a word of a clamp that did
// not happen; the console logs the same words. The range holds for signed fields, tables that
// fall as raw rises, a format other than the active one and presets on: each end, typed as shown,
// writes one end of the field's raw values.
TEST_F(item_on_board, a_value_out_of_range_is_refused_with_the_range_in_the_units_shown) {
    struct out_of_range_case {
        const char* name;
        const char* format;  // chosen in the dialog's list; "" where the field lists none
        const char* typed;
        const char* lowest;
        const char* highest;
        const char* units;  // after a no-break space
    };
    const out_of_range_case cases[] = {
        // A signed thermistor reading, whose temperature falls as raw rises.
        {"jeita_t3", "NTCS0402E3103FLT", "1e9", "-235.12625768", "2565.13735376", "\u00a0°C"},
        {"jeita_t3", "NTCS0402E3103FLT", "-300", "-235.12625768", "2565.13735376", "\u00a0°C"},
        {"charge_current_setting", "icharge", "3.3", "0.1", "3.2", "\u00a0A"},
        {"vcharge_jeita_3", "vcharge_liion", "4.3", "3.8125", "4.2", "\u00a0V"},
        // Presets on, and the second of its formats.
        {"vcharge_setting", "vcharge_sla", "20", "6.0", "7.8", "\u00a0V"},
        // Presets on, and a signed format.
        {"c_over_x_threshold", "ibat_format", "1e9", "-4.80354754182", "4.80340094919", "\u00a0A"},
        // Raw counts only, presets on, one of them at the lowest count.
        {"max_cv_time", "", "1e9", "0", "65535", ""},
    };
    for (const auto& c : cases) {
        make(c.name);
        write_channel_dialog& d = dialog();
        if (d.presets_box()) {
            d.presets_box()->setChecked(true);
        }
        if (*c.format) {
            d.format_list()->setCurrentText(c.format);
        }
        const auto type_and_write = [&](const char* text) {
            d.value_box()->selectAll();
            QTest::keyClicks(d.value_box(), text);
            QTest::mouseClick(d.button("Write"), Qt::LeftButton);
        };
        testing::console_capture console;
        type_and_write(c.typed);

        const std::string refusal = "'" + std::string(c.typed) + "' is out of range for " + c.name +
                                    ", which takes " + c.lowest + " to " + c.highest + c.units +
                                    ". Nothing was written.";
        EXPECT_EQ(d.get_message(), refusal);
        EXPECT_EQ(console.all(), refusal + "\n");
        EXPECT_EQ(sim.writes, 0) << c.name;
        EXPECT_EQ(d.get_value(), c.typed);  // what the user typed stays

        const int bits = sim.chip.entry(c.name)->size;
        const std::set<std::int64_t> raw_ends = {0, (1 << (bits - 1)) - 1, 1 << (bits - 1),
                                                 (1 << bits) - 1};
        for (const char* end : {c.lowest, c.highest}) {
            type_and_write(end);
            EXPECT_EQ(d.get_message(), "") << c.name << " " << end;
            const value written = sim.chip.read_bitfield_list({c.name}, false).at(c.name);
            EXPECT_TRUE(raw_ends.contains(written.whole())) << c.name << " " << end;
        }
        sim.writes = 0;
    }
}

// A preset name must be typed as listed: the refusal names the presets, and says how to use them
// when presets are off.
TEST_F(item_on_board, a_preset_typed_otherwise_is_refused_with_the_preset_names) {
    make("suspend_charger");
    write_channel_dialog& d = dialog();
    for (const char* typed : {"true", "TRUE", " True ", "True "}) {
        d.value_box()->setText(typed);
        EXPECT_FALSE(d.write()) << typed;
        EXPECT_EQ(d.get_message(), "'" + std::string(typed) +
                                       "' is neither a number nor a preset of suspend_charger. "
                                       "Its presets are: True, False. Nothing was written.");
    }
    d.presets_box()->setChecked(false);
    d.value_box()->setText("True");
    EXPECT_FALSE(d.write());
    EXPECT_EQ(d.get_message(),
              "'True' is neither a number nor a preset of suspend_charger. Tick "
              "Use Presets to write one of its presets: True, False. Nothing was "
              "written.");
    EXPECT_EQ(sim.writes, 0);
    d.presets_box()->setChecked(true);
    d.value_box()->setText("True");
    EXPECT_TRUE(d.write());
    EXPECT_EQ((sim.reg(config_bits) >> 5) & 1, 1);
}

TEST_F(item_on_board, a_refusal_message_goes_with_the_next_write_or_shown_value) {
    make("icharge_jeita_3");
    write_channel_dialog& d = dialog();
    const QSize compact = d.size();
    d.value_box()->setText("abc");
    EXPECT_FALSE(d.write());
    EXPECT_GT(d.height(), compact.height());

    d.value_box()->setText("1.5");
    EXPECT_TRUE(d.write());
    EXPECT_EQ(d.get_message(), "");
    EXPECT_EQ(d.size(), compact);

    d.value_box()->setText("abc");
    EXPECT_FALSE(d.write_close());
    d.close();
    dialog();  // the item shows it again with its own value
    EXPECT_EQ(d.get_value(), "None");
    EXPECT_EQ(d.get_message(), "");
    EXPECT_EQ(d.size(), compact);
}

TEST_F(item_on_board, a_one_bit_field_steps_between_its_presets) {
    make("suspend_charger");
    write_channel_dialog& d = dialog();
    d.value_box()->setText("False");
    EXPECT_TRUE(d.increment());
    EXPECT_EQ(d.get_value(), "True");
    EXPECT_EQ((sim.reg(config_bits) >> 5) & 1, 1);
    EXPECT_FALSE(d.increment());
    EXPECT_EQ(d.get_message(), "Can't increment 'True'.");
    EXPECT_EQ(sim.writes, 1);
}

TEST_F(item_on_board, linked_formats_convert_the_shown_value) {
    make("icharge_jeita_3");
    write_channel_dialog& d = dialog();
    d.value_box()->setText("1.5");
    d.link_format_box()->setChecked(true);
    d.format_list()->setCurrentText("None");
    EXPECT_EQ(d.get_value(), "14");
    d.link_format_box()->setChecked(false);
    d.format_list()->setCurrentText("icharge");
    EXPECT_EQ(d.get_value(), "14");

    // A value beyond the field is shown as its nearest end, and the dialog says so in the units
    // it was typed in.
    d.value_box()->setText("99");
    d.link_format_box()->setChecked(true);
    testing::console_capture console;
    d.format_list()->setCurrentText("None");
    EXPECT_EQ(d.get_value(), "31");
    const std::string told =
        "'99' is out of range for icharge_jeita_3, which takes 0.1 to 3.2\u00a0A: the nearest end "
        "is shown.";
    EXPECT_EQ(d.get_message(), told);
    EXPECT_EQ(console.all(), told + "\n");
    EXPECT_EQ(sim.writes, 0);
}

// A dialog that the user left in the screen's bottom-right corner grows to show why a value was
// refused, and stays wholly on the screen.
TEST_F(item_on_board, a_dialog_grown_by_its_message_stays_inside_the_screen) {
    make("icharge_jeita_3");
    write_channel_dialog& d = dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QRect available = d.screen()->availableGeometry();
    const QSize framed = d.frameGeometry().size();
    d.move(available.bottomRight() - QPoint(framed.width(), framed.height()) + QPoint(1, 1));
    ASSERT_EQ(d.frameGeometry().bottomRight(), available.bottomRight());
    const int before = d.height();
    d.value_box()->setText("abc");
    EXPECT_FALSE(d.write_close());
    EXPECT_GT(d.height(), before);
    EXPECT_EQ(available.united(d.frameGeometry()), available);  // inside
}

// A dialog saved open goes back where it was, but one saved on a larger screen is brought wholly
// onto this one.
TEST_F(item_on_board, a_dialog_stored_open_opens_where_it_was_and_inside_the_screen) {
    make("icharge_jeita_3");
    write_channel_dialog& stored = dialog();
    const QRect available = stored.screen()->availableGeometry();
    struct place {
        QPoint saved;
        bool kept;
    };
    for (const place p : {place{available.topLeft() + QPoint(40, 30), true},
                          place{available.bottomRight() - QPoint(20, 20), false}}) {
        stored.move(p.saved);
        data_store parent;
        stored.save(parent);
        write_channel_dialog loaded(sim.chip, "icharge_jeita_3", value(0), "icharge", true);
        loaded.load(parent);
        ASSERT_TRUE(loaded.isVisible());
        EXPECT_EQ(loaded.pos() == stored.pos(), p.kept) << p.saved.x() << "," << p.saved.y();
        EXPECT_TRUE(available.contains(loaded.frameGeometry()))
            << p.saved.x() << "," << p.saved.y();
    }
}

}  // namespace
}  // namespace tarvic
