/*
 * Tests the refresh loop of Data_Freshness_Mgr and the board scan around it. Each test builds a
 * manager from a flag and a pair of board hooks, and watches its signals through QSignalSpy or
 * thread_spy. The tests drive it with request_read_all, restart, stop, clean_channel_list and
 * close. The two tests that set custom_widgets() state reset it before and after, because a status
 * left there changes what later cases report. The scan tests wrap a scan function in quiet_scan
 * and compare everything printed with the exact console text.
 */
#include "shell/data_freshness_mgr.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "child_program.h"
#include "link/serial_port.h"
#include "shell_fixture.h"
#include "thread_spy.h"

namespace tarvic {
namespace {

using testing::kind_error;
using testing::thread_spy;

// Builds a channel result that failed with the given kind, as a value holding a kind_error.
value fault(const char* kind) {
    return value(std::make_shared<kind_error>(kind));
}

// Board hooks for a manager that needs no search: the scan test below shows the first answers
// whether a board is present and the second runs one scan, so here a board is always present and a
// scan does nothing.
Data_Freshness_Mgr::board_hooks recorded_board() {
    return {[] { return true; }, [] {}};
}

TEST(RefreshThread, EachMapBecomesTheStatusTheBarMustShow) {
    struct case_t {
        channel_data_map map;
        status_kind last;
        status_kind reported;  // empty: nothing reported
    };
    // Port faults (port_error, port_busy) are reported on every map, even when the last status
    // already matches. Other statuses, the plain "int" one included, are reported only when they
    // differ from the last. For example, receive_timeout after "int" is reported, but
    // receive_timeout after receive_timeout is not.
    const std::vector<case_t> cases = {
        {{{"vbat", 1}, {"vin", fault("i2c_error")}}, "int", "i2c_error"},
        {{{"vbat", fault("port_error")}}, "port_error", "port_error"},  // faults: every map
        {{{"vbat", fault("port_busy")}}, "port_busy", "port_busy"},
        {{{"vbat", {}}, {"vin", fault("no_serial_object")}}, "int", "no_serial_object"},
        {{{"vbat", fault("receive_timeout")}}, "int", "receive_timeout"},
        {{{"vbat", fault("receive_timeout")}}, "receive_timeout", ""},  // others: on change
        {{{"vbat", 1}}, "", "int"},
        {{{"vbat", 1}, {"vin", 2}}, "int", ""},
        {{{"vbat", 1}, {"vin", fault("command_not_implemented")}},
         "int",
         "command_not_implemented"},
    };
    // Gives a fresh board_serial_info and an empty last status; the loop below then sets the last
    // status for each case itself.
    testing::reset_process_state();
    Data_Freshness_Mgr dfm(true, recorded_board());
    QSignalSpy reports(&dfm, &Data_Freshness_Mgr::request_status_list);
    for (const auto& c : cases) {
        // check_board_status compares against this process-wide status, so each case must set it
        // before the call.
        custom_widgets().gl_last_board_status = c.last;
        reports.clear();
        dfm.check_board_status(c.map);
        if (c.reported.empty()) {
            EXPECT_EQ(reports.count(), 0) << c.last;
        } else {
            ASSERT_EQ(reports.count(), 1) << c.reported;
            EXPECT_EQ(reports.at(0).at(0).value<status_kind>(), c.reported);
        }
    }
    // Leaves no status behind for the tests that follow.
    testing::reset_process_state();
}

TEST(RefreshThread, TheArmedListIsRequestedEveryCycleUntilDisarmed) {
    Data_Freshness_Mgr dfm(false, recorded_board());
    thread_spy<read_list> requests(&dfm, &Data_Freshness_Mgr::request_read_channel_list);
    // Arming alone sends one request on the calling thread, before any cycle has run.
    dfm.request_read_all({"vin", "vbat"});
    EXPECT_EQ(requests.count(), 1u);  // at once
    // After restart each cycle adds one request; waiting for three means at least two cycles ran,
    // and the third request still carries the armed list.
    dfm.restart();
    ASSERT_TRUE(requests.wait_for(3));
    EXPECT_EQ(std::get<0>(requests.at(2)), (read_list{"vin", "vbat"}));
    dfm.clean_channel_list();
    dfm.close();
}

// The GUI thread arms, arms again and disarms while the loop runs: each cycle requests one whole
// list, the one armed last before it, and nothing once disarmed.
TEST(RefreshThread, AListChangedWhileTheLoopRunsIsRequestedWholeFromTheNextCycle) {
    // Requests equal to this list mark the cycle boundaries in the record.
    const read_list probe{"chem"};
    const std::vector<read_list> lists = {
        {"vin", "vbat"}, {"ibat"}, {"iin", "vin", "vbat", "ibat"}};
    // What the loop requests, recorded on its thread alone, so that the recording orders nothing
    // the GUI thread does before what the loop does. No data come back: each cycle ends in a probe.
    std::mutex mutex;
    std::vector<read_list> requested;
    // Counted apart from the vector so the waits can poll it without taking the mutex.
    std::atomic<int> probes{0};
    Data_Freshness_Mgr dfm(true, recorded_board());
    QObject::connect(&dfm, &Data_Freshness_Mgr::request_read_channel_list,
                     [&](const read_list& names) {
                         if (QThread::currentThread() != &dfm) {
                             return;  // arming requests the list at once, on the GUI thread
                         }
                         std::lock_guard lock(mutex);
                         requested.push_back(names);
                         probes += names == probe ? 1 : 0;
                     });
    // Copies the record under the lock, so the GUI thread reads a snapshot while the loop keeps
    // appending.
    const auto recorded = [&] {
        std::lock_guard lock(mutex);
        return requested;
    };
    // The lists requested between the next two probes.
    const auto next_whole_cycle = [&] {
        // Starts from the record's current end; requests before the first new probe may belong to
        // a cycle that began before this call.
        const std::size_t from = recorded().size();
        const int seen = probes;
        EXPECT_TRUE(QTest::qWaitFor([&] { return probes >= seen + 2; }, 5000));
        const auto all = recorded();
        std::vector<read_list> cycle;
        int passed = 0;
        // Skips up to the first new probe, then collects until the second. For example, the new
        // part [A, probe, B, probe] gives {B}.
        for (std::size_t i = from; i < all.size() && passed < 2; ++i) {
            if (all[i] == probe) {
                ++passed;
            } else if (passed == 1) {
                cycle.push_back(all[i]);
            }
        }
        return cycle;
    };

    dfm.restart();
    for (std::size_t round = 0; round < lists.size(); ++round) {
        const int seen = probes;
        // Arms the lists in turn, disarming after every fourth index, until two probes have
        // passed, so changes land all through a running cycle; starting at round shifts which list
        // comes first.
        for (std::size_t i = round; probes < seen + 2; ++i) {  // changed all through a cycle
            dfm.request_read_all(lists[i % lists.size()]);
            if (i % 4 == 3) {
                dfm.clean_channel_list();
            }
        }
        // The round's own list is armed last, so the next whole cycle must request exactly that
        // list, once.
        dfm.request_read_all(lists[round]);
        EXPECT_EQ(next_whole_cycle(), std::vector<read_list>{lists[round]});
    }
    dfm.clean_channel_list();
    // Once disarmed, a whole cycle holds nothing but probes.
    EXPECT_EQ(next_whole_cycle(), std::vector<read_list>{});
    dfm.close();
    // Every request ever made is the probe or one whole armed list, never a mix or part of one.
    for (const auto& names : recorded()) {
        EXPECT_TRUE(names == probe || std::find(lists.begin(), lists.end(), names) != lists.end());
    }
}

TEST(RefreshThread, StopHoldsAndARestartRightAfterAStopIsNeverLost) {
    Data_Freshness_Mgr dfm(false, recorded_board());
    Data_Freshness_Mgr clock(false, recorded_board());  // its cycles show that time passes
    thread_spy<read_list> requests(&dfm, &Data_Freshness_Mgr::request_read_channel_list);
    thread_spy<read_list> ticks(&clock, &Data_Freshness_Mgr::request_read_channel_list);
    dfm.request_read_all({"vin"});
    clock.request_read_all({"vbat"});
    dfm.restart();
    clock.restart();

    // A cycle already under way may still finish after stop, so one more request is allowed while
    // clock runs five cycles.
    dfm.stop();
    const std::size_t at_stop = requests.count();
    ASSERT_TRUE(ticks.wait_for(5));
    EXPECT_LE(requests.count(), at_stop + 1);  // at most the cycle under way

    // A hundred stop and restart pairs end on a restart, so the loop must keep requesting.
    for (int i = 0; i < 100; ++i) {
        dfm.stop();
        dfm.restart();
    }
    const std::size_t at_restart = requests.count();
    // Two more requests after the burst show that the loop kept cycling.
    ASSERT_TRUE(requests.wait_for(at_restart + 2));
}

TEST(RefreshThread, WithoutABoardItScansAndReportsTheBoardItFinds) {
    // From the third scan on, the presence hook answers true.
    std::atomic<int> scans{0};
    std::atomic<bool> found{false};
    Data_Freshness_Mgr dfm(false, {[&] { return found.load(); },
                                   [&] {
                                       if (++scans == 3) {
                                           found = true;
                                       }
                                   }});
    thread_spy<> board(&dfm, &Data_Freshness_Mgr::board_found);
    thread_spy<read_list> requests(&dfm, &Data_Freshness_Mgr::request_read_channel_list);
    dfm.restart();
    ASSERT_TRUE(board.wait_for(1));
    // No scan runs after the board is present, so the count stays at exactly three.
    EXPECT_EQ(scans, 3);
    EXPECT_FALSE(dfm.running());      // the pass is over: the loop stopped
    EXPECT_EQ(requests.count(), 0u);  // without a chip nothing is read
}

TEST(RefreshThread, TheScanPrintsWhatItFoundOnlyWhenThatChanges) {
    // Repeats of the same outcome are silent. Returning to an earlier report after a failure
    // prints it again.
    const std::vector<std::function<void(scan_report&)>> outcomes = {
        [](scan_report& said) { said = {"0 board(s) found.", "", "No board"}; },
        [](scan_report& said) { said = {"0 board(s) found.", "", "No board"}; },
        [](scan_report&) { throw port_error("Access is denied."); },
        [](scan_report&) { throw port_error("Access is denied."); },
        [](scan_report& said) { said = {"0 board(s) found.", "", "No board"}; },
        [](scan_report& said) { said = {"1 board(s) found.", " /dev/pts/3 : EVB7315"}; },
    };
    std::size_t next = 0;
    // next advances on each call, so each scan takes the following outcome; at() throws if there
    // are more scans than outcomes.
    quiet_scan scan([&](scan_report& said) { outcomes.at(next++)(said); });
    testing::console_capture console;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        scan();
    }
    // A port_error thrown by the scan is printed as one Traceback line with its message and does
    // not escape quiet_scan.
    EXPECT_EQ(console.all(),
              "0 board(s) found.\n\nNo board\n"
              "Traceback: board scan failed: Access is denied.\n"
              "0 board(s) found.\n\nNo board\n"
              "1 board(s) found.\n /dev/pts/3 : EVB7315\n");
}

// The board's USB ids on one path, opened as this machine's serial ports are.
class one_native_port : public port_system {
  public:
    explicit one_native_port(std::string path) : path_(std::move(path)) {}
    // Lists one port at the stored path with the board's vendor and product ids, so the scan takes
    // it for the board.
    std::vector<port_info> list_ports() override { return {{path_, evb7315::VID, evb7315::PID}}; }
    std::unique_ptr<serial_port> open(const std::string& device, port_timeouts timeouts) override {
        // Opens whatever device is asked for, natively, so renaming the link makes the open fail
        // as a real one would.
        return open_native_port(device, timeouts);
    }

