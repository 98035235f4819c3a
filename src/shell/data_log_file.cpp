/*
 * Writes a run's spooled samples as a CSV file or as a new SQLite table, and checks a path before
 * a run. CSV output goes through QSaveFile, so the target is replaced only when the whole file
 * commits. SQLite output runs in one transaction that is rolled back on any failure, after which
 * the files the save itself created are deleted. The pre-run checks examine the folder and the
 * file and, for a database, look for an existing Data table under a write lock. log_destinations
 * lists fallback names for samples the chosen path could not take.
 */
#include "shell/data_log_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "browser/user_file.h"
#include "core/timestamp.h"
#include "engine/value.h"
#include "register_log/sqlite_connection.h"
#include "shell/csv_row.h"
#include "shell/sample_spool.h"

namespace tarvic {

namespace {

// Reals go out as their shortest round-tripping text; every other value goes out in its plain text
// form.
QString csv_text(const value& v) {
    return QString::fromStdString(v.is_real() ? shortest_real_text(v.real()) : to_text(v));
}

void write_csv(const QString& path, const std::vector<std::string>& names, sample_spool& samples) {
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failure
    // partway leaves any earlier file untouched.
    QSaveFile file(path);
    // Every failure leaves by throwing data_log_error that names the path; the uncommitted
    // QSaveFile then discards what was written.
    auto fail = [&](const QString& reason) {
        throw data_log_error(QString("Cannot write %1: %2").arg(path, reason).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file.errorString());
    }
    QStringList header{"Datapoint", "Elapsed Time"};
    for (const auto& name : names) {
        header << QString::fromStdString(name);
    }
    auto put = [&](const QStringList& fields) {
        if (file.write(csv_line(fields).toUtf8()) < 0) {
            fail(write_failure_reason(file));
        }
    };
    put(header);
    // One row list is reused for every sample instead of being rebuilt for each one.
    QStringList row;
    samples.for_each([&](std::size_t number, double elapsed, const std::vector<value>& values) {
        row.clear();
        row << QString::number(number) << QString::fromStdString(shortest_real_text(elapsed));
        for (const auto& v : values) {
            row << csv_text(v);
        }
        put(row);
    });
    if (!commit_whole(file)) {
        fail(file.errorString());
    }
}

QString column_list(sqlite_connection& db, const std::vector<std::string>& names) {
    // Each name goes through db.quoted; for fields a and b the list reads datapoint INTEGER
    // PRIMARY KEY, Elapsed_Time TEXT, a TEXT, b TEXT.
    QString columns =
        db.quoted("datapoint") + " INTEGER PRIMARY KEY, " + db.quoted("Elapsed_Time") + " TEXT";
    for (const auto& name : names) {
        columns += ", " + db.quoted(QString::fromStdString(name)) + " TEXT";
    }
    return columns;
}

void fill_sqlite(sqlite_connection& db, const std::vector<std::string>& names,
                 sample_spool& samples) {
    // Refuses before any transaction begins when Data already has columns, so an existing table is
    // left untouched.
    if (!db.columns("Data").empty()) {
        throw data_log_error("SQLite database " + db.file().toStdString() +
                             " already holds a table Data");
    }
    db.run("BEGIN");
    try {
        db.run("CREATE TABLE " + db.quoted("Data") + " (" + column_list(db, names) + ")");
        // Two placeholders for datapoint and Elapsed_Time plus one per name: three names give ?,
        // ?, ?, ?, ?.
        QString marks = "?, ?";
        for (std::size_t i = 0; i < names.size(); ++i) {
            marks += ", ?";
        }
        QSqlQuery insert =
            db.prepare("INSERT INTO " + db.quoted("Data") + " VALUES (" + marks + ")");
        std::vector<QVariant> row;
        samples.for_each([&](std::size_t number, double elapsed, const std::vector<value>& values) {
            row.clear();
            // The sample number is bound as an integer so that it fills the INTEGER PRIMARY KEY;
            // the elapsed time uses real_text, not the CSV's shortest text, and every field value
            // is bound as text.
            row.emplace_back(static_cast<qulonglong>(number));
            row.emplace_back(QString::fromStdString(real_text(elapsed)));
            for (const auto& v : values) {
                row.emplace_back(QString::fromStdString(to_text(v)));
            }
            db.run(insert, row);
        });
        insert.finish();
        db.run("COMMIT");
    } catch (...) {
        try {
            db.run("ROLLBACK");
        } catch (const std::exception&) {
        }
        throw;
    }
}

// The files of a database: the file itself, its rollback journal, and the write-ahead log with
// its index, which SQLite makes beside it while it writes.
std::vector<QString> database_files(const QString& path) {
    return {path, path + "-journal", path + "-wal", path + "-shm"};
}

// A save that fails in a database that was there before may leave its journal holding the pages
// it changed; SQLite puts them back the next time it reads the database. False when it cannot:
// the journal is then all that can restore the database, and stays.
bool earlier_database_restored(const QString& path) {
    try {
        sqlite_connection db(path);
        db.columns("Data");
        return true;
    } catch (const sqlite_error&) {
        return false;
    }
}

void write_sqlite(const QString& path, const std::vector<std::string>& names,
                  sample_spool& samples) {
    // The four database files that exist are noted before the connection opens, so that afterwards
    // the files this save created can be told apart.
    const bool earlier = QFileInfo::exists(path);
    std::vector<QString> made;
    for (const QString& file : database_files(path)) {
        if (!QFileInfo::exists(file)) {
            made.push_back(file);
        }
    }
    // Only the files that the failed save made go, never one that was there before.
    const auto remove_made = [&] {
        // When the database existed before and cannot be reopened, nothing is removed, since its
        // journal may be all that can restore it.
        if (earlier && !earlier_database_restored(path)) {
            return;
        }
        for (const QString& file : made) {
            QFile::remove(file);
        }
    };
    try {
        sqlite_connection db(path);
        fill_sqlite(db, names, samples);
    } catch (const sqlite_error& failure) {
        remove_made();
        throw data_log_error(failure.what());
    } catch (...) {
        remove_made();
        throw;
    }
}

// A new name for samples the chosen path could not take, in the folder.
QString unsaved_name(const QString& chosen, const QDir& folder) {
    const QFileInfo file(chosen);
    // For report.csv in a folder that already holds report_unsaved.csv and report_unsaved_2.csv,
    // this gives report_unsaved_3.csv; a name without a suffix gets none.
    const QString stem = file.completeBaseName() + "_unsaved";
    const QString suffix = file.suffix().isEmpty() ? QString() : "." + file.suffix();
    QString candidate = folder.filePath(stem + suffix);
    for (int n = 2; QFileInfo::exists(candidate); ++n) {
        candidate = folder.filePath(stem + "_" + QString::number(n) + suffix);
    }
    return candidate;
}

}  // namespace

std::optional<data_log_form> data_log_form_of(const QString& path) {
    // lastIndexOf gives -1 when there is no dot, so mid(0) takes the whole path: data.csv gives
    // csv, while data.CSV and data give nothing.
    const QString extension = path.mid(path.lastIndexOf('.') + 1);
    if (extension == "csv") {
        return data_log_form::csv;
    }
    if (extension == "sqlite") {
        return data_log_form::sqlite;
    }
    return std::nullopt;
}

QString log_timestamp(std::chrono::system_clock::time_point time) {
    // The fraction of the second in whole microseconds, from 0 to 999999: the floor to
    // microseconds minus the floor to seconds.
    const auto micro = std::chrono::floor<std::chrono::microseconds>(time.time_since_epoch()) -
                       std::chrono::floor<std::chrono::seconds>(time.time_since_epoch());
    QString text = QString::fromStdString(local_time_text(time, "%Y-%m-%d-%H-%M-%S"));
    if (micro.count() != 0) {
        // Zero-padded to six digits, so 42 microseconds reads -000042.
        text += QString("-%1").arg(micro.count(), 6, 10, QChar('0'));
    }
    return text;
}

QString with_timestamp(const QString& path, std::chrono::system_clock::time_point time) {
    // Every occurrence is replaced; a path without the marker comes back unchanged.
    return QString(path).replace("[timestamp]", log_timestamp(time));
}

std::optional<run_refusal> data_log_obstacle(const QString& path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString folder_name = QDir::toNativeSeparators(folder.filePath());
    // The folder checks come first, since a missing file in a writable folder is acceptable.
    if (!folder.isDir()) {
        return run_refusal{"the folder " + folder_name + " does not exist",
                           "Choose a folder that exists."};
    }
    if (!folder.isWritable()) {
        return run_refusal{"the folder " + folder_name + " is not writable",
                           "Choose a folder that you may write to."};
    }
    if (!file.exists()) {
        return std::nullopt;
    }
    if (file.isDir()) {
        return run_refusal{path + " is a folder", "Choose a file name."};
    }
    QFile probe(path);
    // Opened for append, so checking an existing file does not truncate it.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return run_refusal{path + " cannot be written: " + probe.errorString(),
                           "Choose another file."};
    }
    return std::nullopt;
}

