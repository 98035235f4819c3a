/*
 * Checks that write_board_settings stores two rows, RSNSI then RSNSB, each holding a milliohm
 * value with one decimal and a CRLF ending, and that read_board_settings reads them back by row
 * position alone. A missing file yields an empty optional, while bad content, a folder, a named
 * pipe or a failed write throws std::runtime_error. Messages for bad content must name the file,
 * the row and the offending text, stay short and show control bytes escaped. Each test gets a
 * fresh temporary folder, and write() overwrites the file with raw bytes to set up each case.
 */
#include "shell/board_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include "small_disk.h"
#endif

namespace tarvic {
namespace {

class BoardSettings : public ::testing::Test {
  protected:
    // Ignores a failed open, so it only works once the parent folders exist; tests that use it
    // first call write_board_settings, which leaves them in place.
    QString write(const QByteArray& content) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }
    QTemporaryDir dir;
    // The folders saves/board_settings do not exist in a fresh temporary folder until something
    // creates them.
    QString path = dir.filePath("saves/board_settings/last.brd_settings");
};

// Nothing has been written here yet, so the file and its folders are absent, and the reader must
// return no value rather than throw.
TEST_F(BoardSettings, AMissingFileIsNoError) {
    EXPECT_FALSE(read_board_settings(path).has_value());
}

TEST_F(BoardSettings, WrittenValuesReadBackByPosition) {
    write_board_settings(path, {20.0, 5.0});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Shows the stored form: iin first, one decimal even for whole numbers (20 becomes "20.0"),
    // CRLF after each row.
    EXPECT_EQ(file.readAll(), "RSNSI,20.0\r\nRSNSB,5.0\r\n");
    // Names swapped and a third row added: row 1 still goes to iin (5.5) and row 2 to ibat (20),
    // and the extra row is ignored.
    write("RSNSB,5.5\r\nRSNSI,20\r\nextra,row\r\n");  // by position, not by name
    const auto values = read_board_settings(path);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->iin_milliohm, 5.5);
    EXPECT_EQ(values->ibat_milliohm, 20.0);
}

TEST_F(BoardSettings, EveryValueTheWindowHoldsReadsBackExactly) {
    // Covers the window's ends (0.1 and 9999) and values between, each tried in both rows;
    // EXPECT_EQ needs the text to parse back to the identical double.
    for (const double value : {0.1, 0.3, 10.3, 250.0, 1234.5, 4999.5, 9998.9, 9999.0}) {
        write_board_settings(path, {value, 10.0});
        auto read = read_board_settings(path);
        ASSERT_TRUE(read) << value;
        EXPECT_EQ(read->iin_milliohm, value);
        write_board_settings(path, {10.0, value});
        read = read_board_settings(path);
        ASSERT_TRUE(read) << value;
        EXPECT_EQ(read->ibat_milliohm, value);
    }
}

TEST_F(BoardSettings, BadContentIsRefusedWithAMessageThatNamesTheFault) {
    write_board_settings(path, {10.0, 10.0});
    // Each case pairs file content with a fragment the message must contain; the empty file
    // reports row 1 rather than a generic error.
    const std::vector<std::pair<QByteArray, std::string>> cases = {
        {"", "row 1 is missing"},
        {"RSNSI,20.0\r\n", "row 2 is missing"},
        {"RSNSI\r\nRSNSB,5.0\r\n", "row 1 has no value"},
        {"RSNSI,ten\r\nRSNSB,5.0\r\n", "row 1 holds \"ten\""},
        {"RSNSI,20.0\r\nRSNSB,0\r\n", "row 2 holds \"0\""},
        {"RSNSI,-1\r\nRSNSB,5.0\r\n", "row 1 holds \"-1\""},
        {"RSNSI,nan\r\nRSNSB,5.0\r\n", "row 1 holds \"nan\""},
    };
    for (const auto& [content, fault] : cases) {
        write(content);
        try {
            read_board_settings(path);
            ADD_FAILURE() << "accepted: " << content.toStdString();
        } catch (const std::runtime_error& refused) {
            const std::string message = refused.what();
            // The message must name the file, so a user can find which file was refused.
            EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find(fault), std::string::npos) << message;
        }
    }
}

