#include "register_log/sqlite_connection.h"

#include <QSqlDriver>
#include <atomic>
#include <stdexcept>

namespace tarvic {

namespace {

QString next_connection_name() {
    static std::atomic<int> counter = 0;
    return QStringLiteral("tarvic_sqlite_%1").arg(++counter);
}

// A statement as a failure names it: its first word ("INSERT", "CREATE", "COMMIT"). The whole
// statement may run to kilobytes (one placeholder or column per field) and tells the user nothing.
QString statement_kind(const QString& sql) {
    return sql.trimmed().section(' ', 0, 0).toUpper();
}

// SQLite's own words ("database or disk is full"); Qt's words for what it was doing ("Unable to
// fetch row") only when SQLite gave none.
QString reason_of(const QSqlError& failure) {
    return failure.databaseText().isEmpty() ? failure.text() : failure.databaseText();
}

// SQLite's primary result code SQLITE_BUSY: another connection holds a lock that the statement
// needs. Qt reports SQLite's extended codes, whose low byte is the primary one.
bool busy(const QSqlError& failure) {
    constexpr int sqlite_busy_code = 5;
    return (failure.nativeErrorCode().toInt() & 0xff) == sqlite_busy_code;
}

}  // namespace

QVariant bound_value(const value& v, const std::string& column) {
    if (v.is_whole()) {
        return QVariant(static_cast<qlonglong>(v.whole()));
    }
    if (v.is_real()) {
        return QVariant(v.real());
    }
    if (v.is_text()) {
        return QVariant(QString::fromStdString(v.text()));
    }
    if (v.is_error()) {
        throw sqlite_error("Cannot store the error object of " + column + ": " + to_text(v));
    }
    return QVariant();
}

sqlite_connection::sqlite_connection(const QString& file, when_locked locked)
    : file_(file), name_(next_connection_name()), thread_(QThread::currentThread()) {
    db_ = QSqlDatabase::addDatabase("QSQLITE", name_);
    db_.setDatabaseName(file);
    if (locked == when_locked::fail_at_once) {
        db_.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    }
    if (!db_.open()) {
        const QSqlError failure = db_.lastError();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        fail("open", failure);
    }
}

sqlite_connection::~sqlite_connection() {
    db_.close();
    db_ = QSqlDatabase();  // the last handle goes before the connection is removed
    QSqlDatabase::removeDatabase(name_);
}

QString sqlite_connection::quoted(const QString& name) const {
    QString doubled = name;
    doubled.replace('"', "\"\"");
    const QString safe = '"' + doubled + '"';
    if (name.isEmpty() || name.contains(QChar(0)) ||
        db_.driver()->escapeIdentifier(name, QSqlDriver::FieldName) != safe) {
        throw sqlite_error("The name '" + name.toStdString() + "' cannot be used in " +
                           file_.toStdString() +
                           ": it must not be empty, begin or end with a double quote, or hold "
                           "both [ and ]");
    }
    return safe;
}

QSqlQuery sqlite_connection::prepare(const QString& sql) {
    check_thread();
    QSqlQuery query(db_);
    if (!query.prepare(sql)) {
        fail(statement_kind(sql), query.lastError());
    }
    return query;
}

void sqlite_connection::run(QSqlQuery& prepared, const std::vector<QVariant>& values) {
    check_thread();
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        prepared.bindValue(i, values[static_cast<std::size_t>(i)]);
    }
    if (!prepared.exec()) {
        fail(statement_kind(prepared.lastQuery()), prepared.lastError());
    }
}

QSqlQuery sqlite_connection::run(const QString& sql, const std::vector<QVariant>& values) {
    QSqlQuery query = prepare(sql);
    run(query, values);
    return query;
}

std::vector<QString> sqlite_connection::columns(const QString& table) {
    QSqlQuery info = run("PRAGMA table_info(" + quoted(table) + ")");
    std::vector<QString> names;
    while (info.next()) {
        names.push_back(info.value(1).toString());  // cid, name, type, ...
    }
    return names;
}

void sqlite_connection::check_thread() const {
    if (QThread::currentThread() != thread_) {
        throw std::logic_error("An SQLite connection is used only on the thread that opened it");
    }
}

void sqlite_connection::fail(const QString& what, const QSqlError& failure) const {
    const std::string text = QStringLiteral("SQLite database %1: %2 failed: %3")
                                 .arg(file_, what, reason_of(failure))
                                 .toStdString();
    if (busy(failure)) {
        throw sqlite_busy(text);
    }
    throw sqlite_error(text);
}

}  // namespace tarvic
