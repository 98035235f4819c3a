// The logger front end: what needs a database, which fields log records, the channel window's
// selection, the owner's switches, and its settings.

#include "browser/gui_logger.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "browser/logger_switches.h"
#include "browser/logger_view.h"
#include "browser/tab_view.h"
#include "console_capture.h"
#include "register_log/sqlite_connection.h"
#include "sim_chip.h"

namespace tarvic {
namespace {

// Builds a gui_logger on a simulated chip. Background calls it requests are collected in posted
// rather than run, so a test runs them by hand. The file and warning dialogs are answered by the
// fixture.
struct logger_front_end : ::testing::Test {
    logger_front_end() {
        QObject::connect(&front, &gui_logger::request_background_call,
                         [this](const background_operation& op) { posted.push_back(op); });
        answer_for(front);
    }

    // Stands in for the person at the connect dialog.
    void answer_for(gui_logger& logger) {
        // Records the filters and overwrite question of each save-file request, and answers with
        // typed_file.
        logger.dialogs.choose_save_file = [this](QWidget*, const QString&, const QString&,
                                                 const QString& filters,
                                                 user_dialogs::overwrite question,
                                                 user_dialogs::extension_case) {
            asked.push_back({filters, question});
            return user_dialogs::save_answer{typed_file, {}};
        };
        // Warnings are collected as text instead of being shown.
        logger.dialogs.show_warning = [this](QWidget*, const QString&, const QString& text) {
            warnings.push_back(text.toStdString());
        };
    }

    // Types the file and table into the connect dialog and connects by appending to the table.
    void connect_database(const QString& table = "bench") {
        front.file_box()->setText(file);
        front.table_box()->setText(table);
        front.append_table();
    }

    // (source, name) of every row of the table.
    std::vector<std::string> recorded(const QString& table = "bench") {
        // Opens its own connection to the file, so it sees what the logger committed.
        sqlite_connection conn(file);
        QSqlQuery q =
            conn.run("SELECT source, name FROM " + conn.quoted(table) + " ORDER BY rowid");
        std::vector<std::string> rows;
        while (q.next()) {
            rows.push_back((q.value(0).toString() + " " + q.value(1).toString()).toStdString());
        }
        return rows;
    }

    // Lists the chip's field names whose category matches, in the chip's key order.
    std::vector<std::string> fields_of(const std::string& category) {
        std::vector<std::string> names;
        for (const std::string& name : sim.chip.keys()) {
            if (sim.chip.entry(name)->category == category) {
                names.push_back(name);
            }
        }
        return names;
    }

