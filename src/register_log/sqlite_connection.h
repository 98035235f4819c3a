#pragma once
// One SQLite connection through Qt Sql, as every SQLite user of the system holds it: opened on the
// thread that uses it, under a connection name of its own, closed and removed when it goes. Values
// are always bound; names go into statements only quoted as SQLite quotes identifiers.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QThread>
#include <QVariant>
#include <vector>

#include "core/error.h"
#include "engine/value.h"

namespace tarvic {

// A failure of an SQLite database; the text names the file and the reason.
class sqlite_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(sqlite_error)
};

// A statement that failed because another connection, of this program or another, holds a lock
// on the database that the statement needs; it may go through once that connection lets go.
class sqlite_busy : public sqlite_error {
  public:
    using sqlite_error::sqlite_error;
    TARVIC_ERROR_KIND(sqlite_busy)
};

// A value as SQLite stores it: a whole number, a real, a text, or NULL for an absent value. An
// error object has no stored form: sqlite_error naming the column.
QVariant bound_value(const value& v, const std::string& column);

class sqlite_connection {
  public:
    // What a statement does when another connection holds the lock it needs: waits for it a few
    // seconds (Qt's SQLite default) before it fails, or fails at once, for a caller that waits in
    // a way of its own.
    enum class when_locked { wait_a_while, fail_at_once };

    // Opens (SQLite creates it when missing) the database file; sqlite_error when it cannot.
    explicit sqlite_connection(const QString& file, when_locked locked = when_locked::wait_a_while);
    ~sqlite_connection();
    sqlite_connection(const sqlite_connection&) = delete;
    sqlite_connection& operator=(const sqlite_connection&) = delete;

    const QString& file() const { return file_; }

    // The name quoted as an SQLite identifier by the driver. A name that the driver would pass on
    // unquoted (empty, beginning or ending with a double quote, holding both "[" and "]") or that
    // holds a NUL character is refused with sqlite_error, so no name ever changes a statement.
    QString quoted(const QString& name) const;

    // Prepares the statement and runs it with the values bound in order; sqlite_error naming the
    // file, the statement's first word and SQLite's reason when either fails ("SQLite database
    // run.sqlite: INSERT failed: database or disk is full"), sqlite_busy when the reason is a lock
    // that another connection holds. Only on the opening thread.
    QSqlQuery run(const QString& sql, const std::vector<QVariant>& values = {});
    // Runs a statement prepared by prepare() with new values bound in order.
    void run(QSqlQuery& prepared, const std::vector<QVariant>& values);
    QSqlQuery prepare(const QString& sql);

    // The column names of the table, in order; empty when there is no such table.
    std::vector<QString> columns(const QString& table);

  private:
    void check_thread() const;
    [[noreturn]] void fail(const QString& what, const QSqlError& failure) const;

    QString file_;
    QString name_;
    QThread* thread_;
    QSqlDatabase db_;
};

}  // namespace tarvic
