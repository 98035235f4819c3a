// The data logger's files: the settings file, the output path's form and time stamp, and the
// samples kept on disk during a run.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <ctime>

#include "core/error.h"
#include "register_log/sqlite_connection.h"
#include "shell/csv_row.h"
#include "shell/data_log_file.h"
#include "shell/logger_settings.h"
#include "shell/sample_spool.h"
#include "shell_fixture.h"
#include "small_disk.h"

namespace tarvic {
namespace {

// Settings with two fields and a path that holds a comma, quotes and the [timestamp] mark, so that
// writing them must quote the path and reading must unquote it.
logger_settings two_fields() {
    logger_settings settings;
    settings.duration = 2.5;
    settings.duration_unit = 2;
    settings.interval = 0.5;
    settings.interval_unit = 1;
    settings.read_max_speed = false;
    settings.path = "C:\\logs\\run, \"hot\" [timestamp].sqlite";
    settings.fields = {"vbat", "vin"};
    return settings;
}

// The six settings rows come in a fixed order, then one row per field, each ended by "\r\n";
// booleans are written as True and False.
TEST(LoggerSettings, TheFileHoldsOneRowPerSettingEndedByCrLf) {
    logger_settings settings = two_fields();
    // A path with no comma or quote is written bare, which lets the expected text be spelled out
    // whole.
    settings.path = "C:\\logs\\log_[timestamp].csv";
    EXPECT_EQ(logger_settings_text(settings).toStdString(),
              "Duration,2.5\r\nDurationUnit,2\r\nInterval,0.5\r\nIntervalUnit,1\r\n"
              "ReadMaxSpeed,False\r\nPath,C:\\logs\\log_[timestamp].csv\r\nvbat\r\nvin\r\n");
    // A whole number keeps one decimal: 10 is written "10.0", while 2.5 stays "2.5".
    settings.duration = 10;
    settings.read_max_speed = true;
    EXPECT_TRUE(logger_settings_text(settings).startsWith("Duration,10.0\r\n"));
    EXPECT_TRUE(logger_settings_text(settings).contains("ReadMaxSpeed,True\r\n"));
}

// Writing and then parsing gives settings equal to those written, compared field by field through
// logger_settings' own equality.
TEST(LoggerSettings, WrittenSettingsReadBackTheSame) {
    const logger_settings settings = two_fields();
    EXPECT_EQ(parse_logger_settings(logger_settings_text(settings)), settings);
}

TEST(LoggerSettings, EveryDigitAndOnlyNamedFieldsComeBack) {
    logger_settings settings = two_fields();
    // Sixteen significant digits must survive the round trip, so the written text must hold every
    // digit the double needs.
    settings.duration = 0.1234567890123456;
    EXPECT_EQ(parse_logger_settings(logger_settings_text(settings)), settings);
    // The first column of the six settings rows names nothing the reader checks (here a to f).
    // After them, a row with an empty first field and a row of blanks add no field, so only "vin"
    // is read.
    const logger_settings read =
        parse_logger_settings("a,7\nb,0\nc,1\nd,0\ne,True\nf,out.csv\n,1\n  \nvin\n");
    EXPECT_EQ(read.fields, std::vector<std::string>{"vin"});
}

// A lone "\r", "\r\n", "\n" and quotes beside commas in the path must each be quoted on writing,
// or the reader would split the Path row.
TEST(LoggerSettings, APathWithALineBreakOrQuotesReadsBackWhole) {
    for (const QString path :
         {"C:\\logs\\two\nlines.csv", "a\r\nb.csv", "a\rb.csv", "\"quoted\",\n\"again\".csv"}) {
        logger_settings settings = two_fields();
        settings.path = path;
        EXPECT_EQ(parse_logger_settings(logger_settings_text(settings)), settings)
            << path.toStdString();
    }
}

TEST(CsvRows, ALineBreakInsideQuotesStaysInItsRow) {
    // Rows end at "\r\n", "\n" or a lone "\r" outside quotes, and the empty line between "d" and
    // the third row gives no row; inside quotes a break stays in its row. csv_fields drops the
    // outer quotes and reads a doubled quote as one.
    const QStringList rows = csv_rows("a,\"b\r\nc\"\r\nd\n\n\"e\"\"\nf\",g\r");
    EXPECT_EQ(rows, QStringList({"a,\"b\r\nc\"", "d", "\"e\"\"\nf\",g"}));
    EXPECT_EQ(csv_fields(rows[0]), QStringList({"a", "b\r\nc"}));
    EXPECT_EQ(csv_fields(rows[2]), QStringList({"e\"\nf", "g"}));
}

TEST(LoggerSettings, ReadingGoesByPositionAndTakesOnlyTrueAsTrue) {
    // Here "true" in lower case is read as false, and "vin,extra" gives the field "vin" alone: a
    // field row's later columns are dropped.
    const logger_settings settings =
        parse_logger_settings("a,7\nb,3\nc,0.1\nd,0\ne,true\nf,out.csv\n\nvin,extra\n");
    EXPECT_EQ(settings.duration, 7);
    EXPECT_EQ(settings.duration_unit, 3);
    EXPECT_EQ(settings.interval, 0.1);
    EXPECT_FALSE(settings.read_max_speed);
    EXPECT_EQ(settings.path, "out.csv");
    EXPECT_EQ(settings.fields, std::vector<std::string>{"vin"});
}

TEST(LoggerSettings, ABadFileIsRefusedNamingTheRow) {
    // Every case below changes one row of this text, so each failure comes from that change alone.
    const QString good =
        "Duration,10.0\r\nDurationUnit,0\r\nInterval,1.0\r\nIntervalUnit,0\r\n"
        "ReadMaxSpeed,True\r\nPath,log.csv\r\n";
    // Rows count from 1 and a short file names its first missing row. A value is shown cut to 40
    // characters and then "...", a character that would be split is left out whole, and control
    // characters appear as \x escapes. A unit must be an integer 0 to 3 written without a decimal
    // point.
    const std::vector<std::tuple<QString, int, std::string>> cases = {
        {"", 1, "Row 1 (Duration) is missing"},
        {"Duration,10.0\r\nDurationUnit,0\r\nInterval,1.0\r\n", 4,
         "Row 4 (IntervalUnit) is missing"},
        {QString(good).replace("Path,log.csv", "Path"), 6, "Row 6 (Path) has no second field"},
        {QString(good).replace("Duration,10.0", "Duration,ten"), 1,
         "Row 1 (Duration) holds \"ten\", which is no number from 0 to 9999999"},
        {QString(good).replace("Duration,10.0", "Duration," + QString(200000, '9')), 1,
         "Row 1 (Duration) holds \"" + std::string(40, '9') +
             "...\", which is no number from 0 to 9999999"},
        {QString(good).replace("Interval,1.0", "Interval,-1"), 3,
         "Row 3 (Interval) holds \"-1\", which is no number from 0 to 9999999"},
        {QString(good).replace("DurationUnit,0", "DurationUnit,4"), 2,
         "Row 2 (DurationUnit) holds \"4\", which is no unit index 0 to 3"},
        {QString(good).replace("IntervalUnit,0", "IntervalUnit,1.0"), 4,
         "Row 4 (IntervalUnit) holds \"1.0\", which is no unit index 0 to 3"},
        // A character is cut whole or not at all.
        {QString(good).replace("Duration,10.0", "Duration," + QString(39, '9') + "\U0001F50B"), 1,
         "Row 1 (Duration) holds \"" + std::string(39, '9') +
             "...\", which is no number from 0 to 9999999"},
        // Control characters are shown escaped, and the message goes on past a NUL.
        {QString(good).replace("Duration,10.0", QString("Duration,1") + QChar(0) + "0"), 1,
         "Row 1 (Duration) holds \"1\\x000\", which is no number from 0 to 9999999"},
        {QString(good).replace("DurationUnit,0", "DurationUnit,\x1b[2J\u00901"), 2,
         "Row 2 (DurationUnit) holds \"\\x1b[2J\\x901\", which is no unit index 0 to 3"},
    };
    // Each case must throw logger_settings_error carrying its row number and exact message;
    // parsing without a throw is a failure.
    for (const auto& [text, row, message] : cases) {
        try {
            parse_logger_settings(text);
            ADD_FAILURE() << "taken: " << message;
        } catch (const logger_settings_error& failure) {
            EXPECT_EQ(failure.row(), row);
            EXPECT_EQ(failure.what(), message);
        }
    }
    // The base text itself parses, so no case fails through a row it did not change.
    EXPECT_NO_THROW(parse_logger_settings(good));
}

TEST(DataLogFile, TheFormFollowsTheExactExtension) {
    // Only lower-case "csv" and "sqlite" extensions are known. A dot in a folder name does not
    // count ("dir.csv/log"), and a path with no dot is taken whole as its extension.
    const std::vector<std::pair<QString, std::optional<data_log_form>>> cases = {
        {"log.csv", data_log_form::csv}, {"C:/a.b/log.sqlite", data_log_form::sqlite},
        {"log.CSV", std::nullopt},       {"log.SQLITE", std::nullopt},
        {"log.txt", std::nullopt},       {"log", std::nullopt},
        {"csv", data_log_form::csv},  // no "." at all: the whole path is the extension
        {"dir.csv/log", std::nullopt},
    };
    for (const auto& [path, form] : cases) {
        EXPECT_EQ(data_log_form_of(path), form) << path.toStdString();
    }
}

TEST(DataLogFile, TheTimestampIsLocalTimeWithMicrosecondsUnlessTheyAreZero) {
    // The year counts from 1900 and the month from 0, so these parts are 2026-12-04 09:05:03;
    // tm_isdst -1 lets mktime apply the local zone's daylight rule.
    std::tm parts{};
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 11;
    parts.tm_mday = 4;
    parts.tm_hour = 9;
    parts.tm_min = 5;
    parts.tm_sec = 3;
    parts.tm_isdst = -1;
    const auto whole = std::chrono::system_clock::from_time_t(std::mktime(&parts));
    // A whole second gives no microsecond part; adding 42117 microseconds appends "-042117",
    // padded to six digits.
    EXPECT_EQ(log_timestamp(whole), "2026-12-04-09-05-03");
    EXPECT_EQ(log_timestamp(whole + std::chrono::microseconds(42117)),
              "2026-12-04-09-05-03-042117");
    // Every [timestamp] mark is replaced, folder names included.
    EXPECT_EQ(with_timestamp("a_[timestamp]/b_[timestamp].csv", whole),
              "a_2026-12-04-09-05-03/b_2026-12-04-09-05-03.csv");
}

TEST(DataLogFile, SamplesGoToTheChosenFileThenBesideItThenToTheDefaultFolder) {
    QTemporaryDir dir;
    QTemporaryDir other;
    const QString chosen = dir.filePath("run.sqlite");
    // The chosen file first, then an "_unsaved" name beside it, then one in the default folder.
    const std::vector<QString> first = {chosen, dir.filePath("run_unsaved.sqlite"),
                                        other.filePath("run_unsaved.sqlite")};
    EXPECT_EQ(log_destinations(chosen, other.path()), first);
    // With run_unsaved.sqlite already there, the name beside the chosen file becomes
    // run_unsaved_2.sqlite.
    QFile(dir.filePath("run_unsaved.sqlite")).open(QIODevice::WriteOnly);
    EXPECT_EQ(log_destinations(chosen, other.path())[1], dir.filePath("run_unsaved_2.sqlite"));
    const std::vector<QString> same_folder = {dir.filePath("log.csv"),
                                              dir.filePath("log_unsaved.csv")};
    // When the default folder is the chosen file's own folder, written here with a trailing slash,
    // the duplicate third destination is dropped.
    EXPECT_EQ(log_destinations(dir.filePath("log.csv"), dir.path() + "/"), same_folder);
    const std::vector<QString> missing = {dir.filePath("gone/run.csv"),
                                          dir.filePath("gone/run_unsaved.csv"),
                                          other.filePath("run_unsaved.csv")};
    // A chosen folder that does not exist still gets its two places, before the default folder.
    EXPECT_EQ(log_destinations(dir.filePath("gone/run.csv"), other.path()), missing);
}

// A disk that fills part-way through a save: the message names the file and the disk's own
// reason, and no file that the failed save made stays behind; a database that was there before
// stays, as it was.
TEST(DataLogFile, ASaveThatFillsTheDiskNamesTheCauseAndLeavesNoFileOfItsOwn) {
    testing::small_disk disk(64);
    // This test needs a small disk and is skipped where none can be mounted.
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    QTemporaryDir dir;
    std::vector<std::string> names;
    for (int n = 1; n <= 164; ++n) {  // as many as a map has: rows that outgrow SQLite's cache
        names.push_back("field_" + std::to_string(n));
    }
    sample_spool samples(names.size(), dir.path());
    // 2000 rows of 164 values each, more than the small disk can take, so each save below fails
    // part-way.
    for (int n = 1; n <= 2000; ++n) {
        samples.append(0.001 * n, std::vector<value>(names.size(), value(3.14159 * n)));
    }
    const QString earlier = disk.file_path("earlier.sqlite");
    {
        sqlite_connection db(earlier);
        db.run("CREATE TABLE \"Other\" (x TEXT)");
        db.run("INSERT INTO \"Other\" VALUES ('kept')");
        // Room that the save fills in place before the file has to grow
        db.run("CREATE TABLE \"Dropped\" (x TEXT)");
        db.run("INSERT INTO \"Dropped\" VALUES (?)", {QString(24000, 'x')});
        db.run("DROP TABLE \"Dropped\"");
    }
    const std::vector<std::pair<QString, QString>> cases = {
        {"run.csv", "Cannot write %1: No space left on device"},
        {"run.sqlite", "SQLite database %1: INSERT failed: database or disk is full"},
        {"earlier.sqlite", "SQLite database %1: INSERT failed: database or disk is full"},
    };
    // The disk's file names, hidden ones included, so a journal or temporary file left by a failed
    // save shows up.
    const auto files = [&disk] {
        return QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    };
    const std::string before = files();
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString path = disk.file_path(name);
        try {
            write_data_log(path, *data_log_form_of(path), names, samples);
            ADD_FAILURE() << "saved whole on a full disk";
        } catch (const data_log_error& failure) {
            // The message holds the full path in place of %1.
            EXPECT_EQ(failure.what(), message.arg(path).toStdString());
        }
        // After each failed save the disk holds exactly the files it held before: none made, none
        // removed.
        EXPECT_EQ(files(), before);
    }
    sqlite_connection db(earlier);
    QSqlQuery kept = db.run("SELECT x FROM \"Other\"");
    ASSERT_TRUE(kept.next());
    EXPECT_EQ(kept.value(0).toString(), "kept");
    EXPECT_TRUE(db.columns("Data").empty());
    QSqlQuery check = db.run("PRAGMA integrity_check");
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toString().toStdString(), "ok");
}

