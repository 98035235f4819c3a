// The register logger: one row per dump in a table of its own, rows paced by the interval, columns
// in character order, values as the chip object reads them.

#include "register_log/logger.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/console.h"
#include "engine/engine_errors.h"
#include "engine/tarvic.h"
#include "maps/variants.h"

namespace tarvic {
namespace {

using namespace std::chrono_literals;

// The base map's chip over a register file; every read is counted and moves the steady clock on.
struct RegisterLogger : ::testing::Test {
    // Declared first so the temporary folder exists before `file` is built from its path; members
    // are initialised in declaration order.
    QTemporaryDir dir;
    QString file = dir.filePath("data_log.sqlite");
    std::map<int, value> words;
    int reads = 0;
    // When set, the read made while `reads` equals this value throws instead of answering. The
    // check comes before the counter moves, so a value of 5 lets five reads succeed and the sixth
    // fails uncounted.
    std::optional<int> fail_at_read;
    std::chrono::steady_clock::time_point now{};
    // Each read advances `now` by this much, so a dump costs chip.size() times this on the steady
    // clock the logger sees.
    std::chrono::steady_clock::duration read_time = 1ms;
    wall_clock::time_point wall = wall_clock::time_point(1700000000s) + 123456us;
    std::vector<std::chrono::steady_clock::duration> sleeps;
    std::vector<std::string> printed;
    // Captures every console line for the row messages; the destructor removes the listener so
    // later output never calls into a destroyed fixture.
    int listener = console::add_listener([this](const std::string& l) { printed.push_back(l); });

    // The register reader: a code with no entry in `words` reads as 0, so only the words a test
    // sets differ from the default.
    Tarvic chip{variants::find_module("Tarvic_BASE"), [this](int, int code) -> value {
                    if (fail_at_read && reads == *fail_at_read) {
                        throw value_error("no answer");
                    }
                    ++reads;
                    now += read_time;
                    const auto word = words.find(code);
                    return word == words.end() ? value(0) : word->second;
                }};

    ~RegisterLogger() override { console::remove_listener(listener); }

    logger_clocks clocks() {
        // Wall time stays at `wall`, the steady clock is `now`, and sleeping only records the
        // duration and moves `now` on, so no test waits in real time.
        return {[this] { return wall; }, [this] { return now; },
                [this](std::chrono::steady_clock::duration d) {
                    sleeps.push_back(d);
                    now += d;
                }};
    }