    QTemporaryDir dir;
    QString file = dir.filePath("front.sqlite");
    test::sim_chip sim;
    gui_logger front{sim.chip};
    QString typed_file;
    std::vector<std::pair<QString, user_dialogs::overwrite>> asked;
    std::vector<std::string> warnings;
    std::vector<background_operation> posted;
};

// Until a database is connected, each logging call throws logger_not_connected. Disconnecting,
// however, does nothing and throws nothing.
TEST_F(logger_front_end, everything_needs_a_connected_database) {
    EXPECT_FALSE(front.connected());
    try {
        front.log();
        FAIL() << "logged";
    } catch (const logger_not_connected& e) {
        EXPECT_STREQ(e.what(), "Logger is not connected");
    }
    EXPECT_THROW(front.log_data({{"vbat", 1}}), logger_not_connected);
    EXPECT_THROW(front.log_data_if_changed({{"vbat", 1}}), logger_not_connected);
    front.logger_disconnect();  // nothing to do

    logger_switches switches;
    // The switches refuse before a front end is set, and still refuse after one is set while it is
    // unconnected.
    EXPECT_THROW(switches.set_background_logging(true), logger_not_connected);
    switches.set_front_end(&front);
    EXPECT_THROW(switches.set_change_logging(true), logger_not_connected);
    // A refused click leaves the action unchecked and posts no background work.
    switches.background_action()->trigger();  // the user's click is refused
    EXPECT_FALSE(switches.background_action()->isChecked());
    EXPECT_FALSE(switches.background_logging());
    EXPECT_TRUE(posted.empty());
}

TEST_F(logger_front_end, log_records_every_checked_field_on_the_worker) {
    connect_database();
    ASSERT_TRUE(front.connected()) << ::testing::PrintToString(warnings);
    EXPECT_FALSE(front.connect_dialog()->isVisible());
    // No category is checked, so no box is shown; every field is still selected.
    front.view()->group()->items().front()->setChecked(false);
    testing::console_capture console;
    front.log();
    EXPECT_TRUE(console.contains("Logging selected channel data to SQLite database at "));
    EXPECT_TRUE(recorded().empty());  // nothing is read on the GUI thread
    ASSERT_EQ(posted.size(), 1u);
    // Running the posted operation does the reads and writes, one row per selected field.
    posted.front()();
    EXPECT_EQ(recorded().size(), sim.chip.size() - 1);
}

TEST_F(logger_front_end, de_select_all_unchecks_the_shown_category_only) {
    logger_view& view = *front.view();
    view.selector()->box("usr_alert_enables")->setChecked(true);
    const auto menu = view.group()->build_context_menu();
    // Action 1 is "De-select All" and action 0 is "Select All". Only fields of the checked
    // category are turned off.
    menu->actions().at(1)->trigger();  // "De-select All"
    EXPECT_EQ(menu->actions().at(1)->text(), "De-select All");
    std::vector<std::string> expected;
    const auto off = fields_of("usr_alert_enables");
    for (const std::string& name : sim.chip.keys()) {
        if (std::find(off.begin(), off.end(), name) == off.end()) {
            expected.push_back(name);
        }
    }
    EXPECT_EQ(view.get_selected_channel_name_list(), expected);
    menu->actions().at(0)->trigger();  // "Select All"
    // Select All selects every field of the chip again.
    EXPECT_EQ(view.get_selected_channel_name_list().size(), sim.chip.size());
}

TEST_F(logger_front_end, change_logging_replaces_background_logging) {
    connect_database();
    logger_switches switches;
    switches.set_front_end(&front);
    switches.set_background_logging(true);
    // Background logging records every map it receives, so the two identical maps give two rows.
    switches.receive_channel_data({{"vbat", 1}});
    switches.receive_channel_data({{"vbat", 1}});
    EXPECT_EQ(recorded().size(), 2u);

    testing::console_capture console;
    switches.set_change_logging(true);
    EXPECT_TRUE(console.contains("Change Logging Enabled!"));
    EXPECT_FALSE(switches.background_logging());
    EXPECT_FALSE(switches.background_action()->isChecked());
    EXPECT_TRUE(switches.change_action()->isChecked());
    // Change logging compares each map with the last one recorded, including ones recorded by
    // background logging. Of the three maps sent here, only {vbat: 2} is new, giving 2 + 1 = 3
    // rows.
    switches.receive_channel_data({{"vbat", 1}});  // the same as the last map recorded
    switches.receive_channel_data({{"vbat", 2}});
    switches.receive_channel_data({{"vbat", 2}});
    EXPECT_EQ(recorded(), (std::vector<std::string>(3, "data vbat")));

    // Disconnecting also switches change logging off and disconnects the front end.
    switches.disconnect_logger();
    EXPECT_TRUE(console.contains("Database disconnected!"));
    EXPECT_FALSE(switches.change_logging());
    EXPECT_FALSE(front.connected());
}

TEST_F(logger_front_end, table_names_are_quoted_or_refused) {
    // The victim table exists so the test can check that a refused table name never reaches SQL.
    sqlite_connection(file).run("CREATE TABLE victim (a)");
    connect_database("a \"quoted\" name with blanks");
    ASSERT_TRUE(front.connected()) << ::testing::PrintToString(warnings);
    front.log_data({{"vbat", 5}});
    EXPECT_EQ(recorded("a \"quoted\" name with blanks"), std::vector<std::string>{"data vbat"});

    gui_logger other(sim.chip);
    answer_for(other);
    other.display_connect();
    other.file_box()->setText(file);
    // The name is refused with one warning. The connect dialog stays open, and the victim table
    // keeps its single column.
    other.table_box()->setText("x\"; DROP TABLE victim; --\"");
    other.replace_table();
    EXPECT_FALSE(other.connected());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot be used"), std::string::npos);
    EXPECT_TRUE(other.connect_dialog()->isVisible());
    EXPECT_EQ(sqlite_connection(file).columns("victim"), std::vector<QString>{"a"});
}

TEST_F(logger_front_end, the_file_button_asks_for_a_database_to_add_to) {
    typed_file = dir.filePath("events");
    for (QPushButton* button : front.connect_dialog()->findChildren<QPushButton*>()) {
        if (button->text() == "...") {
            button->click();
        }
    }
    // Typing "events" gives "events.sqlite", with the extension added. No overwrite question is
    // asked, because the logger adds to the database.
    EXPECT_EQ(front.file_box()->text(), dir.filePath("events.sqlite"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "SQLite Files (*.sqlite);;All files (*.*)");
    EXPECT_EQ(asked[0].second, user_dialogs::overwrite::no_question);
}

TEST_F(logger_front_end, settings_are_saved_and_loaded) {
    front.file_box()->setText("runs.sqlite");
    front.table_box()->setText("monday");
    front.view()->selector()->box("alerts")->setChecked(true);
    front.view()->group()->items().at(2)->setChecked(false);
    data_store tree("logger_container");
    // The file, table, checked category and item selection are stored in one tree, which a new
    // logger loads back.
    front.save(tree);

    gui_logger restored(sim.chip);
    restored.load(tree);
    EXPECT_EQ(restored.file_box()->text(), "runs.sqlite");
    EXPECT_EQ(restored.table_box()->text(), "monday");
    EXPECT_TRUE(restored.view()->selector()->box("alerts")->isChecked());
    EXPECT_EQ(restored.view()->get_selected_channel_name_list(),
              front.view()->get_selected_channel_name_list());

    // An item's settings that name another field are refused and leave the item as it was.
    data_store wrong;
    wrong.add_child("logger_item", "vbat").set("selected", "False");
    logger_item& item = *restored.view()->group()->items().front();
    // Loading throws DataStoreException, and the item stays selected as before.
    EXPECT_THROW(item.load(wrong), DataStoreException);
    EXPECT_TRUE(item.selected());
}

}  // namespace
}  // namespace tarvic
