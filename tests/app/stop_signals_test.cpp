// SIGINT and SIGTERM in a program with a window: the first asks for an orderly stop on the GUI
// thread, a further one ends the process at once, but for the same request reaching it twice.
#include "app/stop_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "core/console.h"
#include "core/stderr_capture.h"
#include "forked_child.h"
#include "holding_console.h"

namespace tarvic {
namespace {

using testing::child_end;
using testing::forked_child;
using testing::holding_console;
using testing::killed_by;

void raw_write(const std::string& bytes) {
    [[maybe_unused]] const auto written = ::write(2, bytes.data(), bytes.size());
}

// A program with a window, as tarvic-gui is made, whose GUI thread is busy for good: the orderly
// stop never runs. Its last words wait in the pipe of the capture, behind a lagging console.
void busy_program() {
    for (const int signal : {SIGINT, SIGTERM}) {
        ::signal(signal, SIG_DFL);
    }
    const stderr_capture capture;
    int argc = 1;
    char name[] = "busy_program";
    char* argv[] = {name, nullptr};
    QCoreApplication qt(argc, argv);
    on_stop_signals([] { console::print("the orderly stop"); });
    holding_console console;
    raw_write("the first line\n");
    console.wait_until_holding();
    raw_write("the last words\n");
    console::print("ready");  // straight to the real standard error
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    never.wait_for(lock, std::chrono::seconds(30), [] { return false; });
}

TEST(StopSignals, ASecondSignalWhileTheStopIsPendingEndsTheProcessAtOnceByThatSignal) {
#if defined(__SANITIZE_THREAD__)
    // The thread checker takes a signal sent to the process and runs its handler only when the
    // thread that took it next passes one of the checker's own points, which a process whose
    // threads are all held, as here, never does: the handler never runs.
    GTEST_SKIP() << "the thread checker holds back the handler of a sent signal";
#endif
    struct pair {
        int first;
        int second;
    };
    for (const auto [first, second] : {pair{SIGTERM, SIGTERM}, pair{SIGINT, SIGINT},
                                       pair{SIGTERM, SIGINT}, pair{SIGINT, SIGTERM}}) {
        SCOPED_TRACE(std::string(::strsignal(first)) + ", then " + ::strsignal(second));
        forked_child program(busy_program);
        ASSERT_TRUE(program.read_until("ready\n"));
        ::kill(program.pid(), first);
        ASSERT_TRUE(program.wait_until_delivered(first));
        // A person who sees nothing happen asks again. The program notes the first in its
        // handler, which a loaded machine may run a while after the delivery that the test saw.
        std::this_thread::sleep_for(one_stop_request + std::chrono::milliseconds(500));
        ::kill(program.pid(), second);
        const child_end end = program.wait();
        EXPECT_EQ(end.how(), killed_by(second));
        EXPECT_TRUE(end.said("the last words\n")) << end.output;
        EXPECT_FALSE(end.said("the orderly stop")) << end.output;
    }
}

// A program with a window whose GUI thread is free: the orderly stop ends its event loop once
// the test says so on its standard input, as closing in order takes a while.
void free_program() {
    const stderr_capture capture;
    int argc = 1;
    char name[] = "free_program";
    char* argv[] = {name, nullptr};
    QCoreApplication qt(argc, argv);
    on_stop_signals([] {
        console::print("the orderly stop");
        char go = 0;
        [[maybe_unused]] const auto taken = ::read(0, &go, 1);
        QCoreApplication::quit();
    });
    console::print("ready");
    QCoreApplication::exec();
}

// A terminal's Ctrl-C reaches both the program and the script that started it, which passes it
// on; a signal to the whole process group reaches the program and the script alike.
TEST(StopSignals, TheSameRequestReachingTheProgramTwiceStopsItInOrder) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal));
        forked_child program(free_program);
        ASSERT_TRUE(program.read_until("ready\n"));
        ::kill(program.pid(), signal);
        // The second comes once the first is taken, as a script's does.
        ASSERT_TRUE(program.wait_until_delivered(signal));
        ::kill(program.pid(), signal);
        ASSERT_TRUE(program.wait_until_delivered(signal));
        program.write_input("\n");
        const child_end end = program.wait();
        EXPECT_EQ(end.how(), "exited with 0");
        EXPECT_TRUE(end.said("the orderly stop")) << end.output;
    }
}

}  // namespace
}  // namespace tarvic