TEST(SampleSpool, SamplesReadBackInOrderAsOftenAsAsked) {
    QTemporaryDir dir;
    sample_spool spool(3, dir.path());
    const error_ptr fault = std::make_shared<testing::kind_error>("i2c_error");
    spool.append(0.0, {value(1), value(2.5), value("CC")});
    spool.append(0.25, {value(fault), value(-7.125), value()});
    // Two passes show that for_each does not use up the spool; sample numbers count from 1.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::tuple<std::size_t, double, std::vector<value>>> seen;
        spool.for_each([&](std::size_t number, double elapsed, const std::vector<value>& values) {
            seen.emplace_back(number, elapsed, values);
        });
        const std::vector<std::tuple<std::size_t, double, std::vector<value>>> expected = {
            {1, 0.0, {value(1), value(2.5), value("CC")}},
            {2, 0.25, {value("test fault"), value(-7.125), value()}},
        };
        EXPECT_EQ(seen, expected);
    }
    EXPECT_EQ(spool.size(), 2u);
}

// Stands in for a spool file on a disk with `room` bytes: a write that would go past them takes
// what fits, and the next one is refused as a full disk refuses it.
class file_on_small_disk : public QFile {
  public:
    file_on_small_disk(const QString& name, qint64 room) : QFile(name), room_(room) {}

