/*
 * Writes dumps of one chip object's registers into a table of an SQLite database. The constructor
 * fixes the columns as the sorted entry names, then creates the table and prepares the insert.
 * log() then only binds values: a null rowid, the UTC time, and one value per column in that
 * sorted order. interval_log repeats log() on a steady-clock schedule, sleeping through the clock
 * hook when one is set and through the thread otherwise.
 */
#include "register_log/logger.h"

#include <algorithm>
#include <thread>

#include "core/console.h"
#include "engine/tarvic.h"

namespace tarvic {

namespace {

std::vector<std::string> sorted_names(const Tarvic& chip) {
    std::vector<std::string> names = chip.keys();
    std::sort(names.begin(), names.end());  // character order: upper-case registers first
    return names;
}

}  // namespace

// table_name_ reads clocks_, which is declared and so initialized before it; create_table runs
// last, once conn_ has opened the file.
logger::logger(const Tarvic& chip, const QString& database, logger_clocks clocks)
    : chip_(chip),
      clocks_(std::move(clocks)),
      columns_(sorted_names(chip)),
      table_name_("log_" + local_time_text(clocks_.wall(), "%Y_%m_%d_%H_%M_%S")),
      conn_(database) {
    create_table();
}

void logger::create_table() {
    const QString table = conn_.quoted(QString::fromStdString(table_name_));
    QString definition = conn_.quoted("rowid") + " INTEGER PRIMARY KEY, " +
                         conn_.quoted("datetime") + " DATETIME";
    QString names = conn_.quoted("rowid") + ", " + conn_.quoted("datetime");
    QString placeholders = "?,?";
    for (const std::string& column : columns_) {
        const QString name = conn_.quoted(QString::fromStdString(column));
        definition += ", " + name;
        names += ", " + name;
        placeholders += ",?";
    }
    conn_.run("CREATE TABLE " + table + " (" + definition + ");");
    insert_ = conn_.prepare("INSERT INTO " + table + " (" + names + ") VALUES (" + placeholders +
                            ");");
}

logger::row logger::log() {
    const std::string datetime = utc_timestamp(clocks_.wall());
    row stored;
    for (const std::string& name : chip_.keys()) {
        stored.emplace(name, chip_.get(name));
    }
    // The null first value lets SQLite assign the INTEGER PRIMARY KEY rowid.
    std::vector<QVariant> values{QVariant(), QVariant(QString::fromStdString(datetime))};
    for (const std::string& column : columns_) {
        // columns_ was fixed at construction; std::map::at throws std::out_of_range if
        // chip_.keys() no longer yields one of those names.
        values.push_back(bound_value(stored.at(column), column));
    }
    // Outside a transaction SQLite commits each statement on its own: every row is committed.
    conn_.run(insert_, values);
    // Returned empty, because the rowid SQLite assigned is not read back.
    stored.emplace("rowid", value());
    stored.emplace("datetime", datetime);
    return stored;
}

void logger::interval_log(std::chrono::duration<double> interval,
                          std::optional<std::int64_t> maximum) {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
    // The limit is checked before each dump. With maximum 3, rows are logged at counts 1 to 3
    // (printed as rows 0 to 2) and the loop returns at count 4; a maximum of 0 stores nothing.
    for (std::int64_t count = 1;; ++count) {
        const auto started = clocks_.steady();
        if (maximum && count > *maximum) {
            return;
        }
        log();
        console::print("Memory stored to row " + std::to_string(count - 1) + " at " +
                       local_time_text(clocks_.wall(), "%Y-%m-%d %H:%M:%S"));
        // With a 1 s period, a 0.3 s dump sleeps 0.7 s. A 1.2 s dump gives a negative remainder,
        // so the next dump starts at once, with no catch-up for the lost time.
        const auto left = period - (clocks_.steady() - started);
        if (left > std::chrono::steady_clock::duration::zero()) {
            pause(left);
        }
    }
}

void logger::pause(std::chrono::steady_clock::duration time) const {
    if (clocks_.sleep) {
        clocks_.sleep(time);
    } else {
        std::this_thread::sleep_for(time);
    }
}

}  // namespace tarvic
