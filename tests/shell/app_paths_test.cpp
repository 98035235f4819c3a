// Where the application puts dumps and logger runs when it is started directly (no TARVIC_HOME):
// on the desktop, or in the home folder of a machine that has no desktop folder, so that the
// default folder always exists.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "shell/app_paths.h"

namespace tarvic {
namespace {

// HOME and XDG_CONFIG_HOME point at a fresh folder for the test, and are put back after it.
class StartedDirectly : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkdir(".config"));
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    }
    void TearDown() override {
        put_back("HOME", saved_home);
        put_back("XDG_CONFIG_HOME", saved_config);
    }
    static void put_back(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    void make_desktop() const { ASSERT_TRUE(QDir(home.path()).mkdir("Desktop")); }

    const QByteArray saved_home = qgetenv("HOME");
    const QByteArray saved_config = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir home;
};

TEST_F(StartedDirectly, WithoutADesktopFolderFilesGoToTheHomeFolder) {
    const AppPaths paths = AppPaths::for_machine({}, {}, {});
    EXPECT_EQ(paths.dump_dir, home.path());
    EXPECT_EQ(paths.data_log_dir, home.path());
}

TEST_F(StartedDirectly, FilesGoToTheDesktopFolder) {
    make_desktop();
    const AppPaths paths = AppPaths::for_machine({}, {}, {});
    EXPECT_EQ(paths.dump_dir, home.filePath("Desktop"));
    EXPECT_EQ(paths.data_log_dir, home.filePath("Desktop"));
}

// HOMEPATH and USERPROFILE, as Windows gives them, name the folders whose Desktop is meant.
TEST_F(StartedDirectly, TheGivenUserFoldersWithoutADesktopTakeTheFiles) {
    QTemporaryDir dumps, runs;
    ASSERT_TRUE(QDir(runs.path()).mkdir("Desktop"));
    const AppPaths paths = AppPaths::for_machine({}, dumps.path(), runs.path());
    EXPECT_EQ(paths.dump_dir, dumps.path());
    EXPECT_EQ(paths.data_log_dir, runs.filePath("Desktop"));
}

}  // namespace
}  // namespace tarvic