  protected:
    // Takes what fits before room_ and fails with ENOSPC once nothing fits. With room_ 100000 at
    // position 95000, a write of 10000 takes 5000; the next one finds fits 0 and returns -1.
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 fits = std::min(size, room_ - pos());
        if (fits <= 0) {
            setErrorString(qt_error_string(ENOSPC));
            return -1;
        }
        return QFile::writeData(data, fits);
    }

  private:
    qint64 room_;
};

// A sample of one number and a text long enough that a few fill the spool's buffer.
std::vector<value> sample(int n) {
    // The text's letter follows n, so n 1 gives "b" repeated, and expect_samples can rebuild the
    // exact sample for each number.
    return {value(n), value(std::string(10000, static_cast<char>('a' + n % 26)))};
}

// Checks that count samples come back numbered from 1 in order, each with the elapsed time 0.5 *
// number and the values that sample() builds for it.
void expect_samples(sample_spool& spool, std::size_t count) {
    std::size_t seen = 0;
    spool.for_each([&](std::size_t number, double elapsed, const std::vector<value>& values) {
        ++seen;
        EXPECT_EQ(number, seen);
        EXPECT_EQ(elapsed, 0.5 * static_cast<double>(seen));
        EXPECT_EQ(values, sample(static_cast<int>(seen)));
    });
    EXPECT_EQ(seen, count);
}

