#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "core/console.h"

namespace tc = tarvic::console;

TEST(Console, ListenersGetPrintedAndInfoLinesButNotDebug) {
    tc::set_copy_to_stderr(false);
    std::vector<std::string> lines;
    int id = tc::add_listener([&](const std::string& line) { lines.push_back(line); });
    tc::print("hello");
    tc::log("evb7315_connect", tc::level::info, "found");
    tc::log("evb7315_connect", tc::level::debug, "noise");
    tc::remove_listener(id);
    tc::print("after");
    tc::set_copy_to_stderr(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"hello", "found"}));
}

TEST(Console, ConcurrentPrintsArriveWhole) {
    tc::set_copy_to_stderr(false);
    std::mutex m;
    std::vector<std::string> lines;
    int id = tc::add_listener([&](const std::string& line) {
        std::lock_guard lock(m);
        lines.push_back(line);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                tc::print("thread " + std::to_string(t));
        });
    }
    for (auto& th : threads)
        th.join();
    tc::remove_listener(id);
    tc::set_copy_to_stderr(true);
    ASSERT_EQ(lines.size(), 400u);
    for (const auto& line : lines)
        EXPECT_EQ(line.rfind("thread ", 0), 0u);
}

TEST(Console, ALateListenerStartsWithTheNewestEarlierLinesAndGetsNoLineTwice) {
    tc::set_copy_to_stderr(false);
    const std::size_t extra = 3;
    for (std::size_t i = 0; i < tc::history_limit + extra; ++i)
        tc::print("line " + std::to_string(i));
    std::vector<std::string> earlier;
    std::vector<std::string> later;
    int id = tc::add_listener_with_history(
        [&](const std::string& line) { later.push_back(line); }, earlier);
    tc::print("after");
    tc::remove_listener(id);
    tc::set_copy_to_stderr(true);
    ASSERT_EQ(earlier.size(), tc::history_limit);
    EXPECT_EQ(earlier.front(), "line " + std::to_string(extra));
    EXPECT_EQ(earlier.back(), "line " + std::to_string(tc::history_limit + extra - 1));
    EXPECT_EQ(later, std::vector<std::string>{"after"});
}

TEST(Console, ALogRecordWithoutTextWritesNothingWhileAnEmptyPrintIsALine) {
    tc::set_copy_to_stderr(false);
    std::vector<std::string> lines;
    int id = tc::add_listener([&](const std::string& line) { lines.push_back(line); });
    tc::log("evb7315_connect", tc::level::warning, "");
    tc::print("");
    tc::remove_listener(id);
    tc::set_copy_to_stderr(true);
    EXPECT_EQ(lines, std::vector<std::string>{""});
}

TEST(Console, RemoveListenerReturnsOnlyOnceACallUnderWayOnAnotherThreadIsDone) {
    tc::set_copy_to_stderr(false);
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    int id = tc::add_listener([&](const std::string&) {
        if (++calls == 1) {
            entered.set_value();
            released.wait();
            finished = true;
        }
    });
    std::thread printer([] { tc::print("slow"); });
    entered.get_future().wait();
    std::atomic<bool> finished_when_removed{false};
    std::thread remover([&] {
        tc::remove_listener(id);
        finished_when_removed = finished.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // lets the remover reach its wait
    release.set_value();
    remover.join();
    printer.join();
    tc::print("after");
    tc::set_copy_to_stderr(true);
    EXPECT_TRUE(finished_when_removed);
    EXPECT_EQ(calls, 1);
}

TEST(Console, AListenerMayPrintAndRemoveItself) {
    tc::set_copy_to_stderr(false);
    std::vector<std::string> lines;
    int id = 0;
    id = tc::add_listener([&](const std::string& line) {
        lines.push_back(line);
        if (line == "first") {
            tc::print("echo");
            tc::remove_listener(id);
        }
    });
    tc::print("first");
    tc::print("second");
    tc::set_copy_to_stderr(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "echo"}));
}
