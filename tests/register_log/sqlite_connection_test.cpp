// Names reach SQL text only quoted; a name that the driver would leave unquoted is refused.

#include "register_log/sqlite_connection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "descriptors.h"

namespace tarvic {
namespace {

TEST(SqliteConnection, NamesAreQuotedOrRefused) {
    QTemporaryDir dir;
    sqlite_connection conn(dir.filePath("names.sqlite"));
    // A table that the odd names below must never touch; its single column is checked at the end.
    conn.run("CREATE TABLE " + conn.quoted("victim") + " (a)");
    // Each name, including blanks, quotes, a dot and a semicolon, becomes a single identifier once
    // quoted; columns() takes the name unquoted.
    for (const QString& name : {QString("plain"), QString("with blank"), QString("it's"),
                               QString("a\"b"), QString("a.b"), QString("x; DROP TABLE victim")}) {
        const QString table = conn.quoted(name);
        conn.run("CREATE TABLE " + table + " (" + conn.quoted("v") + ")");
        // Values go in as bound parameters, never as text inside the statement.
        conn.run("INSERT INTO " + table + " VALUES (?)", {QVariant(7)});
        QSqlQuery back = conn.run("SELECT * FROM " + table);
        ASSERT_TRUE(back.next()) << name.toStdString();
        EXPECT_EQ(back.value(0).toInt(), 7);
        EXPECT_EQ(conn.columns(name), std::vector<QString>{"v"});
    }
    // Refused rather than quoted: the empty name, the names ending in a double quote or a closing
    // bracket, and a name with a NUL inside.
    for (const QString& name : {QString(), QString("x\"; DROP TABLE victim; --\""), QString("[a]"),
                               QString("\"victim\""), QString("a") + QChar(0) + "b"}) {
        EXPECT_THROW(conn.quoted(name), sqlite_error) << name.toStdString();
    }
    EXPECT_EQ(conn.columns("victim"), std::vector<QString>{"a"});
    // A table that does not exist gives an empty list, not an error.
    EXPECT_TRUE(conn.columns("missing").empty());
}

// A program started while a database is open, in the middle of a transaction, holds none of its
// files.
TEST(SqliteConnection, TheDatabaseFilesPassToNoStartedProgram) {
    QTemporaryDir dir;
    // Taken before the file is opened; BEGIN and an insert keep the database files open while the
    // set is taken again.
    const std::vector<std::string> before = testing::descriptors_passed_on();
    sqlite_connection conn(dir.filePath("open.sqlite"));
    conn.run("CREATE TABLE t (a)");
    conn.run("BEGIN");
    conn.run("INSERT INTO t VALUES (1)");
    EXPECT_EQ(testing::descriptors_passed_on(), before);
    conn.run("COMMIT");
}

TEST(SqliteConnection, FailuresNameTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("no_such_folder/x.sqlite");
    try {
        sqlite_connection conn(file);
        FAIL() << "opened";
    } catch (const sqlite_error& e) {
        EXPECT_NE(std::string(e.what()).find(file.toStdString()), std::string::npos) << e.what();
    }
    const QString ok = dir.filePath("ok.sqlite");
    sqlite_connection conn(ok);
    // The statement by its first word, not whole: a statement may run to kilobytes.
    try {
        conn.run("SELECT * FROM nothing_here");
        FAIL() << "ran";
    } catch (const sqlite_error& e) {
        // The message is the file's path, then the statement's first word SELECT, then the
        // driver's own text.
        EXPECT_EQ(std::string(e.what()), "SQLite database " + ok.toStdString() +
                                             ": SELECT failed: no such table: nothing_here");
    }
}

TEST(SqliteConnection, ValuesAreBoundByKind) {
    // Whole numbers bind as qlonglong, reals as double, text as QString and an absent value as a
    // null QVariant; an error value cannot be bound and throws.
    EXPECT_EQ(bound_value(value(5), "c"), QVariant(qlonglong(5)));
    EXPECT_EQ(bound_value(value(2.5), "c"), QVariant(2.5));
    EXPECT_EQ(bound_value(value("True"), "c"), QVariant(QString("True")));
    EXPECT_TRUE(bound_value(value(), "c").isNull());
    EXPECT_THROW(bound_value(value(std::make_shared<sqlite_error>("gone")), "c"), sqlite_error);
}

}  // namespace
}  // namespace tarvic
