#pragma once
// The register logger: dumps of a chip object's whole register map (every bit field and every
// whole register, each read and formatted) as rows of a new SQLite table, once on request or
// repeatedly at a fixed interval. Each logger creates its own table, named after the local time of
// its construction, and commits every row on its own. It runs on its caller's thread, and only on
// the thread that built it.

#include <QSqlQuery>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/value.h"
#include "register_log/sqlite_connection.h"
#include "core/timestamp.h"

namespace tarvic {

class Tarvic;

// The logger's clocks and its pause; tests replace them.
struct logger_clocks {
    std::function<wall_clock::time_point()> wall = [] { return wall_clock::now(); };
    std::function<std::chrono::steady_clock::time_point()> steady = [] {
        return std::chrono::steady_clock::now();
    };
    std::function<void(std::chrono::steady_clock::duration)> sleep;  // empty: the thread sleeps
};

class logger {
  public:
    // Column name to the value stored: "rowid" absent (SQLite numbers the rows), "datetime" the
    // UTC time of the dump, then every entry's value.
    using row = std::map<std::string, value>;

    // Opens the database file (relative to the working folder; SQLite creates it) and creates the
    // table "log_%Y_%m_%d_%H_%M_%S" of the local time now. sqlite_error when the file cannot be
    // opened or the table exists (two loggers built within one second on one file).
    explicit logger(const Tarvic& chip, const QString& database = "data_log.sqlite",
                    logger_clocks clocks = {});

    const std::string& table_name() const { return table_name_; }
    const QString& database() const { return conn_.file(); }

    // Reads every entry once (one bus read each), stores the row and returns it. A failed read
    // ends the dump before anything is stored; an error object in place of a value fails the
    // insertion.
    row log();

    // Stores a dump every interval (at once when a dump took longer), printing "Memory stored to
    // row {} at {}" with the rows counted from 0, until `maximum` rows are stored; without a
    // maximum it never returns. A failure ends it; rows stored before stay.
    void interval_log(std::chrono::duration<double> interval,
                      std::optional<std::int64_t> maximum = std::nullopt);

  private:
    void create_table();
    void pause(std::chrono::steady_clock::duration time) const;

    const Tarvic& chip_;
    logger_clocks clocks_;
    std::vector<std::string> columns_;  // the entry names in ascending character order
    std::string table_name_;
    sqlite_connection conn_;
    QSqlQuery insert_;
};

}  // namespace tarvic
