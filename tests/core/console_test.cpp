/*
 * Tests the console's line sink: listeners added with add_listener get printed lines and log
 * records of info level, a listener added with add_listener_with_history is first handed the
 * newest earlier lines, and listeners stay consistent while several threads print or a listener
 * calls back into the console. Each test calls set_copy_to_stderr(false) first and
 * set_copy_to_stderr(true) last, so the setting is back on for the next test. The history outlives
 * each test, so later tests either expect exact counts past its limits or skip lines they did not
 * print.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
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
    // A debug record gives no line, while the info record above gives "found".
    tc::log("evb7315_connect", tc::level::debug, "noise");
    tc::remove_listener(id);
    // Printed after its listener is removed, so it must not reach lines.
    tc::print("after");
    tc::set_copy_to_stderr(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"hello", "found"}));
}

TEST(Console, ConcurrentPrintsArriveWhole) {
    tc::set_copy_to_stderr(false);
    std::mutex m;
    std::vector<std::string> lines;
    // The listener guards its vector with a lock because print may call it from all four threads
    // at once.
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
    // Four threads of 100 prints make 400 lines; each must still start with "thread ", so no line
    // was split or joined with another.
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
    int id = tc::add_listener_with_history([&](const std::string& line) { later.push_back(line); },
                                           earlier);
    tc::print("after");
    tc::remove_listener(id);
    tc::set_copy_to_stderr(true);
    ASSERT_EQ(earlier.size(), tc::history_limit);
    EXPECT_EQ(earlier.front(), "line " + std::to_string(extra));
    EXPECT_EQ(earlier.back(), "line " + std::to_string(tc::history_limit + extra - 1));
    // "after" comes only through the listener, not again in earlier.
    EXPECT_EQ(later, std::vector<std::string>{"after"});
}

// Long lines are kept within a limit of characters, so that the newest of them cost little more
// than short ones; a line longer than that limit is kept all the same while it is the newest.
TEST(Console, ALateListenerStartsWithTheNewestLinesWithinTheLimitOfCharacters) {
    tc::set_copy_to_stderr(false);
    // The 999 characters and the line end count as 1,000, so the character limit keeps
    // history_text_limit / 1000 of these lines, and five more are printed to push the oldest out.
    const std::string long_line(999, 'x');  // 1,000 characters with its end
    for (std::size_t i = 0; i < tc::history_text_limit / 1000 + 5; ++i)
        tc::print(long_line);
    std::vector<std::string> earlier;
    // Adding a listener and removing it at once only copies the history into earlier.
    tc::remove_listener(tc::add_listener_with_history([](const std::string&) {}, earlier));
    EXPECT_EQ(earlier.size(), tc::history_text_limit / 1000);

    // A single line longer than the whole limit pushes out every other line but is kept while it
    // is the newest.
    tc::print(std::string(tc::history_text_limit + 1, 'y'));
    tc::remove_listener(tc::add_listener_with_history([](const std::string&) {}, earlier));
    tc::set_copy_to_stderr(true);
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_EQ(earlier[0].size(), tc::history_text_limit + 1);
}

// Listeners come while several threads print, past the history limit: each listener has every
// thread's lines from some line on to the last, in order, each once, whether it found them in
// the history or was given them. All threads together print more than the history keeps, but the
// others fewer than that after any one's last line, so that this line is kept however the threads
// are scheduled.
TEST(Console, ListenersThatComeWhileThreadsPrintMissNoLineAndGetNoneTwice) {
    tc::set_copy_to_stderr(false);
    constexpr int printers = 4;
    // Each printer prints 30% of the history limit, for example 300 of 1000: the four together
    // print 1200, but the other three only 900, so any thread's last line stays in the history.
    constexpr int lines_each = static_cast<int>(tc::history_limit * 3 / 10);
    static_assert(printers * lines_each > tc::history_limit &&
                  (printers - 1) * lines_each < tc::history_limit);
    constexpr int listeners = 5;
    struct listener_record {
        std::vector<std::string> earlier;
        std::mutex mutex;
        std::vector<std::string> later;
        int id = 0;
    };
    std::vector<listener_record> records(listeners);
    std::atomic<int> printed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < printers; ++t) {
        threads.emplace_back([t, &printed] {
            for (int i = 0; i < lines_each; ++i) {
                tc::print("crowd " + std::to_string(t) + " " + std::to_string(i));
                ++printed;
            }
        });
    }
    for (int l = 0; l < listeners; ++l) {
        // Listener l is added once l fifths of all lines are printed: listener 0 at once, listener
        // 4 after 80%.
        while (printed < l * printers * lines_each / listeners) {
            std::this_thread::yield();
        }
        listener_record& record = records[l];
        record.id = tc::add_listener_with_history(
            [&record](const std::string& line) {
                std::lock_guard lock(record.mutex);
                record.later.push_back(line);
            },
            record.earlier);
    }
    for (auto& th : threads)
        th.join();
    for (auto& record : records)
        tc::remove_listener(record.id);
    tc::set_copy_to_stderr(true);

    for (auto& record : records) {
        EXPECT_LE(record.earlier.size(), tc::history_limit);
        // The first line seen from a thread sets the index it expects next; every later line must
        // be exactly that index, so a gap or a repeat between earlier and later fails.
        std::vector<int> next(printers, -1);  // -1: none of that thread's lines seen yet
        std::vector<std::string> seen = record.earlier;
        seen.insert(seen.end(), record.later.begin(), record.later.end());
        for (const auto& line : seen) {
            int t = 0;
            int i = 0;
            if (std::sscanf(line.c_str(), "crowd %d %d", &t, &i) != 2) {
                continue;  // printed by an earlier test
            }
            if (next[t] >= 0) {
                ASSERT_EQ(i, next[t]) << "thread " << t;
            }
            next[t] = i + 1;
        }
        // Each thread's last line, index lines_each - 1, must have been seen.
        EXPECT_EQ(next, std::vector<int>(printers, lines_each));
    }
}

TEST(Console, ALogRecordWithoutTextWritesNothingWhileAnEmptyPrintIsALine) {
    tc::set_copy_to_stderr(false);
    std::vector<std::string> lines;
    int id = tc::add_listener([&](const std::string& line) { lines.push_back(line); });
    // A log record with empty text gives no line, but the empty print below gives one empty line.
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
    // The first call signals that it has started, then blocks until released, so remove_listener
    // runs while that call is under way.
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
        // Records whether the blocked call had finished when remove_listener returned.
        finished_when_removed = finished.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // lets the remover reach its wait
    release.set_value();
    remover.join();
    printer.join();
    // The listener is removed, so this print must not call it again and calls stays 1.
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
            // Printing from inside the listener delivers "echo" to this same listener before it
            // removes itself, so "second" never arrives.
            tc::print("echo");
            tc::remove_listener(id);
        }
    });
    tc::print("first");
    tc::print("second");
    tc::set_copy_to_stderr(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "echo"}));
}