TEST(SampleSpool, SamplesOnDiskAndStillWaitingReadBackTogether) {
    QTemporaryDir dir;
    sample_spool spool(2, dir.path());
    const QFileInfo file(spool.file_name());
    for (int n = 1; n <= 9; ++n) {  // the seventh fills the buffer
        spool.append(0.5 * n, sample(n));
    }
    // Before the flush only part of the nine samples is on disk, yet for_each below returns all
    // nine in order, those still in memory after those on disk.
    EXPECT_GT(QFileInfo(file.filePath()).size(), 60000);
    EXPECT_LT(QFileInfo(file.filePath()).size(), 80000);
    expect_samples(spool, 9);
    spool.flush();
    // After the flush all nine are on disk, at more than 10000 bytes each.
    EXPECT_GT(QFileInfo(file.filePath()).size(), 90000);
    expect_samples(spool, 9);
}

// The file is read back in blocks of a megabyte, so samples straddle the blocks' ends; a file
// cut short of its last sample cannot be read back, and says so.
TEST(SampleSpool, ALongSpoolReadsBackWholeAndOneCutShortIsRefused) {
    QTemporaryDir dir;
    sample_spool spool(2, dir.path());
    for (int n = 1; n <= 250; ++n) {
        spool.append(0.5 * n, sample(n));
    }
    spool.flush();
    // 250 samples of over 10000 bytes each pass 2 MiB, so reading crosses at least two block ends.
    EXPECT_GT(QFileInfo(spool.file_name()).size(), 2 * 1024 * 1024);
    expect_samples(spool, 250);

    // Cutting 100 bytes leaves the last sample incomplete, and for_each must then throw
    // sample_spool_error rather than return fewer samples.
    ASSERT_TRUE(QFile::resize(spool.file_name(), QFileInfo(spool.file_name()).size() - 100));
    try {
        spool.for_each([](std::size_t, double, const std::vector<value>&) {});
        ADD_FAILURE() << "a spool cut short was read back";
    } catch (const sample_spool_error& failure) {
        EXPECT_TRUE(std::string(failure.what()).starts_with("Cannot read back ")) << failure.what();
    }
}