// The window shows 0.1 to 9999 with one decimal; a value in use that it cannot show would be
// changed without a word by the next "Apply Settings".
TEST_F(BoardSettings, ValuesTheWindowCannotHoldAreRefusedNamingFileAndRow) {
    // Leaves real settings on disk first so the saves folders exist for write().
    write_board_settings(path, {10.0, 10.0});
    const std::vector<QByteArray> refused = {"1e308", "1e-300",  "0",      "-5",    "0.05",
                                             "10000", "9999.05", "9999.1", "10.25", "1e-320",
                                             "nan",   "inf",     "-inf",   "99999", "20.0000001"};
    // Each refused text is tried in row 1 and in row 2 with 5.0 in the other row, so the message
    // must give the right row number. The list covers overflow and underflow ("1e308", "1e-300",
    // "1e-320"), zero and negatives, values just outside the range ("0.05", "9999.05", "10000")
    // and more than one decimal ("10.25", "20.0000001").
    for (const QByteArray& text : refused) {
        for (const int row : {1, 2}) {
            write(row == 1 ? "RSNSI," + text + "\r\nRSNSB,5.0\r\n"
                           : "RSNSI,5.0\r\nRSNSB," + text + "\r\n");
            try {
                read_board_settings(path);
                ADD_FAILURE() << "accepted " << text.toStdString() << " in row " << row;
            } catch (const std::runtime_error& failure) {
                const std::string message = failure.what();
                EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
                EXPECT_NE(
                    message.find("row " + std::to_string(row) + " holds \"" + text.toStdString() +
                                 "\", which is no resistance from 0.1 to 9999 milliohms "
                                 "with at most one decimal"),
                    std::string::npos)
                    << message;
            }
        }
    }
}

// Variants that other editors may produce all yield the same two values when read by position.
TEST_F(BoardSettings, FilesFromOtherEditorsAreReadByPosition) {
    write_board_settings(path, {10.0, 10.0});
    // Cases in order: a leading byte order mark; LF only; CR only; no final line end; a leading
    // empty line with quoted fields and spaces inside quotes; spaces and empty trailing fields;
    // exponent and plus sign with a bad third row ignored; the range ends written plainly and with
    // exponents; and a million junk rows after the two that count.
    const std::vector<std::pair<QByteArray, std::pair<double, double>>> cases = {
        {"\xef\xbb\xbfRSNSI,20.0\r\nRSNSB,5.0\r\n", {20.0, 5.0}},  // byte order mark
        {"RSNSI,20.0\nRSNSB,5.0\n", {20.0, 5.0}},
        {"RSNSI,20.0\rRSNSB,5.0\r", {20.0, 5.0}},
        {"RSNSI,20.0\r\nRSNSB,5.0", {20.0, 5.0}},
        {"\r\n\"RSNSI\",\"20.5\"\r\n\"RSNSB\",\" 5 \"\r\n", {20.5, 5.0}},
        {"RSNSI, 20.0 ,\r\nRSNSB,5.0,,\r\n", {20.0, 5.0}},
        {"RSNSI,1e3\r\nRSNSB,+0.5\r\nRSNSX,bad,row\r\n", {1000.0, 0.5}},
        {"RSNSI,9999\r\nRSNSB,0.1\r\n", {9999.0, 0.1}},
        {"RSNSI,9.999e3\r\nRSNSB,1e-1\r\n", {9999.0, 0.1}},
        {"RSNSI,20.0\r\nRSNSB,5.0\r\n" + QByteArray("x,y\r\n").repeated(1'000'000), {20.0, 5.0}},
    };
    for (const auto& [content, expected] : cases) {
        write(content);
        const auto values = read_board_settings(path);
        ASSERT_TRUE(values) << content.toStdString();
        EXPECT_EQ(values->iin_milliohm, expected.first) << content.toStdString();
        EXPECT_EQ(values->ibat_milliohm, expected.second) << content.toStdString();
    }
}

