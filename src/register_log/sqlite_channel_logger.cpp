#include "register_log/sqlite_channel_logger.h"

#include <algorithm>
#include <array>

#include "engine/tarvic.h"
#include "core/timestamp.h"

namespace tarvic {

namespace {

// This order must match the six placeholders of record's INSERT, which names no columns;
// append_table compares an existing table against it in order.
const std::array<QString, 6> table_columns = {"record", "datetime", "source",
                                              "name",   "value",    "error"};
const std::array<QString, 6> journal_modes = {"DELETE", "TRUNCATE", "PERSIST",
                                              "MEMORY", "WAL",      "OFF"};
const std::array<QString, 4> synchronous_modes = {"OFF", "NORMAL", "FULL", "EXTRA"};

template <std::size_t N>
QString one_of(const QString& given, const std::array<QString, N>& allowed, const char* what) {
    const QString upper = given.toUpper();
    if (std::find(allowed.begin(), allowed.end(), upper) == allowed.end()) {
        throw sqlite_error(std::string("Not an SQLite ") + what + ": " + given.toStdString());
    }
    return upper;
}

// Error objects are new with every read: two maps are the same when every error has the same
// kind and text.
bool same_value(const value& a, const value& b) {
    if (a.is_error() && b.is_error()) {
        return std::string(a.error()->kind()) == b.error()->kind() &&
               std::string(a.error()->what()) == b.error()->what();
    }
    return a == b;
}

bool same_map(const sqlite_channel_logger::data_map& a, const sqlite_channel_logger::data_map& b) {
    // Pairs are compared in iteration order; maps of different sizes are never the same.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && same_value(x.second, y.second);
    });
}

}  // namespace

sqlite_channel_logger::sqlite_channel_logger(const Tarvic& chip, const QString& database)
    : chip_(chip),
      database_(database),
      owner_thread_(QThread::currentThread()),
      owner_(std::make_unique<sqlite_connection>(database)) {}

// Every method that needs the owner thread's connection passes through here, so after stop() they
// throw sqlite_error.
sqlite_connection& sqlite_channel_logger::owner_connection() {
    if (!owner_) {
        throw sqlite_error("The logger of " + database_.toStdString() + " is stopped");
    }
    return *owner_;
}

void sqlite_channel_logger::create_table(sqlite_connection& conn) {
    QString columns;
    for (const QString& column : table_columns) {
        columns += (columns.isEmpty() ? "" : ", ") + conn.quoted(column);
    }
    conn.run("CREATE TABLE " + conn.quoted(table_) + " (" + columns + ")");
}

void sqlite_channel_logger::append_table(const QString& table) {
    sqlite_connection& conn = owner_connection();
    conn.quoted(table);  // refuses a name that cannot be quoted before anything changes
    const std::vector<QString> existing = conn.columns(table);
    // A table that does not exist reports no columns and is created. An existing table with the
    // same six columns is reused, and its record numbers continue from the stored maximum.
    if (!existing.empty() &&
        !std::equal(existing.begin(), existing.end(), table_columns.begin(), table_columns.end())) {
        throw sqlite_error("Table " + table.toStdString() + " of " + database_.toStdString() +
                           " holds other columns than the logger writes; choose another table "
                           "or replace it");
    }
    std::lock_guard lock(mutex_);
    table_ = table;
    if (existing.empty()) {
        create_table(conn);
    }
}

// With replace_table set, an existing table and all its rows are dropped and recreated empty.
void sqlite_channel_logger::new_table(const QString& table, bool replace_table) {
    sqlite_connection& conn = owner_connection();
    const bool exists = !conn.columns(table).empty();
    if (exists && !replace_table) {
        throw sqlite_error("Table " + table.toStdString() + " of " + database_.toStdString() +
                           " already exists");
    }
    std::lock_guard lock(mutex_);
    table_ = table;
    if (exists) {
        conn.run("DROP TABLE " + conn.quoted(table_));
    }
    create_table(conn);
}