TEST(SampleSpool, AWriteTheDiskRefusesLosesNoSampleAndNamesTheCause) {
    QTemporaryDir dir;
    const QString name = dir.filePath("spool");
    // The spool writes through a file that takes at most 100000 bytes.
    sample_spool spool(2, std::make_unique<file_on_small_disk>(name, 100000));
    std::string refused;
    // Appending stops at the first refusal; the loop limit only ends it should no refusal come.
    for (int n = 1; refused.empty() && n < 100; ++n) {
        try {
            spool.append(0.5 * n, sample(n));
        } catch (const sample_spool_error& failure) {
            refused = failure.what();
        }
    }
    EXPECT_EQ(refused, "Cannot write to " + name.toStdString() +
                           " (the run's samples): " + qt_error_string(ENOSPC).toStdString());
    EXPECT_EQ(spool.size(), 14u);  // seven reached the disk, seven wait
    expect_samples(spool, 14);
    // The disk is still full, so flushing throws again, and the samples can still be read back
    // whole afterwards.
    EXPECT_THROW(spool.flush(), sample_spool_error);
    expect_samples(spool, 14);  // a second try at saving reads the same
}

TEST(SampleSpool, AKeptSpoolMovesIntoTheFolderWhenItCanAndOutlivesTheSpool) {
    QTemporaryDir dir;
    QTemporaryDir folder;
    QString kept;
    {
        sample_spool spool(2, dir.path());
        spool.append(0.5, sample(1));
        // keep writes out what waits in memory before moving the file, which leaves
        // samples_not_on_disk at 0.
        kept = spool.keep(folder.path());
        EXPECT_EQ(spool.samples_not_on_disk(), 0u);
    }
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_GT(QFileInfo(kept).size(), 10000);
    // The kept file outlives the spool, and the spool's own folder is left empty once it has
    // moved.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    const QString name = dir.filePath("spool");
    {
        // 30000 bytes of room cannot take six samples of over 10000 bytes each, so none is
        // written.
        sample_spool spool(2, std::make_unique<file_on_small_disk>(name, 30000));
        for (int n = 1; n <= 6; ++n) {  // all wait in the buffer
            spool.append(0.5 * n, sample(n));
        }
        // With no folder to move to, keep returns the spool's own path and the six samples stay in
        // memory; the file remains after the spool is gone.
        EXPECT_EQ(spool.keep(dir.filePath("no such folder")), name);
        EXPECT_EQ(spool.samples_not_on_disk(), 6u);
    }
    EXPECT_TRUE(QFileInfo::exists(name));
}

// Across file systems the spool is copied: a folder on a full disk keeps no part of it, and the
// spool stays where it was, whole, however small it is.
TEST(SampleSpool, AKeptSpoolThatAFullFolderCannotTakeStaysWholeWhereItWas) {
    testing::small_disk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    // The disk is filled before each keep, so no copy onto it can finish.
    disk.fill();
    QTemporaryDir dir;
    for (const int count : {1, 4}) {
        SCOPED_TRACE(count);
        QString kept;
        {
            sample_spool spool(2, dir.path());
            for (int n = 1; n <= count; ++n) {
                spool.append(0.5 * n, sample(n));
            }
            kept = spool.keep(disk.path());
        }
        EXPECT_EQ(QFileInfo(kept).absolutePath().toStdString(),
                  QFileInfo(dir.path()).absoluteFilePath().toStdString());
        // The spool is still whole where it was, and the disk holds only its filler: no part of a
        // copy is left there.
        EXPECT_GT(QFileInfo(kept).size(), count * 10000);
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files).join(' ').toStdString(), "filler");
    }
}

}  // namespace
}  // namespace tarvic