  private:
    std::string path_;
};

// The board's port held by another open of it (which takes the lock that another program
// takes), then gone, then there and free: however many scans a state lasts, the console has one
// plain line when it begins, and the status that the status bar shows follows it.
TEST(RefreshThread, ABusyOrMissingPortIsOnePlainLineUntilTheStateChanges) {
    // The scan writes through gl_board_info, so it must start fresh.
    testing::reset_process_state();
    QTemporaryDir folder;
    const std::string link = folder.filePath("evb7315").toStdString();
    // Starts the board simulator on a link at the temporary path.
    testing::child_program board(TARVIC_BOARD_SIM, {"--link", link});
    // Its first output line shows it is up before any scan looks for the link.
    ASSERT_FALSE(board.read_line().empty());
    one_native_port ports(link);
    // Each scan connects through the process-wide board info and writes its findings to said.
    quiet_scan scan([&](scan_report& said) {
        get_board_connection(ports, *custom_widgets().gl_board_info, &said);
    });
    // Five scans within one state: only the first may print, and the status left afterwards is the
    // one the bar shows.
    const auto scans_leave = [&] {
        for (int i = 0; i < 5; ++i) {
            scan();
        }
        return no_board_status();
    };
    testing::console_capture console;

    // While this open holds the port, each scan finds it busy.
    auto holder = open_native_port(link);
    EXPECT_EQ(scans_leave(), port_busy_kind);
    holder->close();
    // Renaming the link away makes the listed port one that does not exist.
    std::filesystem::rename(link, link + ".away");
    EXPECT_EQ(scans_leave(), no_board_kind);
    // Restoring the link lets the next scan connect and record the board.
    std::filesystem::rename(link + ".away", link);
    scan();
    EXPECT_TRUE(board_recorded());

    // One line per state, not five; the found line names the board as the simulator answers.
    EXPECT_EQ(console.all(), "EVB7315 port " + link +
                                 " is in use by another program; connecting once it is free.\n"
                                 "No EVB7315 on " +
                                 link +
                                 ": the port does not exist.\n"
                                 "1 board(s) found.\n " +
                                 link + " : Tarvic-KP0 demoboard EVB7315 \n");
    // Drops the recorded board so later tests start without one.
    testing::reset_process_state();
}

TEST(RefreshThread, WithAChipAndNoDataItProbesTheBoard) {
    Data_Freshness_Mgr dfm(true, recorded_board());
    thread_spy<read_list> requests(&dfm, &Data_Freshness_Mgr::request_read_channel_list);
    dfm.restart();
    // With the flag true and no data yet, the first request is the probe list alone.
    ASSERT_TRUE(requests.wait_for(1));
    EXPECT_EQ(std::get<0>(requests.at(0)), read_list{"chem"});
}

}  // namespace
}  // namespace tarvic