std::optional<run_refusal> database_obstacle(const QString& path) {
    // Only an existing regular file is opened; any other path leaves nothing to look in.
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    try {
        // Fails at once on a lock instead of waiting, so a database held elsewhere surfaces as
        // sqlite_busy.
        sqlite_connection db(path, sqlite_connection::when_locked::fail_at_once);
        // The table is looked for under the write lock that the save takes: without a lock, a
        // database that another program holds can look as if it had no tables at all.
        db.run("BEGIN IMMEDIATE");
        const bool taken = !db.columns("Data").empty();
        // Rolled back at once: the check changes nothing and keeps no lock.
        db.run("ROLLBACK");
        if (taken) {
            return run_refusal{"the SQLite database " + path + " already holds a table Data",
                               "Choose another file."};
        }
    } catch (const sqlite_busy& failure) {
        // Busy is thrown as database_held rather than returned as a refusal, so the caller can
        // check again later; any other SQLite error refuses the path.
        throw database_held(failure.what());
    } catch (const sqlite_error& failure) {
        return run_refusal{QString::fromStdString(failure.what()), "Choose another file."};
    }
    return std::nullopt;
}

void write_data_log(const QString& path, data_log_form form, const std::vector<std::string>& names,
                    sample_spool& samples) {
    try {
        if (form == data_log_form::csv) {
            write_csv(path, names, samples);
        } else {
            write_sqlite(path, names, samples);
        }
    } catch (const data_log_error&) {
        throw;
    } catch (const std::exception& failure) {
        throw data_log_error("Cannot write " + path.toStdString() + ": " + failure.what());
    }
}

std::vector<QString> log_destinations(const QString& chosen, const QString& default_folder) {
    const QDir beside = QFileInfo(chosen).absoluteDir();
    std::vector<QString> places{chosen, unsaved_name(chosen, beside)};
    // The default folder is compared by absolute path: a chosen file inside it gives two places, a
    // file anywhere else gives three.
    if (QDir(default_folder).absolutePath() != beside.absolutePath()) {
        places.push_back(unsaved_name(chosen, QDir(default_folder)));
    }
    return places;
}

}  // namespace tarvic
