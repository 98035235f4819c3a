#pragma once
// The logger component behind the register browser's logger front end: it records chosen fields
// of a chip object, and the channel-data maps that the browser receives, into one table of an
// SQLite database. Table layout, one row per value:
//   record   INTEGER  one number per recorded map or log call, counting on from the table's last
//   datetime TEXT     UTC time of the record, "%Y-%m-%dT%H:%M:%S.%fZ"
//   source   TEXT     "log" (fields read and formatted by log) or "data" (a raw map of log_data)
//   name     TEXT     the field name
//   value             whole number, real or text; NULL for an error
//   error    TEXT     the error object's text in place of a value, else NULL
// The component lives on the thread that built it (the GUI thread); only log may run on another
// thread (the worker's), where it opens a connection of its own for the call.

#include <QString>
#include <QThread>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/value.h"
#include "register_log/sqlite_connection.h"

namespace tarvic {

class Tarvic;

class sqlite_channel_logger {
  public:
    using data_map = std::map<std::string, value>;

    // Opens or creates the database file; sqlite_error when it cannot.
    sqlite_channel_logger(const Tarvic& chip, const QString& database);

    // Records go into the table, after the rows it holds; it is created when missing. A table of
    // another layout is refused.
    void append_table(const QString& table);
    // Records go into a table that starts empty; an existing one is replaced only when asked.
    void new_table(const QString& table, bool replace_table);
    // journal_mode: DELETE, TRUNCATE, PERSIST, MEMORY, WAL or OFF; synchronous: OFF, NORMAL, FULL
    // or EXTRA; timeout_ms: how long a write waits for another connection's lock.
    void set_journal_mode(const QString& journal_mode, const QString& synchronous, int timeout_ms);

    void remove_all_channels_and_sub_groups();
    // A field whose value log reads through the chip object.
    void add(const std::string& channel);
    // Reads every channel now, on the calling thread, and records the values as one record.
    void log();
    // Records the map; with only_if_changed, only when it differs from the last map recorded here.
    void log_data(const data_map& data, bool only_if_changed = false);
    // Ends recording and releases the database; a log already posted still records.
    void stop();

    const QString& database() const { return database_; }
    const QString& table() const { return table_; }

  private:
    struct settings {
        QString journal_mode = "DELETE";
        QString synchronous = "FULL";
        int timeout_ms = 0;
    };
    void apply(sqlite_connection& conn, const settings& chosen) const;
    void record(sqlite_connection& conn, const QString& table, const char* source,
                const data_map& values);
    void create_table(sqlite_connection& conn);
    sqlite_connection& owner_connection();

    const Tarvic& chip_;
    QString database_;
    QThread* owner_thread_;
    std::unique_ptr<sqlite_connection> owner_;  // the building thread's; gone after stop
    mutable std::mutex mutex_;                  // guards what log reads on another thread
    QString table_;
    settings settings_;
    std::vector<std::string> channels_;
    std::unique_ptr<data_map> last_recorded_;
};

}  // namespace tarvic
