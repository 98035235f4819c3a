// tarvic-gui against the tarvic-board-sim program on a pseudo-terminal, found through
// TARVIC_EXTRA_PORTS like a USB board, with every file below a temporary TARVIC_HOME.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "process_output.h"

namespace {

constexpr int deadline_ms = 10000;

using tarvic::testing::wait_for_output;

TEST(GuiEndToEnd, ConnectsToTheSimulatedBoardAndStopsInOrder) {
    QProcess board;
    board.start(TARVIC_BOARD_SIM, {"--edition", "KP1"});
    ASSERT_TRUE(board.waitForReadyRead(deadline_ms));
    const QString pty = QString::fromUtf8(board.readLine()).trimmed();
    ASSERT_FALSE(pty.isEmpty());

    QTemporaryDir home;
    QProcess gui;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIC_EXTRA_PORTS", pty + "=1272:8005");
    env.insert("TARVIC_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    gui.setProcessEnvironment(env);
    gui.setReadChannel(QProcess::StandardError);
    gui.start(TARVIC_GUI, {});
    QByteArray seen;
    ASSERT_TRUE(wait_for_output(gui, seen, "EVB7315 Firmware Version: 1.4.2")) << seen.data();
    EXPECT_TRUE(seen.contains("1 board(s) found."));
    EXPECT_TRUE(seen.contains(" : Tarvic-KP1 demoboard EVB7315"));

    gui.terminate();  // an orderly stop, as closing the window
    ASSERT_TRUE(gui.waitForFinished(deadline_ms));
    seen += gui.readAllStandardError();
    EXPECT_EQ(gui.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gui.exitCode(), 0);
    EXPECT_TRUE(seen.contains("Disconnecting on exit response - 0")) << seen.data();
    board.terminate();
    board.waitForFinished(deadline_ms);
}

}  // namespace
