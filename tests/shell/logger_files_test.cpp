// The data logger's files: the settings file, the output path's form and time stamp, and the
// samples kept on disk during a run.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <ctime>

#include "core/error.h"
#include "shell/data_log_file.h"
#include "shell/logger_settings.h"
#include "shell/sample_spool.h"
#include "shell_fixture.h"

namespace tarvic {
namespace {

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

TEST(LoggerSettings, TheFileHoldsOneRowPerSettingEndedByCrLf) {
    logger_settings settings = two_fields();
    settings.path = "C:\\logs\\log_[timestamp].csv";
    EXPECT_EQ(logger_settings_text(settings).toStdString(),
              "Duration,2.5\r\nDurationUnit,2\r\nInterval,0.5\r\nIntervalUnit,1\r\n"
              "ReadMaxSpeed,False\r\nPath,C:\\logs\\log_[timestamp].csv\r\nvbat\r\nvin\r\n");
    settings.duration = 10;
    settings.read_max_speed = true;
    EXPECT_TRUE(logger_settings_text(settings).startsWith("Duration,10.0\r\n"));
    EXPECT_TRUE(logger_settings_text(settings).contains("ReadMaxSpeed,True\r\n"));
}

TEST(LoggerSettings, WrittenSettingsReadBackTheSame) {
    const logger_settings settings = two_fields();
    EXPECT_EQ(parse_logger_settings(logger_settings_text(settings)), settings);
}

TEST(LoggerSettings, EveryDigitAndOnlyNamedFieldsComeBack) {
    logger_settings settings = two_fields();
    settings.duration = 0.1234567890123456;
    EXPECT_EQ(parse_logger_settings(logger_settings_text(settings)), settings);
    const logger_settings read =
        parse_logger_settings("a,7\nb,0\nc,1\nd,0\ne,True\nf,out.csv\n,1\n  \nvin\n");
    EXPECT_EQ(read.fields, std::vector<std::string>{"vin"});
}

TEST(LoggerSettings, ReadingGoesByPositionAndTakesOnlyTrueAsTrue) {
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
    const QString good =
        "Duration,10.0\r\nDurationUnit,0\r\nInterval,1.0\r\nIntervalUnit,0\r\n"
        "ReadMaxSpeed,True\r\nPath,log.csv\r\n";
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
    };
    for (const auto& [text, row, message] : cases) {
        try {
            parse_logger_settings(text);
            ADD_FAILURE() << "taken: " << message;
        } catch (const logger_settings_error& failure) {
            EXPECT_EQ(failure.row(), row);
            EXPECT_EQ(failure.what(), message);
        }
    }
    EXPECT_NO_THROW(parse_logger_settings(good));
}

TEST(DataLogFile, TheFormFollowsTheExactExtension) {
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
    std::tm parts{};
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 11;
    parts.tm_mday = 4;
    parts.tm_hour = 9;
    parts.tm_min = 5;
    parts.tm_sec = 3;
    parts.tm_isdst = -1;
    const auto whole = std::chrono::system_clock::from_time_t(std::mktime(&parts));
    EXPECT_EQ(log_timestamp(whole), "2026-12-04-09-05-03");
    EXPECT_EQ(log_timestamp(whole + std::chrono::microseconds(42117)),
              "2026-12-04-09-05-03-042117");
    EXPECT_EQ(with_timestamp("a_[timestamp]/b_[timestamp].csv", whole),
              "a_2026-12-04-09-05-03/b_2026-12-04-09-05-03.csv");
}

TEST(DataLogFile, UnsavedSamplesGoBesideTheChosenFileUnderANewName) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath("run.sqlite");
    EXPECT_EQ(unsaved_path(chosen, "/elsewhere"), dir.filePath("run_unsaved.sqlite"));
    QFile(dir.filePath("run_unsaved.sqlite")).open(QIODevice::WriteOnly);
    EXPECT_EQ(unsaved_path(chosen, "/elsewhere"), dir.filePath("run_unsaved_2.sqlite"));
    EXPECT_EQ(unsaved_path(dir.filePath("gone/run.csv"), dir.path()),
              dir.filePath("run_unsaved.csv"));
}

TEST(SampleSpool, SamplesReadBackInOrderAsOftenAsAsked) {
    QTemporaryDir dir;
    sample_spool spool(3, dir.path());
    const error_ptr fault = std::make_shared<testing::kind_error>("i2c_error");
    spool.append(0.0, {value(1), value(2.5), value("CC")});
    spool.append(0.25, {value(fault), value(-7.125), value()});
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

}  // namespace
}  // namespace tarvic