void sqlite_channel_logger::set_journal_mode(const QString& journal_mode,
                                             const QString& synchronous, int timeout_ms) {
    // Both names are checked before the time-out, so an unknown mode is reported ahead of a
    // negative time-out.
    settings chosen{one_of(journal_mode, journal_modes, "journal mode"),
                    one_of(synchronous, synchronous_modes, "synchronous setting"), timeout_ms};
    if (timeout_ms < 0) {
        throw sqlite_error("An SQLite lock time-out cannot be negative");
    }
    // settings_ changes only after apply succeeds, so a refused mode leaves the settings that
    // other threads' log() calls use unchanged.
    apply(owner_connection(), chosen);
    std::lock_guard lock(mutex_);
    settings_ = chosen;
}

// Keywords and a number from the fixed lists above: nothing typed by a user reaches this text.
void sqlite_channel_logger::apply(sqlite_connection& conn, const settings& chosen) const {
    QSqlQuery mode = conn.run("PRAGMA journal_mode=" + chosen.journal_mode);
    if (!mode.next() || mode.value(0).toString().toUpper() != chosen.journal_mode) {
        throw sqlite_error("SQLite database " + database_.toStdString() + " cannot use the " +
                           chosen.journal_mode.toStdString() + " journal mode");
    }
    conn.run("PRAGMA synchronous=" + chosen.synchronous);
    conn.run("PRAGMA busy_timeout=" + QString::number(chosen.timeout_ms));
}

void sqlite_channel_logger::remove_all_channels_and_sub_groups() {
    std::lock_guard lock(mutex_);
    channels_.clear();
}

void sqlite_channel_logger::add(const std::string& channel) {
    std::lock_guard lock(mutex_);
    channels_.push_back(channel);
}

void sqlite_channel_logger::log() {
    std::vector<std::string> channels;
    settings chosen;
    QString table;
    {
        std::lock_guard lock(mutex_);
        channels = channels_;
        chosen = settings_;
        table = table_;
    }
    data_map values;
    for (const std::string& name : channels) {
        values[name] = chip_.get(name);
    }
    if (owner_ && QThread::currentThread() == owner_thread_) {
        record(*owner_, table, "log", values);
        return;
    }
    sqlite_connection conn(database_);
    apply(conn, chosen);
    record(conn, table, "log", values);
}

void sqlite_channel_logger::log_data(const data_map& data, bool only_if_changed) {
    sqlite_connection& conn = owner_connection();
    // The first call always writes. Passing only_if_changed as false still replaces the remembered
    // map after writing.
    if (only_if_changed && last_recorded_ && same_map(*last_recorded_, data)) {
        return;
    }
    record(conn, table_, "data", data);
    // Set only after record succeeds, so a failed write is not taken as recorded.
    last_recorded_ = std::make_unique<data_map>(data);
}

void sqlite_channel_logger::record(sqlite_connection& conn, const QString& table,
                                   const char* source, const data_map& values) {
    if (table.isEmpty()) {
        throw sqlite_error("The logger of " + database_.toStdString() + " has no table yet");
    }
    const QString name = conn.quoted(table);
    const QVariant datetime = QString::fromStdString(utc_timestamp(wall_clock::now()));
    // The write lock first, so that the record number stays unique beside other connections.
    conn.run("BEGIN IMMEDIATE");
    try {
        QSqlQuery last = conn.run("SELECT COALESCE(MAX(" + conn.quoted("record") + "), 0) FROM " +
                                  name);
        last.next();
        // An empty table gives COALESCE 0, so the record number is 1; a stored maximum of 7 gives
        // 8. Every field of this dump shares the number and the datetime.
        const QVariant number = last.value(0).toLongLong() + 1;
        QSqlQuery insert = conn.prepare("INSERT INTO " + name + " VALUES (?, ?, ?, ?, ?, ?)");
        for (const auto& [field, v] : values) {
            // An error value stores a null value and its text in the error column; any other value
            // is bound, and its error column is null.
            const QVariant error_text =
                v.is_error() ? QVariant(QString::fromStdString(to_text(v))) : QVariant();
            conn.run(insert, {number, datetime, QString(source), QString::fromStdString(field),
                              v.is_error() ? QVariant() : bound_value(v, field), error_text});
        }
        conn.run("COMMIT");
    } catch (...) {
        // A failing ROLLBACK is swallowed so that throw rethrows the original exception.
        try {
            conn.run("ROLLBACK");
        } catch (const sqlite_error&) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
}

void sqlite_channel_logger::stop() {
    // After this, owner-only methods throw, while log() keeps working through its own per-call
    // connections.
    owner_.reset();
}

}  // namespace tarvic
