// SIGINT and SIGTERM in a program with a window: the first asks for an orderly stop on the GUI
// thread, a further one ends the process at once.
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
        ::kill(program.pid(), second);
        const child_end end = program.wait();
        EXPECT_EQ(end.how(), killed_by(second));
        EXPECT_TRUE(end.said("the last words\n")) << end.output;
        EXPECT_FALSE(end.said("the orderly stop")) << end.output;
    }
}

}  // namespace
}  // namespace tarvic
