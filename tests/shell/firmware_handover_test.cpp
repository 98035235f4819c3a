// "Program Default Firmware" against the in-process simulated board, with a stand-in for the
// firmware programming tool that records how it was started.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "browser/elided_label.h"
#include "core/stderr_capture.h"
#include "link/robust_serial.h"
#include "maps/variants.h"
#include "real_stderr.h"
#include "shell/firmware_handover.h"
#include "shell/gui_application.h"
#include "shell/tarvic_demo.h"
#include "shell/ui_mainwindow.h"
#include "shell_fixture.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace tarvic {
namespace {

using testing::console_capture;

// Shared limit for every wait below, so a broken handover fails the test instead of hanging it.
constexpr int deadline_ms = 10000;

// False when no port has been made yet, as well as when it is closed.
bool board_port_open() {
    const auto port = custom_widgets().gl_board_info->port();
    return port && port->is_open();
}

// The status bar text starts with "Connected to EVB7315" once the board answers; the label may not
// exist yet, hence the null check.
bool wait_until_green(const Ui_MainWindow& window) {
    return QTest::qWaitFor(
        [&] {
            return window.statusBar_label &&
                   window.statusBar_label->full_text().startsWith("Connected to EVB7315");
        },
        deadline_ms);
}

// Passes of the start-up loop on the simulated board, installed in a folder whose name a shell
// would misread.
class FirmwareHandover : public ::testing::Test {
  protected:
    // Process-wide state is reset before and after each test, so no test sees a board, port or
    // capture left by another; the programming folder is made under the temporary home.
    FirmwareHandover() {
        testing::reset_process_state();
        QDir(home.path()).mkpath(paths.programming_dir());
    }
    ~FirmwareHandover() override { testing::reset_process_state(); }

    // Runs one start-up loop; each pass counts itself, routes warnings into a vector instead of a
    // dialog, then runs the script. Modules resolve to Tarvic_BASE for any non-empty code and to
    // none for an empty one. Returns the program's exit status.
    int run(std::function<void(GUI_Application&)> script) {
        startup_config config;
        config.paths = paths;
        config.ports = &ports;
        config.select_module = [](const std::string& code) {
            return code.empty() ? nullptr : variants::find_module("Tarvic_BASE");
        };
        config.pages = testing::test_pages(&dashboard);
        config.pass_pause = std::chrono::milliseconds(10);
        config.on_pass_started = [&](GUI_Application& app) {
            ++passes;
            app.window()->dialogs.show_warning =
                [this](QWidget*, const QString&, const QString& text) { warnings.push_back(text); };
            script(app);
        };
        return Tarvic_demo(config).run();
    }

    // Copies the tool given by TARVIC_TOOL_STANDIN into place and makes it executable by the owner
    // only.
    void install_tool() {
        ASSERT_TRUE(QFile::copy(TARVIC_TOOL_STANDIN, paths.programming_tool()));
        QFile(paths.programming_tool())
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir home;
    // The folder name holds ;, $( ), and both quote kinds, so a shell handed the path would run
    // "touch pwned".
    AppPaths paths = AppPaths::for_machine(
        home.filePath("Tarvic GUI; touch pwned $(touch pwned) 'q' \"d\""), {}, {});
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    int passes = 0;
    testing::test_dashboard* dashboard = nullptr;
    std::vector<QString> warnings;
    console_capture console;
};

// After the handover the board's port is closed and released and both background loops have
// stopped, so the tool can take the board; one pass ends with status 0.
TEST_F(FirmwareHandover, TheToolStartsOnTheClosedBoardAndTheProgramEnds) {
    install_tool();
    const int status = run([&](GUI_Application& app) {
        Ui_MainWindow& window = *app.window();
        ASSERT_TRUE(wait_until_green(window));
        window.program_default_firmware();
        EXPECT_FALSE(board_port_open());
        EXPECT_TRUE(custom_widgets().serial_object->released());
        EXPECT_FALSE(app.worker()->running());
        EXPECT_FALSE(app.dfm()->running());
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(console.contains("Closing GUI to program EVB7315 board...\n"));
    // The tool writes this record after it starts; its text is the folder it runs in.
    const QString record = paths.programming_dir() + "/started.txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, deadline_ms));
    QFile started(record);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // Started in its own folder, without arguments, and no shell ran the folder's name.
    EXPECT_EQ(QString::fromUtf8(started.readAll()), paths.programming_dir() + "\n");
    // A "pwned" file in either place would mean a shell interpreted the folder name.
    EXPECT_FALSE(QFile::exists(paths.programming_dir() + "/pwned"));
    EXPECT_FALSE(QFile::exists("pwned"));
}

// The tool outlives the program: it writes to the real standard error, not into the pipe that
// brings standard error to the console and ends with the program.
TEST_F(FirmwareHandover, TheToolGetsTheRealStandardError) {
    install_tool();
    testing::real_stderr real;
    {
        const stderr_capture capture;
        // nullopt means the tool started; the capture scope ends before the checks, so only output
        // the tool sent to the real standard error can appear there.
        ASSERT_EQ(start_programming_tool(paths.programming_tool()), std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(paths.programming_dir() + "/started.txt"); }, deadline_ms));
    }
    EXPECT_NE(real.text().find("programming tool started\n"), std::string::npos);
    EXPECT_FALSE(console.contains("programming tool started"));
}

// No tool is installed here, so starting it fails.
TEST_F(FirmwareHandover, AToolThatCannotStartIsReportedAndTheWindowGoesOnWithTheBoard) {
    const int status = run([&](GUI_Application& app) {
        Ui_MainWindow& window = *app.window();
        ASSERT_TRUE(wait_until_green(window));
        window.program_default_firmware();
        ASSERT_EQ(warnings.size(), 1u);
        // The single warning must name the full tool path and say the file is missing.
        EXPECT_TRUE(warnings[0].contains(paths.programming_tool() + ": there is no such file"))
            << warnings[0].toStdString();
        EXPECT_TRUE(app.worker()->running());
        EXPECT_TRUE(app.dfm()->running());
        EXPECT_FALSE(custom_widgets().serial_object->released());
        // The refresh reads open the board again, and the Dashboard shows fresh values.
        EXPECT_TRUE(QTest::qWaitFor(board_port_open, deadline_ms));
        // Clearing what was shown makes the wait pass only on a value read after the failed
        // handover.
        dashboard->shown.clear();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return dashboard->shown["vin"].is_number(); }, deadline_ms));
        // Closing the window ends the pass, so run returns after exactly one.
        window.close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(console.contains("Closing GUI to program EVB7315 board..."));
    EXPECT_TRUE(console.contains("Cannot start the firmware programming tool"));
}

}  // namespace
}  // namespace tarvic
