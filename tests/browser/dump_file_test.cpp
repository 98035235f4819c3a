/*
 * Checks how a channel data map becomes dump text and how that text reaches a file. dump_text puts
 * one line per entry, sorted by byte value of the name, and ends each line with CR LF. An entry
 * holding an error shows the error's text instead of a number. write_dump_file replaces the whole
 * file. On failure it throws dump_file_error with the path and the system's reason, and leaves no
 * partial file behind. The full-disk cases need a small mountable disk and are skipped where none
 * can be mounted.
 */
#include "browser/dump_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "link/link_errors.h"
#include "small_disk.h"

namespace tarvic {
namespace {

// Reads the whole file as bytes. If opening fails, that counts as a test failure, and readAll on
// the unopened file then gives an empty string.
std::string file_bytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

TEST(DumpFile, LinesSortedByCharacterCodeWithRawValuesOrErrorTextsAndCrLf) {
    // Sorting is by character code, so uppercase comes before underscore, and underscore before
    // lowercase. For example, 'V' (0x56) comes before 'i' (0x69), which puts VBAT_REG first. 'B'
    // (0x42) comes before '_' (0x5F), which puts vB ahead of v_b, and v_b ahead of vin.
    const channel_data_map data = {
        {"vin", 4660},
        {"VBAT_REG", 0},
        {"v_b", -1},
        {"vB", 12},
        {"ibat", error_ptr(std::make_shared<i2c_error>("i2c NACK or error"))},
    };
    EXPECT_EQ(dump_text(data),
              "VBAT_REG: 0\r\n"
              "ibat: i2c NACK or error\r\n"
              "vB: 12\r\n"
              "v_b: -1\r\n"
              "vin: 4660\r\n");
    // An empty map gives no lines at all, not even a lone line ending.
    EXPECT_EQ(dump_text({}), "");
}

TEST(DumpFile, WritesTheTextWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dump");
    write_dump_file(path, {{"vin", 1}, {"VIN_REG", 2}});
    EXPECT_EQ(file_bytes(path), "VIN_REG: 2\r\nvin: 1\r\n");
    // Writing an empty map over the earlier dump leaves an empty file, which shows the file is
    // rewritten rather than appended to.
    write_dump_file(path, {});
    EXPECT_EQ(file_bytes(path), "");
}

TEST(DumpFile, AFileThatCannotBeWrittenNamesFileAndReasonAndLeavesNoHalfFile) {
    QTemporaryDir dir;
    // The folder does not exist, so the file cannot be created at all.
    const QString missing = dir.filePath("no such folder/dump.txt");
    try {
        write_dump_file(missing, {{"vin", 1}});
        FAIL() << "no error";
    } catch (const dump_file_error& failure) {
        EXPECT_NE(std::string(failure.what()).find(missing.toStdString()), std::string::npos)
            << failure.what();
        // More than 30 characters beyond the path means the message carries a reason as well as
        // naming the file.
        EXPECT_GT(std::string(failure.what()).size(), missing.size() + 30) << "no reason given";
    }
    EXPECT_FALSE(QFile::exists(missing));
}

// On a full disk the last write, which the file makes itself as it is committed, is refused: the
// dump is not taken for written, and the file that was there stays.
TEST(DumpFile, AFullDiskIsReportedAndTheEarlierFileStays) {
    testing::small_disk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    const QString path = disk.file_path("dump.txt");
    write_dump_file(path, {{"vin", 1}});
    // The first dump's bytes are kept, so the file can be checked after the refused write.
    const std::string earlier = file_bytes(path);
    disk.fill();
    try {
        write_dump_file(path, {{"vin", 2}});
        ADD_FAILURE() << "a dump on a full disk was taken for written";
    } catch (const dump_file_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("No space left on device"), std::string::npos)
            << failure.what();
    }
    EXPECT_EQ(file_bytes(path), earlier);
}

// A disk that fills part-way through the dump cuts the file's last write short, which gives no
// reason of its own: the message still names the disk's.
TEST(DumpFile, ADiskThatFillsPartWayIsReportedWithItsReason) {
    testing::small_disk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    QFile filler(disk.file_path("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // A 60 KB filler uses up most of the disk before the dump starts.
    filler.write(QByteArray(60 * 1024, 'x'));
    filler.close();
    channel_data_map data;
    for (int n = 0; n < 500; ++n) {
        // Each line is about 16 bytes, for example "field_123: 123\r\n", so the dump runs past the
        // room the filler leaves.
        data["field_" + std::to_string(n)] = value(n);  // about 10 KB
    }
    const QString path = disk.file_path("dump.txt");
    try {
        write_dump_file(path, data);
        ADD_FAILURE() << "a dump on a full disk was taken for written";
    } catch (const dump_file_error& failure) {
        // The message keeps exactly this form: the path, a colon, then the system's reason text.
        EXPECT_EQ(
            std::string(failure.what()),
            "Could not write the dump file " + path.toStdString() + ": No space left on device");
    }
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace tarvic
