#include "shell/board_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tarvic {
namespace {

class BoardSettings : public ::testing::Test {
  protected:
    QString write(const QByteArray& content) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }
    QTemporaryDir dir;
    QString path = dir.filePath("saves/board_settings/last.brd_settings");
};

TEST_F(BoardSettings, AMissingFileIsNoError) {
    EXPECT_FALSE(read_board_settings(path).has_value());
}

TEST_F(BoardSettings, WrittenValuesReadBackByPosition) {
    write_board_settings(path, {20.0, 5.0});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "RSNSI,20.0\r\nRSNSB,5.0\r\n");
    write("RSNSB,5.5\r\nRSNSI,20\r\nextra,row\r\n");  // by position, not by name
    const auto values = read_board_settings(path);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->iin_milliohm, 5.5);
    EXPECT_EQ(values->ibat_milliohm, 20.0);
}

TEST_F(BoardSettings, BadContentIsRefusedWithAMessageThatNamesTheFault) {
    write_board_settings(path, {10.0, 10.0});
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
            EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find(fault), std::string::npos) << message;
        }
    }
}

TEST_F(BoardSettings, AFileThatCannotBeWrittenFails) {
    QFile blocker(dir.filePath("saves"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    EXPECT_THROW(write_board_settings(path, {10.0, 10.0}), std::runtime_error);
}

}  // namespace
}  // namespace tarvic
