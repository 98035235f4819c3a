// tarvic-gui against the tarvic-board-sim program on a pseudo-terminal, found through
// TARVIC_EXTRA_PORTS like a USB board, with every file below a temporary TARVIC_HOME. Every test
// runs twice: with the simulated board's own pace (1 ms a reply) and with a real board's (30 ms).
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "board_pace.h"
#include "descriptors.h"
#include "process_output.h"
#include "wait_until.h"

namespace {

// Generous: a wait ends as soon as what it waits for comes, and on a loaded machine a new pass of
// the application (its window, its gauges) can take many seconds to build.
constexpr int deadline_ms = 30000;

using tarvic::testing::board_pace_name;
using tarvic::testing::board_paces;
using tarvic::testing::descriptors_passed_on;
using tarvic::testing::wait_for_output;
using tarvic::testing::wait_until;

// The environment with the soak's plugin, which types and chooses in the application's windows
// what the test writes to its standard input.
QProcessEnvironment with_soak_driver() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_PLUGIN_PATH", TARVIC_SOAK_PLUGINS);
    env.insert("QT_QPA_GENERIC_PLUGINS", "tarvic-soak-driver");
    return env;
}

// tarvic-gui headless on a board program of its own, which answers after the test's parameter in
// milliseconds; what the application writes to standard error is read.
class GuiEndToEnd : public testing::TestWithParam<int> {
  protected:
    ~GuiEndToEnd() override {
        gui.terminate();
        gui.waitForFinished(deadline_ms);
        board.terminate();
        board.waitForFinished(deadline_ms);
    }

    // Starts the board with `board_options`, then the application on it with `env` added to the
    // test's environment, headless on the Qt platform `platform`, and reads up to the board's
    // firmware version.
    void start(const QStringList& board_options,
               QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
               const QString& platform = "offscreen") {
        ASSERT_NO_FATAL_FAILURE(start_board(board_options));
        start_on_board(gui, env, platform);
        ASSERT_TRUE(wait_for_output(gui, seen, "EVB7315 Firmware Version: 1.4.2", deadline_ms))
            << seen.data();
    }

    // With "--link PATH" among the options, the application is told the link, which follows the
    // board across replugs; else the board's terminal.
    void start_board(const QStringList& board_options) {
        board.start(TARVIC_BOARD_SIM,
                    board_options + QStringList{"--latency", QString::number(GetParam())});
        ASSERT_TRUE(board.waitForReadyRead(deadline_ms));
        pty = QString::fromUtf8(board.readLine()).trimmed();
        ASSERT_FALSE(pty.isEmpty());
        const qsizetype link = board_options.indexOf("--link");
        port = link >= 0 ? board_options.value(link + 1) : pty;
    }