    // The rows of the table: rowid and datetime, or the one column asked for.
    std::vector<QVariant> column(const logger& log, const QString& name) {
        // A connection of its own under a fixed name, apart from the logger's. The inner block
        // destroys the QSqlDatabase and QSqlQuery before removeDatabase, as Qt wants before it
        // removes a connection.
        const QString connection = "check";
        std::vector<QVariant> values;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // Column and table names go between double quotes so rowid, datetime and register
            // names can be asked for as they are.
            EXPECT_TRUE(q.exec("SELECT \"" + name + "\" FROM \"" +
                               QString::fromStdString(log.table_name()) + "\" ORDER BY rowid"));
            while (q.next()) {
                values.push_back(q.value(0));
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return values;
    }
};

TEST_F(RegisterLogger, ThreeRowsForAMaximumOfThree) {
    logger log(chip, file, clocks());
    log.interval_log(1s, 3);
    // Three dumps of chip.size() reads each: the loop stops at the maximum instead of starting a
    // fourth.
    EXPECT_EQ(reads, 3 * static_cast<int>(chip.size()));  // no fourth dump
    EXPECT_EQ(column(log, "rowid"), (std::vector<QVariant>{1, 2, 3}));
    ASSERT_EQ(printed.size(), 3u);
    const std::string at = local_time_text(wall, "%Y-%m-%d %H:%M:%S");
    // Row messages count from 0 while the table's rowid counts from 1.
    EXPECT_EQ(printed[0], "Memory stored to row 0 at " + at);
    EXPECT_EQ(printed[2], "Memory stored to row 2 at " + at);
    // Each dump took 179 ms of the second.
    const auto spent = static_cast<int>(chip.size()) * read_time;
    // Every dump is paced to the interval: 179 reads at 1 ms leave a sleep of 1 s minus 179 ms
    // after each of the three dumps, the last one included.
    EXPECT_EQ(sleeps, (std::vector<std::chrono::steady_clock::duration>(3, 1s - spent)));
}

TEST_F(RegisterLogger, AMaximumOfZeroStoresNothing) {
    logger log(chip, file, clocks());
    // A maximum of 0 ends before the first dump: no read, no row and no message.
    log.interval_log(1s, 0);
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(column(log, "rowid").empty());
    EXPECT_TRUE(printed.empty());
}

TEST_F(RegisterLogger, ASlowDumpIsFollowedAtOnce) {
    read_time = 10ms;  // 1.79 s per dump
    logger log(chip, file, clocks());
    log.interval_log(1s, 2);
    EXPECT_EQ(column(log, "rowid").size(), 2u);
    // A dump of 1.79 s already exceeds the 1 s interval, so the next dump starts with no sleep at
    // all.
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(RegisterLogger, TableAndColumnsInCharacterOrder) {
    logger log(chip, file, clocks());
    // The table name comes from the wall clock to the second, which is why two loggers started in
    // the same second clash.
    EXPECT_EQ(log.table_name(), "log_" + local_time_text(wall, "%Y_%m_%d_%H_%M_%S"));
    sqlite_connection conn(file);
    const std::vector<QString> columns = conn.columns(QString::fromStdString(log.table_name()));
    ASSERT_EQ(columns.size(), chip.size() + 2);
    EXPECT_EQ(columns[0], "rowid");
    EXPECT_EQ(columns[1], "datetime");
    std::vector<std::string> names;
    for (std::size_t i = 2; i < columns.size(); ++i) {
        names.push_back(columns[i].toStdString());
    }
    // std::string compares byte by byte; every column after rowid and datetime must follow that
    // order.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_TRUE(QString::fromStdString(names.front()).endsWith("_REG"));  // upper case first
}

TEST_F(RegisterLogger, ARowHoldsTheFormattedValues) {
    words[0x0D] = 0x0800;  // en_vbat_lo_alert set
    words[0x3A] = 8000;    // vbat
    logger log(chip, file, clocks());
    const logger::row row = log.log();
    // rowid is left to the table and comes back absent in the returned row, while datetime is the
    // wall clock with microseconds and a Z suffix.
    EXPECT_TRUE(row.at("rowid").is_absent());
    EXPECT_EQ(row.at("datetime"), value("2023-11-14T22:13:20.123456Z"));
    // Flag fields are stored as the text True or False, not as numbers.
    EXPECT_EQ(row.at("en_vbat_lo_alert"), value("True"));
    EXPECT_EQ(row.at("en_vbat_hi_alert"), value("False"));
    EXPECT_EQ(column(log, "en_vbat_lo_alert"), std::vector<QVariant>{QString("True")});
    EXPECT_EQ(column(log, "en_vbat_hi_alert"), std::vector<QVariant>{QString("False")});
    EXPECT_EQ(column(log, "datetime"), std::vector<QVariant>{QString("2023-11-14T22:13:20.123456Z")});
    // A whole register and its fields each have a column.
    EXPECT_EQ(column(log, "EN_LIMIT_ALERTS_REG"), std::vector<QVariant>{qlonglong(0x0800)});
    // vbat comes back as a real, and the table keeps the same double that the returned row holds.
    ASSERT_TRUE(row.at("vbat").is_real());
    EXPECT_DOUBLE_EQ(column(log, "vbat").at(0).toDouble(), row.at("vbat").real());
}

TEST_F(RegisterLogger, AFailedReadStoresNothing) {
    logger log(chip, file, clocks());
    // Set after construction, so the sixth read of the first dump throws and the dump is abandoned
    // before any row is written.
    fail_at_read = 5;
    EXPECT_THROW(log.interval_log(1s, 3), value_error);
    EXPECT_TRUE(column(log, "rowid").empty());
    fail_at_read.reset();
    // This word now answers with an error object; binding it into the row fails as an
    // sqlite_error, and again no row is stored.
    words[0x3A] = value(std::make_shared<value_error>("gone"));  // an error object for one word
    EXPECT_THROW(log.log(), sqlite_error);
    EXPECT_TRUE(column(log, "rowid").empty());
}

TEST_F(RegisterLogger, ASecondLoggerOnTheSameFileHasItsOwnTable) {
    logger first(chip, file, clocks());
    first.log();
    // The same wall second gives the same table name, so creating the table fails.
    EXPECT_THROW(logger(chip, file, clocks()), sqlite_error);  // the same second
    wall += 1s;
    logger second(chip, file, clocks());
    EXPECT_NE(second.table_name(), first.table_name());
    second.log();
    second.log();
    // Each logger writes only to its own table, so the first keeps its single row.
    EXPECT_EQ(column(first, "rowid").size(), 1u);
    EXPECT_EQ(column(second, "rowid"), (std::vector<QVariant>{1, 2}));
}

}  // namespace
}  // namespace tarvic
