// The logger component: tables appended to or replaced, one record per log or map, change logging,
// records from the worker's thread beside the owner's connection, and names that cannot change a
// statement.

#include "register_log/sqlite_channel_logger.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include "engine/engine_errors.h"
#include "engine/tarvic.h"
#include "maps/variants.h"

namespace tarvic {
namespace {

struct ChannelLogger : ::testing::Test {
    QTemporaryDir dir;
    QString file = dir.filePath("front.sqlite");
    // Every register reads as 0 except code 0x3A, which reads 8000.
    Tarvic chip{variants::find_module("Tarvic_BASE"), [](int, int code) -> value {
                    return code == 0x3A ? value(8000) : value(0);
                }};

    // Each call makes a fresh component over the same file, appending to `table` and switching the
    // file to WAL; a test that calls it twice gets two components in turn.
    std::unique_ptr<sqlite_channel_logger> connected(const QString& table) {
        auto component = std::make_unique<sqlite_channel_logger>(chip, file);
        component->append_table(table);
        component->set_journal_mode("WAL", "NORMAL", 10000);
        return component;
    }

    // vbat as the table gives it back.
    std::string vbat_text() { return QVariant(chip.get("vbat").real()).toString().toStdString(); }

    // "record|source|name|value|error" of every row, in row order; NULL for a null.
    std::vector<std::string> rows(const QString& table) {
        // Read back through a separate connection, so the check sees what the file holds.
        sqlite_connection conn(file);
        QSqlQuery q = conn.run("SELECT record, source, name, value, error FROM " +
                               conn.quoted(table) + " ORDER BY rowid");
        std::vector<std::string> out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 5; ++i) {
                cells << (q.value(i).isNull() ? "NULL" : q.value(i).toString());
            }
            out.push_back(cells.join('|').toStdString());
        }
        return out;
    }
};

TEST_F(ChannelLogger, RecordsMapsAndLogCallsAsNumberedRecords) {
    auto component = connected("bench run");
    // A map is one record: both names share record 1, sorted by name, and the error value is
    // stored as a NULL value with its text in the error column.
    component->log_data({{"vbat", 8000}, {"chem", value(std::make_shared<value_error>("lost"))}});
    component->add("vbat");
    component->add("en_vbat_lo_alert");
    // log() records the names given to add() as record 2, with values read from the chip and
    // formatted, so the flag reads False.
    component->log();
    EXPECT_EQ(rows("bench run"),
              (std::vector<std::string>{"1|data|chem|NULL|lost", "1|data|vbat|8000|NULL",
                                        "2|log|en_vbat_lo_alert|False|NULL",
                                        "2|log|vbat|" + vbat_text() + "|NULL"}));
}

TEST_F(ChannelLogger, AppendContinuesAndReplaceStartsEmpty) {
    // Each temporary component is destroyed after its call; the second appends to the same table
    // and continues the record count at 2.
    connected("t")->log_data({{"vbat", 1}});
    connected("t")->log_data({{"vbat", 2}});
    EXPECT_EQ(rows("t").back(), "2|data|vbat|2|NULL");

    sqlite_channel_logger again(chip, file);
    // Without replace, asking for a table that already exists fails; with true the table is
    // replaced and numbering restarts at 1.
    EXPECT_THROW(again.new_table("t", false), sqlite_error);
    again.new_table("t", true);
    EXPECT_TRUE(rows("t").empty());
    again.log_data({{"vbat", 3}});
    EXPECT_EQ(rows("t"), std::vector<std::string>{"1|data|vbat|3|NULL"});
}

TEST_F(ChannelLogger, TableNamesNeverChangeTheStatement) {
    // A table that the names below must never reach; it has to keep its two columns.
    sqlite_connection(file).run("CREATE TABLE victim (a, b)");
    auto component = connected("it's a \"quoted\" name");
    component->log_data({{"vbat", 1}});
    EXPECT_EQ(rows("it's a \"quoted\" name").size(), 1u);

    sqlite_channel_logger other(chip, file);
    // Each of these is refused with sqlite_error: a name carrying a statement, an empty name, and
    // an existing table whose columns differ.
    EXPECT_THROW(other.append_table("x\"; DROP TABLE victim; --\""), sqlite_error);
    EXPECT_THROW(other.append_table(""), sqlite_error);
    EXPECT_THROW(other.append_table("victim"), sqlite_error);  // another layout
    EXPECT_EQ(sqlite_connection(file).columns("victim"), (std::vector<QString>{"a", "b"}));
}

TEST_F(ChannelLogger, JournalModeAndSettingsAreChecked) {
    auto component = connected("t");
    sqlite_connection check(file);
    QSqlQuery mode = check.run("PRAGMA journal_mode");
    ASSERT_TRUE(mode.next());
    EXPECT_EQ(mode.value(0).toString(), "wal");
    // Each setting is checked: extra text in the mode, an unknown synchronous level and a negative
    // number are all refused.
    EXPECT_THROW(component->set_journal_mode("WAL; DROP TABLE t", "NORMAL", 10), sqlite_error);
    EXPECT_THROW(component->set_journal_mode("WAL", "SOMETIMES", 10), sqlite_error);
    EXPECT_THROW(component->set_journal_mode("WAL", "NORMAL", -1), sqlite_error);
}

TEST_F(ChannelLogger, OnlyChangedMapsAreRecordedWhenAsked) {
    auto component = connected("t");
    const auto lost = [] { return value(std::make_shared<value_error>("lost")); };
    // Trace with the flag: the first map is record 1; the second equals it, even with a new error
    // object of the same text, and is skipped. The third changes vbat and becomes record 2, and
    // the fourth has no flag and becomes record 3.
    component->log_data({{"vbat", 1}, {"chem", lost()}}, true);
    component->log_data({{"vbat", 1}, {"chem", lost()}}, true);  // a new error object, the same
    component->log_data({{"vbat", 2}, {"chem", lost()}}, true);
    component->log_data({{"vbat", 2}, {"chem", lost()}});  // without the flag always
    EXPECT_EQ(rows("t").back(), "3|data|vbat|2|NULL");
}

TEST_F(ChannelLogger, LogsFromAnotherThreadBesideTheOwnersConnection) {
    auto component = connected("t");
    component->add("vbat");
    component->log_data({{"vbat", 1}});
    // The worker thread's log() lands as record 2, between the owner's records 1 and 3, in one
    // shared numbering.
    std::thread worker([&] { component->log(); });
    worker.join();
    component->log_data({{"vbat", 2}});
    EXPECT_EQ(rows("t"), (std::vector<std::string>{"1|data|vbat|1|NULL",
                                                    "2|log|vbat|" + vbat_text() +
                                                        "|NULL",
                                                    "3|data|vbat|2|NULL"}));

    // After stop(), the owner's log_data is refused and adds no row; the count goes from 3 to 4
    // only through the other thread's log().
    component->stop();
    EXPECT_THROW(component->log_data({{"vbat", 3}}), sqlite_error);
    std::thread late([&] { component->log(); });  // posted before the stop: still recorded
    late.join();
    EXPECT_EQ(rows("t").size(), 4u);
}

}  // namespace
}  // namespace tarvic