    // The headless Qt platform with one screen of 1024 x 768, a small laptop's, on which what the
    // status line tells must still be whole.
    QString laptop_screen() {
        QFile screens(home.filePath("screens.json"));
        EXPECT_TRUE(screens.open(QIODevice::WriteOnly));
        screens.write(
            R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
        return "offscreen:configfile=" + screens.fileName();
    }

    // Starts `program`, an application, on the board with `env` added to the test's environment,
    // headless on the Qt platform `platform`; its standard error is read.
    void start_on_board(QProcess& program, QProcessEnvironment env,
                        const QString& platform = "offscreen") {
        env.insert("TARVIC_EXTRA_PORTS", port + "=1272:8005");
        env.insert("TARVIC_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", platform);
        program.setProcessEnvironment(env);
        program.setReadChannel(QProcess::StandardError);
        program.start(TARVIC_GUI, {});
    }

    // Sends `command` to the soak's plugin until its answer holds `wanted` (a window the command
    // acts on may not be shown yet), or the deadline passes; the last answer.
    QByteArray ask_soak_driver_until(const QByteArray& command, const QByteArray& wanted) {
        QDeadlineTimer deadline(deadline_ms);
        QByteArray answer;
        do {
            answer = ask_soak_driver(command, deadline);
        } while (!answer.contains(wanted) && !deadline.hasExpired());
        return answer;
    }

    // The plugin's answer line to `command` ("soak driver: ..."), or empty when none comes before
    // the deadline.
    QByteArray ask_soak_driver(const QByteArray& command, const QDeadlineTimer& deadline) {
        const qsizetype from = seen.size();
        gui.write(command + "\n");
        while (true) {
            const qsizetype at = seen.indexOf("soak driver: ", from);
            const qsizetype end = at < 0 ? -1 : seen.indexOf('\n', at);
            if (end >= 0) {
                return seen.mid(at, end - at);
            }
            if (deadline.hasExpired() || gui.state() == QProcess::NotRunning) {
                return {};
            }
            gui.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
            seen += gui.readAll();
        }
    }

    QProcess board;
    QString pty;         // the board's terminal
    QString port;        // the port the application is told of
    QTemporaryDir home;  // every file of the application lies below it
    QProcess gui;
    QByteArray seen;  // what the application has written so far
};

TEST_P(GuiEndToEnd, ConnectsToTheSimulatedBoardAndStopsInOrder) {
    start({"--edition", "KP1"});
    EXPECT_TRUE(seen.contains("1 board(s) found."));
    EXPECT_TRUE(seen.contains(" : Tarvic-KP1 demoboard EVB7315"));
    // The home folder holds no help text: the one beside the program is read.
    EXPECT_FALSE(seen.contains("Cannot read the help text")) << seen.data();

    gui.terminate();  // an orderly stop, as closing the window
    ASSERT_TRUE(gui.waitForFinished(deadline_ms));
    seen += gui.readAllStandardError();
    EXPECT_EQ(gui.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gui.exitCode(), 0);
    EXPECT_TRUE(seen.contains("Disconnecting on exit response - 0")) << seen.data();
}

// What scripts/soak does in its write-refusal phase: a limit typed into the Dashboard through
// the soak's plugin, which the board refuses, is reported as a failed write.
TEST_P(GuiEndToEnd, ALimitTypedThatTheBoardRefusesIsReportedAsAFailedWrite) {
    start({"--fault", "nack_write"}, with_soak_driver());

    // The Dashboard is shown a moment after the board is found: type until its entry is there.
    ASSERT_EQ(ask_soak_driver_until("type vin_lo_alert_limit 5", "typed"),
              "soak driver: typed \"5\" into vin_lo_alert_limit")
        << seen.data();
    EXPECT_TRUE(
        wait_for_output(gui, seen, "Write of vin_lo_alert_limit failed: i2c_error", deadline_ms))
        << seen.data();
}

// The firmware programming tool that "Program Default Firmware" starts, and that outlives the
// application, holds no descriptor above 2 but those that the application itself was given.
TEST_P(GuiEndToEnd, TheFirmwareToolHoldsOnlyTheDescriptorsThatTheApplicationWasGiven) {
    const QString tools = home.path() + "/ProgrammingFiles";
    ASSERT_TRUE(QDir().mkpath(tools));
    ASSERT_TRUE(QFile::copy(TARVIC_TOOL_STANDIN, tools + "/EVB7315_Programmer"));
    QFile(tools + "/EVB7315_Programmer")
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::vector<std::string> given = descriptors_passed_on();
    start({"--edition", "KP1"}, with_soak_driver());

    gui.write("trigger Program Default Firmware\n");
    ASSERT_TRUE(wait_for_output(gui, seen, "Closing GUI to program EVB7315 board...", deadline_ms))
        << seen.data();
    ASSERT_TRUE(wait_until([&] { return QFile::exists(tools + "/started.txt"); },
                           std::chrono::milliseconds(deadline_ms)));
    QFile report(tools + "/descriptors.txt");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    std::vector<std::string> not_given;
    for (const QByteArray& line : report.readAll().split('\n')) {
        const std::string held = line.toStdString();
        if (!held.empty() && std::find(given.begin(), given.end(), held) == given.end()) {
            not_given.push_back(held);
        }
    }
    EXPECT_EQ(not_given, std::vector<std::string>{});
}

// How scripts/soak tells that the application is back to green and that its GUI thread answers,
// and how it ends the application at the end: the status line read through the soak's plugin,
// then the window closed as its close button closes it.
TEST_P(GuiEndToEnd, TheSoakReadsTheStatusLineAndClosesTheWindow) {
    start({"--edition", "KP1"}, with_soak_driver());

    const QByteArray connected = "statusBar_label shows \"Connected to EVB7315-";
    EXPECT_TRUE(ask_soak_driver_until("read statusBar_label", connected).contains(connected))
        << seen.data();

    EXPECT_EQ(ask_soak_driver("close", QDeadlineTimer(deadline_ms)),
              "soak driver: closing the main window");
    ASSERT_TRUE(gui.waitForFinished(deadline_ms));
    EXPECT_EQ(gui.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gui.exitCode(), 0);
}

// A second tarvic-gui started while a first one holds the board's port: its status line names the
// port as in use by another program, whole on a 1024 x 768 screen, its console says so once
// however often it scans, and it connects as soon as the first one closes.
TEST_P(GuiEndToEnd, APortHeldByAnotherProgramIsToldAsBusyAndConnectsOnceFree) {
    ASSERT_NO_FATAL_FAILURE(start_board({"--edition", "KP1"}));
    QProcess first;
    start_on_board(first, QProcessEnvironment::systemEnvironment());
    QByteArray first_seen;
    ASSERT_TRUE(wait_for_output(first, first_seen, "EVB7315 Firmware Version: 1.4.2", deadline_ms))
        << first_seen.data();
    start_on_board(gui, with_soak_driver(), laptop_screen());

    const QByteArray console_line = "EVB7315 port " + pty.toUtf8() +
                                    " is in use by another program; connecting once it is free.";
    ASSERT_TRUE(wait_for_output(gui, seen, console_line, deadline_ms)) << seen.data();
    const QByteArray busy = "statusBar_label shows \"EVB7315 port " + pty.toUtf8() +
                            " is in use by another program. Close that program: this window "
                            "connects once the port is free.\"";
    EXPECT_EQ(ask_soak_driver_until("read statusBar_label", busy), "soak driver: " + busy);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(deadline_ms));
    const QByteArray connected =
        "statusBar_label shows \"Connected to EVB7315-B (Tarvic-KP1) on " + pty.toUtf8() + ".\"";
    EXPECT_EQ(ask_soak_driver_until("read statusBar_label", connected),
              "soak driver: " + connected);
    EXPECT_EQ(seen.count(console_line), 1) << seen.data();
    EXPECT_FALSE(seen.contains("Traceback")) << seen.data();
}

