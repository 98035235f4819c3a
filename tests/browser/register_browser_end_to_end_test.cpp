// tarvic-register-browser against the tarvic-board-sim program on a pseudo-terminal, found by the
// older board finder through TARVIC_EXTRA_PORTS, in a working folder of its own.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "process_output.h"

namespace {

using tarvic::testing::wait_for_output;

// The board simulator starts first because the browser's environment needs the pseudo-terminal
// path that the simulator prints as its first line.
TEST(RegisterBrowserEndToEnd, FindsTheBoardReportsADamagedDefaultAndStopsInOrder) {
    QProcess board;
    board.start(TARVIC_BOARD_SIM, {"--edition", "WQ0"});
    ASSERT_TRUE(board.waitForReadyRead(10000));
    const QString pty = QString::fromUtf8(board.readLine()).trimmed();
    ASSERT_FALSE(pty.isEmpty());

    QTemporaryDir folder;
    QFile damaged(folder.filePath("default.guicfg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // An unclosed pair element, so loading the settings file in the browser's working folder fails
    // and is reported.
    damaged.write("<pair name=\"lab_gui\">");
    damaged.close();

    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Joins the simulator's pseudo-terminal path to the browser's extra-port list, so the board
    // finder can reach it.
    env.insert("TARVIC_EXTRA_PORTS", pty + "=1272:8005");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    browser.setProcessEnvironment(env);
    browser.setWorkingDirectory(folder.path());
    // The browser reports to standard error, and wait_for_output collects that channel into seen.
    browser.setReadChannel(QProcess::StandardError);
    browser.start(TARVIC_REGISTER_BROWSER, {});
    QByteArray seen;
    // On failure, everything seen so far is printed.
    ASSERT_TRUE(wait_for_output(browser, seen, "the browser starts with one empty tab."))
        << seen.data();
    EXPECT_TRUE(seen.contains("1 board(s) found."));
    EXPECT_TRUE(seen.contains(" : Tarvic-WQ0 demoboard EVB7315"));
    EXPECT_TRUE(seen.contains("default.guicfg: Not a valid settings file"));

    browser.terminate();  // an orderly stop, as closing the window
    ASSERT_TRUE(browser.waitForFinished(10000));
    // A normal exit with code 0 shows that the terminate request was handled as an orderly stop.
    EXPECT_EQ(browser.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(browser.exitCode(), 0);
    // The board is stopped only after the browser has finished.
    board.terminate();
    board.waitForFinished(10000);
}

}  // namespace
