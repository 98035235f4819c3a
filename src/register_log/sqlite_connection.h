#pragma once
// One SQLite connection through Qt Sql, as every SQLite user of the system holds it: opened on the
// thread that uses it, under a connection name of its own, closed and removed when it goes. Values
// are always bound; names go into statements only quoted as SQLite quotes identifiers.

#include <QSqlDatabase>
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

// A value as SQLite stores it: a whole number, a real, a text, or NULL for an absent value. An
// error object has no stored form: sqlite_error naming the column.
QVariant bound_value(const value& v, const std::string& column);

class sqlite_connection {
  public:
    // Opens (SQLite creates it when missing) the database file; sqlite_error when it cannot.
    explicit sqlite_connection(const QString& file);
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
    // run.sqlite: INSERT failed: database or disk is full"). Only on the opening thread.
    QSqlQuery run(const QString& sql, const std::vector<QVariant>& values = {});
    // Runs a statement prepared by prepare() with new values bound in order.
    void run(QSqlQuery& prepared, const std::vector<QVariant>& values);
    QSqlQuery prepare(const QString& sql);

    // The column names of the table, in order; empty when there is no such table.
    std::vector<QString> columns(const QString& table);

  private:
    void check_thread() const;
    [[noreturn]] void fail(const QString& what, const QString& reason) const;

    QString file_;
    QString name_;
    QThread* thread_;
    QSqlDatabase db_;
};

}  // namespace tarvic