// `env` with the library that notes each packet the application writes, with the moment, in
// `sends_log` (send_log.cpp). It comes before the sanitizer's runtime, which must then not insist
// on coming first.
QProcessEnvironment with_send_log(QProcessEnvironment env, const QString& sends_log) {
    const QString preloaded = env.value("LD_PRELOAD");
    env.insert("LD_PRELOAD", (preloaded.isEmpty() ? "" : preloaded + " ") + TARVIC_SEND_LOG);
    env.insert("TARVIC_SOAK_SENDS", sends_log);
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "verify_asan_link_order=0");
    return env;
}

// The requests that the application wrote again (a request is its packet, tag included, and the
// link makes one exchange at a time, so one sent again follows itself): the writes of such
// requests, and the writes that came sooner than `slot` seconds after the previous one by the
// steady clock, before their reply's slot could end. A loaded machine can make the board answer
// late, and the request is then rightly sent again, but only after its whole slot; the board
// answers each write, and an answer that comes after its exchange took another, or gave up, meets
// a later exchange as a stray reply.
struct requests_sent_again {
    int writes = 0;
    std::vector<std::string> early;
};

requests_sent_again sent_again(const QString& sends_log, double slot) {
    QFile log(sends_log);
    if (!log.open(QIODevice::ReadOnly)) {
        return {0, {"the log of the application's sends cannot be read"}};
    }
    requests_sent_again again;
    QByteArray last;
    double last_at = 0;
    int run = 1;  // the writes of the last request so far
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3) {
            continue;
        }
        const double at = fields[1].toDouble();
        const QByteArray request = line.mid(fields[0].size() + fields[1].size() + 2);
        if (request != last) {
            run = 1;
        } else {
            again.writes += run == 1 ? 2 : 1;
            ++run;
            if (at - last_at < slot) {
                again.early.push_back(line.left(80).toStdString());
            }
        }
        last = request;
        last_at = at;
    }
    return again;
}

// Unplugged and plugged in again, with the same edition and with another: the status line tells
// the board gone and found again each time, and the first request after the reconnect, which
// waits for the board finder's scan, is not sent again before its slot has ended; no second reply
// meets the next exchange as a stray one, but that of a request that a late reply had sent again.
TEST_P(GuiEndToEnd, AReplugSendsNoRequestAgainBeforeItsSlotHasEnded) {
    const QString sends_log = home.filePath("sends.log");
    start({"--control", "--link", home.filePath("evb7315")},
          with_send_log(with_soak_driver(), sends_log));
    const QByteArray status = "read statusBar_label";
    const QByteArray connected = "statusBar_label shows \"Connected to EVB7315-";
    ASSERT_TRUE(ask_soak_driver_until(status, connected).contains(connected)) << seen.data();

    const auto tell_board = [this](const QByteArray& command) {
        board.write(command + "\n");
        ASSERT_TRUE(board.waitForBytesWritten(deadline_ms));
    };
    const QByteArray gone = "statusBar_label shows \"No EVB7315 found.";
    for (const QByteArray edition : {"KP0", "YR0", "YR0"}) {
        ASSERT_NO_FATAL_FAILURE(tell_board("unplug"));
        ASSERT_TRUE(ask_soak_driver_until(status, gone).contains(gone)) << seen.data();
        ASSERT_NO_FATAL_FAILURE(tell_board("replug " + edition));
        const QByteArray back = "(Tarvic-" + edition + ") on " + port.toUtf8() + ".\"";
        ASSERT_TRUE(ask_soak_driver_until(status, back).contains(back)) << edition.data() << "\n"
                                                                        << seen.data();
    }
    // A stray reply would meet the exchanges that follow the last reconnect.
    ASSERT_TRUE(ask_soak_driver_until("read vin_lo_alert_limit", "vin_lo_alert_limit shows \"")
                    .contains("vin_lo_alert_limit shows \""));
    gui.terminate();
    ASSERT_TRUE(gui.waitForFinished(deadline_ms));
    seen += gui.readAllStandardError();
    const requests_sent_again again = sent_again(sends_log, 0.1);
    EXPECT_EQ(again.early, std::vector<std::string>{});
    EXPECT_LE(seen.count("ask() got a valid Tramlet packet but not the expected one"),
              again.writes)
        << seen.data();
}