// Each message must hold its fragment yet stay under the path length plus 200 characters, so a
// million-digit field is cut short rather than echoed.
TEST_F(BoardSettings, HostileContentIsRefusedWithAShortMessage) {
    write_board_settings(path, {10.0, 10.0});
    const QByteArray long_digits(1'000'000, '7');
    const std::vector<std::pair<QByteArray, std::string>> cases = {
        {"RSNSI,1,5\r\nRSNSB,5.0\r\n", "row 1 \"RSNSI,1,5\" has more than two fields"},
        {"RSNSI,\"1,5\"\r\nRSNSB,5.0\r\n", "row 1 holds \"1,5\""},
        {"RSNSI,inf\r\nRSNSB,5.0\r\n", "row 1 holds \"inf\""},
        {"RSNSI,20\r\nRSNSB,-inf\r\n", "row 2 holds \"-inf\""},
        {"RSNSI,1e309\r\nRSNSB,5.0\r\n", "row 1 holds \"1e309\""},
        {"RSNSI,-0\r\nRSNSB,5.0\r\n", "row 1 holds \"-0\""},
        {"RSNSI,0x10\r\nRSNSB,5.0\r\n", "row 1 holds \"0x10\""},
        {"RSNSI,1_000\r\nRSNSB,5.0\r\n", "row 1 holds \"1_000\""},
        // Control characters are shown escaped, and the message goes on past a NUL.
        {QByteArray("RSNSI,2\0"
                    "0\r\nRSNSB,5.0\r\n",
                    22),
         "row 1 holds \"2\\x000\", which is no resistance"},
        {QByteArray("RSNSI,1,\0"
                    "5\r\nRSNSB,5.0\r\n",
                    23),
         "row 1 \"RSNSI,1,\\x005\" has more than two fields"},
        {"RSNSI,20\r\nRSNSB,\x1b[2J5\x7f\r\n", "row 2 holds \"\\x1b[2J5\\x7f\", which is no"},
        {"RSNSI,\xff\xfe\r\nRSNSB,5.0\r\n", "row 1 holds \""},
        {"RSNSI," + long_digits + "\r\nRSNSB,5.0\r\n", "row 1 holds \"7777"},
        {"\r\n\r\n", "row 1 is missing"},
    };
    for (const auto& [content, fault] : cases) {
        write(content);
        try {
            read_board_settings(path);
            // Only the first 60 bytes go into the failure text, since some contents are a million
            // bytes long.
            ADD_FAILURE() << "accepted: " << content.left(60).toStdString();
        } catch (const std::runtime_error& refused) {
            const std::string message = refused.what();
            EXPECT_NE(message.find(fault), std::string::npos) << message;
            EXPECT_LT(message.size(), path.size() + 200u) << message.substr(0, 200);
        }
    }
}

TEST_F(BoardSettings, AFolderInPlaceOfTheFileIsRefused) {
    // mkpath makes a folder at the very path the settings file should have.
    ASSERT_TRUE(QDir().mkpath(path));
    try {
        read_board_settings(path);
        ADD_FAILURE() << "read a folder";
    } catch (const std::runtime_error& refused) {
        EXPECT_NE(std::string(refused.what()).find("is not a regular file"), std::string::npos)
            << refused.what();
    }
}

#ifdef Q_OS_UNIX
TEST_F(BoardSettings, ANamedPipeInPlaceOfTheFileIsRefusedWithoutWaitingForAWriter) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // A reader that opened this FIFO for reading before checking its type would block until some
    // process opened it for writing, which never happens here, so the test would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_THROW(read_board_settings(path), std::runtime_error);
}
#endif

TEST_F(BoardSettings, AFileThatCannotBeWrittenFails) {
    // A plain file named "saves" stops the saves/board_settings folders from being made, so the
    // write must throw instead of failing silently.
    QFile blocker(dir.filePath("saves"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    EXPECT_THROW(write_board_settings(path, {10.0, 10.0}), std::runtime_error);
}

// On a full disk "Apply Settings" must not be taken for saved: the values would not be there at
// the next start.
TEST(BoardSettingsOnAFullDisk, AreReportedAndTheEarlierFileStays) {
    testing::small_disk disk(64);
    // Skipped rather than failed where no such disk can be mounted.
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    const QString path = disk.file_path("last.brd_settings");
    write_board_settings(path, {20.0, 5.0});
    // The second write then meets a full disk; it must throw, and the file from the first write
    // must still read back with iin 20.
    disk.fill();
    EXPECT_THROW(write_board_settings(path, {30.0, 6.0}), std::runtime_error);
    const auto kept = read_board_settings(path);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->iin_milliohm, 20.0);
}

}  // namespace
}  // namespace tarvic