// A limit typed while the data logger runs: the run has the board to itself, and a write left to
// wait for its end would reach the chip long after the user made it (a run may last days). It is
// refused at once, the status line says so in the entry's words, whole on a 1024 x 768 screen,
// the entry shows the chip's value again, and the write never reaches the board, also once the
// run has ended.
TEST_P(GuiEndToEnd, ALimitTypedWhileTheLoggerRunsIsRefusedAtOnceAndNeverWritten) {
    start({}, with_soak_driver(), laptop_screen());
    // What the limit's entry shows; empty while it shows nothing or is not in view.
    const auto shown_limit = [this](const QDeadlineTimer& deadline) {
        const QByteArray answer = ask_soak_driver("read vin_lo_alert_limit", deadline);
        const QByteArray shows = "soak driver: vin_lo_alert_limit shows \"";
        return answer.startsWith(shows) ? answer.mid(shows.size()).chopped(1) : QByteArray();
    };
    QByteArray chip_value;
    for (QDeadlineTimer read(deadline_ms); chip_value.isEmpty() && !read.hasExpired();) {
        chip_value = shown_limit(read);
    }
    ASSERT_FALSE(chip_value.isEmpty()) << seen.data();
    const QByteArray typed = chip_value == "6" ? "7" : "6";

    ASSERT_EQ(ask_soak_driver_until("trigger Show Logger", "chooses"),
              "soak driver: chooses Show Logger");
    ASSERT_EQ(ask_soak_driver_until("click vbat", "clicks"), "soak driver: clicks vbat");
    // A run longer than any test: a loaded machine cannot end it before the limit is typed.
    ASSERT_EQ(ask_soak_driver_until("type duration 600", "typed"),
              "soak driver: typed \"600\" into duration");
    ASSERT_EQ(ask_soak_driver_until("click start_button", "clicks"),
              "soak driver: clicks start_button");
    ASSERT_TRUE(ask_soak_driver_until("read notification", "Ripping data").contains("Ripping data"))
        << seen.data();

    ASSERT_EQ(ask_soak_driver_until("type vin_lo_alert_limit " + typed, "typed"),
              "soak driver: typed \"" + typed + "\" into vin_lo_alert_limit");
    EXPECT_TRUE(
        wait_for_output(gui, seen,
                        "Write of vin_lo_alert_limit refused while the data logger runs; write "
                        "it again after the run",
                        deadline_ms))
        << seen.data();
    EXPECT_EQ(shown_limit(QDeadlineTimer(deadline_ms)), chip_value);
    EXPECT_TRUE(ask_soak_driver("read statusBar_write_warning", QDeadlineTimer(deadline_ms))
                    .contains("shows \"VIN LO ALERT limit: not written while the data logger runs; "
                              "write it again after the run\""));

    ASSERT_EQ(ask_soak_driver_until("click start_button", "clicks"),
              "soak driver: clicks start_button");  // the run stops
    ASSERT_TRUE(wait_for_output(gui, seen, "Saved to ", deadline_ms)) << seen.data();
    ASSERT_TRUE(ask_soak_driver_until("read notification", "Saved to").contains("Saved to"));
    EXPECT_EQ(shown_limit(QDeadlineTimer(deadline_ms)), chip_value);
    EXPECT_FALSE(seen.contains("Write vin_lo_alert_limit to")) << seen.data();
}

INSTANTIATE_TEST_SUITE_P(BoardPace, GuiEndToEnd, board_paces, board_pace_name);

}  // namespace
