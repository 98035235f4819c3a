#include "core/stderr_capture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/console.h"
#include "forked_child.h"
#include "holding_console.h"
#include "real_stderr.h"
#include "wait_until.h"

// The children of the tests below exit on purpose while another thread still writes: the thread
// checker need not wait a second at each exit for that thread to report.
extern "C" const char* __tsan_default_options() {
    return "atexit_sleep_ms=0";
}

namespace tarvic {
namespace {

using testing::child_end;
using testing::child_output;
using testing::holding_console;
using testing::killed_by;
using testing::real_stderr;
using testing::run_in_child;
using testing::wait_in_child;
using testing::wait_until;

// The lines that reach the console.
class console_lines {
  public:
    console_lines()
        : id_(console::add_listener([this](const std::string& line) {
              std::lock_guard lock(mutex_);
              lines_.push_back(line);
          })) {}
    ~console_lines() { console::remove_listener(id_); }
    std::vector<std::string> all() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    int id_;
};

void raw_write(const std::string& bytes) {
    ASSERT_EQ(::write(2, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Whether descriptor 2 is the file that `real` describes.
bool descriptor_2_is(const struct stat& real) {
    struct stat now {};
    return ::fstat(2, &now) == 0 && now.st_dev == real.st_dev && now.st_ino == real.st_ino;
}

// Lines of 200 bytes, each written in one write, that number themselves.
constexpr std::size_t numbered_line_size = 200;

std::string numbered_line(int number) {
    char head[16];
    std::snprintf(head, sizeof head, "line %04d ", number);
    return head + std::string(numbered_line_size - 1 - std::strlen(head), 'x') + "\n";
}

// A process that dies makes its real standard error non-blocking: a write to it may then fail.
void write_numbered_lines(int count) {
    for (int number = 0; number < count; ++number) {
        const std::string line = numbered_line(number);
        static_cast<void>(::write(2, line.data(), line.size()));
    }
}

constexpr char printed_line[] = "printed by another thread";
constexpr char written_line[] = "written by another thread";

// Whether every line of `text` came whole, and once: a numbered line or a line of the other
// thread. `numbered` tells how many numbered lines came.
::testing::AssertionResult every_line_whole(const std::string& text, int& numbered) {
    std::vector<bool> came;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line == printed_line || line == written_line) {
            continue;
        }
        const int number = line.starts_with("line ") ? std::atoi(line.c_str() + 5) : -1;
        if (number < 0 || line + "\n" != numbered_line(number)) {
            return ::testing::AssertionFailure() << "a torn line: \"" << line << "\"";
        }
        came.resize(std::max(came.size(), static_cast<std::size_t>(number) + 1));
        if (came[static_cast<std::size_t>(number)]) {
            return ::testing::AssertionFailure() << "line " << number << " came twice";
        }
        came[static_cast<std::size_t>(number)] = true;
    }
    numbered = static_cast<int>(std::count(came.begin(), came.end(), true));
    return ::testing::AssertionSuccess();
}

// Has another thread print a line, for each line that the capture's thread hands to the console,
// and once descriptor 2 is no longer the capture's pipe write one to it too; waits until it has.
// So the other thread's lines land between any two writes of the capture, as they may when
// threads run as they will. The first line waits until the pipe is nearly full, so that the lines
// behind it back up there and the capture reads them a whole buffer at a time. At the line `at`,
// a turn may come: the capture's thread waits there until the capture stops, so that lines are
// still in the pipe then, or the other thread prints and then ends the process by SIGTERM.
// The other thread writes the console's copy of a printed line (console::print without its
// listeners): this listener, which holds the capture's thread, would hold that thread's print too.
class interleaving_console {
  public:
    enum class turn { none, wait_for_the_stop, die };

    explicit interleaving_console(turn what = turn::none, int at = 0)
        : turn_(what),
          turn_at_(at),
          printer_([this] { print_when_asked(); }),
          id_(console::add_listener([this](const std::string&) { ask_for_a_print(); })) {}
    ~interleaving_console() {
        console::remove_listener(id_);
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        printer_.join();
    }
    interleaving_console(const interleaving_console&) = delete;
    interleaving_console& operator=(const interleaving_console&) = delete;

  private:
    // On the capture's thread.
    void ask_for_a_print() {
        if (asked_ == 0) {
            ::fstat(2, &pipe_);
            const int room = ::fcntl(2, F_GETPIPE_SZ);
            static_cast<void>(wait_until([&] {
                int unread = 0;
                // A pipe keeps its bytes in pages, which small writes do not wholly fill.
                return ::ioctl(2, FIONREAD, &unread) == 0 && unread + PIPE_BUF > room;
            }));
        }
        if (turn_ == turn::wait_for_the_stop && asked_ == turn_at_) {
            static_cast<void>(wait_until([&] { return !descriptor_2_is(pipe_); }));
        }
        std::unique_lock lock(mutex_);
        ++asked_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return printed_ == asked_; });
    }

    void print_when_asked() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || printed_ < asked_; });
            if (printed_ == asked_) {
                return;
            }
            lock.unlock();
            console::write_to_stderr(std::string(printed_line) + "\n");
            if (!descriptor_2_is(pipe_)) {
                raw_write(std::string(written_line) + "\n");
            }
            if (turn_ == turn::die && printed_ + 1 == turn_at_) {
                ::raise(SIGTERM);
            }
            lock.lock();
            ++printed_;
            changed_.notify_all();
        }
    }

    const turn turn_;
    const int turn_at_;
    struct stat pipe_ {};
    std::mutex mutex_;
    std::condition_variable changed_;
    int asked_ = 0;
    int printed_ = 0;
    bool stopping_ = false;
    std::thread printer_;
    int id_;
};

// Lines that back up in the pipe are read a buffer at a time, with no regard to their ends, while
// another thread prints: each reaches the real standard error whole, also those that the capture
// hands on while it stops, and a last line without its end still comes out.
TEST(StderrCapture, LinesThatBackUpInThePipeComeOutWholeWhileAnotherThreadPrints) {
    constexpr int count = 400;
    const std::string unended = "the last line, without its end";
    real_stderr real;
    {
        interleaving_console console(interleaving_console::turn::wait_for_the_stop, 100);
        const stderr_capture capture;
        std::thread writer([&] {
            write_numbered_lines(count);
            raw_write(unended);
        });
        writer.join();
    }  // the capture stops with lines still in the pipe
    std::string text = real.text();
    const auto at = text.find(unended);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, unended.size());
    int numbered = 0;
    EXPECT_TRUE(every_line_whole(text, numbered));
    EXPECT_EQ(numbered, count);
    EXPECT_GT(real.count(printed_line), 1u);
    EXPECT_GT(real.count(written_line), 1u);
}

TEST(StderrCapture, WritesToStandardErrorReachTheConsoleAndTheRealStandardErrorUnchanged) {
    real_stderr real;
    console_lines console;
    {
        stderr_capture capture;
        ASSERT_TRUE(capture.active());
        raw_write("a raw write\n");
        std::fprintf(stderr, "through stdio\nsecond line\r\nno line end");
    }
    EXPECT_EQ(real.text(), "a raw write\nthrough stdio\nsecond line\r\nno line end");
    EXPECT_EQ(console.all(), (std::vector<std::string>{"a raw write", "through stdio",
                                                       "second line\r", "no line end"}));
    EXPECT_TRUE(real.in_place());  // descriptor 2 is given back
}

TEST(StderrCapture, TheSinksOwnLinesAreWrittenOnceAndNeverFedBack) {
    real_stderr real;
    console_lines console;
    {
        stderr_capture capture;
        console::print("printed by the program");
        raw_write("written raw\n");
    }
    EXPECT_EQ(real.count("printed by the program\n"), 1u) << real.text();
    EXPECT_EQ(real.count("written raw\n"), 1u) << real.text();
    const auto lines = console.all();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "printed by the program"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "written raw"), 1);
}

TEST(StderrCapture, AVeryLongLineIsHandedOnInPiecesAndWrittenWhole) {
    real_stderr real;
    console_lines console;
    const std::string line(stderr_capture::longest_line + 10, 'x');
    {
        stderr_capture capture;
        raw_write(line + "\n");
    }
    EXPECT_EQ(real.text(), line + "\n");
    EXPECT_EQ(console.all(), (std::vector<std::string>{line.substr(0, stderr_capture::longest_line),
                                                       line.substr(stderr_capture::longest_line)}));
}

// A console that fails loses its own copy only: the bytes still reach the real standard error,
// and nothing comes back into the pipe.
TEST(StderrCapture, AFailingConsoleNeitherStopsTheCopyNorFeedsItself) {
    real_stderr real;
    const int id = console::add_listener(
        [](const std::string&) { throw std::runtime_error("the console failed"); });
    {
        stderr_capture capture;
        raw_write("first\n");
        raw_write("second\n");
    }
    console::remove_listener(id);
    EXPECT_EQ(real.text(), "first\nsecond\n");
}

TEST(StderrCapture, AProgramStartedWithTheRealStandardErrorDoesNotInheritThePipe) {
    real_stderr real;
    console_lines console;
    {
        stderr_capture capture;
        EXPECT_FALSE(real.in_place());
        stderr_capture::with_real_stderr([&] {
            EXPECT_TRUE(real.in_place());
            raw_write("while a program starts\n");
        });
        EXPECT_FALSE(real.in_place());
        raw_write("captured again\n");
    }
    EXPECT_EQ(real.text(), "while a program starts\ncaptured again\n");
    EXPECT_EQ(console.all(), std::vector<std::string>{"captured again"});
}

// The thread that reads the pipe dies with the process: the last words written before an abort
// must still reach the real standard error.
TEST(StderrCaptureDeathTest, AProcessThatAbortsStillSaysItsLastWords) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            stderr_capture capture;
            raw_write("the last words\n");
            std::abort();
        },
        "the last words");
}

// A fatal signal sent by kill() ends the process at once, by that signal, as it would without
// the capture (a sanitizer that takes the signal reports it and exits).
TEST(StderrCaptureEnd, AFatalSignalSentByKillEndsTheProcessAfterItsLastWords) {
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        SCOPED_TRACE(::strsignal(signal));
        const child_end alone = run_in_child([&] { ::kill(::getpid(), signal); });
        const child_end captured = run_in_child([&] {
            const stderr_capture capture;
            raw_write("the last words\n");
            ::kill(::getpid(), signal);
        });
        EXPECT_EQ(captured.how(), alone.how());
        EXPECT_TRUE(captured.said("the last words\n")) << captured.output;
    }
}

// Every signal whose default action ends the process (but SIGKILL, which no process sees).
std::vector<int> ending_signals() {
    std::vector<int> all = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,
                            SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE,
                            SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                            SIGSYS,  SIGSTKFLT, SIGIO,   SIGPWR,  SIGRTMIN,  SIGRTMAX};
    return all;
}

// The signal as the system would act on it, whatever the test itself inherited.
void with_its_default_action(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

child_end without_the_capture_ended_by(int signal) {
    return run_in_child([&] {
        with_its_default_action(signal);
        ::kill(::getpid(), signal);
    });
}

// However it comes, a signal that ends the process first hands on what the pipe still holds,
// then ends the process as it would without the capture.
TEST(StderrCaptureEnd, AnEndingSignalHandsOnWhatThePipeHoldsBehindALaggingConsole) {
    for (const int signal : ending_signals()) {
        SCOPED_TRACE(::strsignal(signal));
        const child_end alone = without_the_capture_ended_by(signal);
        const child_end captured = run_in_child([&] {
            with_its_default_action(signal);
            const stderr_capture capture;
            holding_console console;
            raw_write("the first line\n");
            console.wait_until_holding();
            raw_write("the last words\n");
            ::kill(::getpid(), signal);
        });
        EXPECT_EQ(captured.how(), alone.how());
        EXPECT_TRUE(captured.said("the first line\nthe last words\n")) << captured.output;
    }
}

// A process that dies while lines back up in the pipe, and while the capture's thread holds the
// start of a line whose end is still there, hands on every line whole.
TEST(StderrCaptureEnd, AProcessThatDiesWhileLinesBackUpHandsThemOnWhole) {
    constexpr int count = 400;
    constexpr int die_at = 30;
    const child_end end = run_in_child([] {
        with_its_default_action(SIGTERM);
        interleaving_console console(interleaving_console::turn::die, die_at);
        const stderr_capture capture;
        write_numbered_lines(count);
        wait_in_child([] { return false; }, std::chrono::seconds(20));  // the signal ends it
    });
    EXPECT_EQ(end.how(), killed_by(SIGTERM));
    int numbered = 0;
    EXPECT_TRUE(every_line_whole(end.output, numbered));
    EXPECT_GT(numbered, die_at);
}

// In a child: waits until the capture's thread has taken all that was written to the pipe.
void wait_until_the_pipe_is_read() {
    wait_in_child([] {
        int unread = 0;
        return ::ioctl(2, FIONREAD, &unread) != 0 || unread == 0;
    });
}

// A real standard error that takes nothing more (its reader has stopped) neither keeps a dying
// process alive nor changes how it ends.
TEST(StderrCaptureEnd, AnEndingSignalEndsTheProcessWhenTheRealStandardErrorIsFull) {
    for (const int signal : ending_signals()) {
        SCOPED_TRACE(::strsignal(signal));
        const child_end alone = without_the_capture_ended_by(signal);
        const child_end captured = run_in_child(
            [&] {
                with_its_default_action(signal);
                const stderr_capture capture;
                raw_write("a line for which the real standard error has no room\n");
                wait_until_the_pipe_is_read();  // the reader is held up, writing that line
                raw_write("the last words\n");
                ::kill(::getpid(), signal);
            },
            child_output::full);
        EXPECT_EQ(captured.how(), alone.how());
    }
}

// Stands in for a crash reporter (or a sanitizer) that handles faults before the capture is
// made: on a stack of its own, so that it can report a stack overflow too.
extern "C" void report_crash(int) {
    constexpr char report[] = "the crash report\n";
    [[maybe_unused]] const auto written = ::write(2, report, sizeof report - 1);
    ::signal(SIGSEGV, SIG_DFL);
}

void install_crash_reporter() {
    alignas(16) static char stack[64 * 1024];
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = report_crash;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, nullptr);
}

// Recurses until the stack runs out.
std::size_t overflow_stack(std::size_t depth) {
    volatile char frame[1024] = {};
    frame[0] = static_cast<char>(depth);
    return depth == SIZE_MAX ? depth : overflow_stack(depth + 1) + frame[0];
}

std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n') + 1);
}

// A stack overflow ends as it would without the capture, with the report of whoever handles the
// fault (a crash reporter, a sanitizer), after the last words.
TEST(StderrCaptureEnd, AStackOverflowEndsWithItsReportAfterTheLastWords) {
    for (const bool reporter : {false, true}) {
        SCOPED_TRACE(reporter ? "with a crash reporter" : "without one");
        const auto prepare = [&] {
            if (reporter) {
                install_crash_reporter();
            }
        };
        const child_end alone = run_in_child([&] {
            prepare();
            overflow_stack(0);
        });
        const child_end captured = run_in_child([&] {
            prepare();
            const stderr_capture capture;
            raw_write("the last words\n");
            overflow_stack(0);
        });
        EXPECT_EQ(captured.how(), alone.how());
        EXPECT_TRUE(captured.said("the last words\n" + first_line(alone.output)))
            << captured.output;
    }
}

// A library may end the process with exit() (Qt's X11 plugin when the display goes away) while the
// reader still holds the last lines. Run often, so that the race shows.
TEST(StderrCaptureEnd, ALineWrittenJustBeforeExitReachesTheRealStandardError) {
    struct ending {
        const char* name;
        void (*end_process)();
    };
    constexpr int runs = 20;
    for (const ending& way :
         {ending{"exit", [] { std::exit(0); }}, ending{"quick_exit", [] { std::quick_exit(0); }}}) {
        int lost = 0;
        for (int run = 0; run < runs; ++run) {
            const child_end end = run_in_child([&] {
                const stderr_capture capture;
                raw_write("the last line\n");
                way.end_process();
            });
            ASSERT_EQ(end.how(), "exited with 0") << way.name;
            lost += end.said("the last line\n") ? 0 : 1;
        }
        EXPECT_EQ(lost, 0) << way.name << ": the last line was lost in " << lost << " of " << runs
                           << " runs";
    }
}

// Another thread still prints and writes to standard error while the process exits: the console's
// sink and the capture stay whole until the very end.
TEST(StderrCaptureEnd, ExitWhileAnotherThreadWritesNeitherCrashesNorLosesTheLastLine) {
    constexpr int runs = 100;
    int crashed = 0;
    int lost = 0;
    std::string first_crash;
    for (int run = 0; run < runs; ++run) {
        const child_end end = run_in_child([] {
            const stderr_capture capture;
            std::thread([] {
                for (;;) {
                    console::print("printed by another thread");
                    raw_write("written by another thread\n");
                }
            }).detach();
            raw_write("the last line\n");
            std::exit(0);
        });
        if (end.how() != "exited with 0") {
            first_crash = first_crash.empty() ? end.how() : first_crash;
            ++crashed;
        }
        lost += end.said("the last line\n") ? 0 : 1;
    }
    EXPECT_EQ(crashed, 0) << "of " << runs << " runs; the first " << first_crash;
    EXPECT_EQ(lost, 0) << "of " << runs << " runs lost the last line";
}

// A program may block a signal in its threads and wait for it: the capture's thread, made
// before, does not take it.
TEST(StderrCaptureEnd, ASignalThatTheProgramWaitsForIsNotTakenByTheCapturesThread) {
    for (const int signal : {SIGTERM, SIGUSR1}) {
        SCOPED_TRACE(::strsignal(signal));
        const child_end end = run_in_child([&] {
            with_its_default_action(signal);
            const stderr_capture capture;
            sigset_t awaited;
            sigemptyset(&awaited);
            sigaddset(&awaited, signal);
            ::pthread_sigmask(SIG_BLOCK, &awaited, nullptr);
            console_lines console;
            ::kill(::getpid(), signal);
            // The capture's thread wakes for this line: a signal that it could take would reach
            // it before it hands the line on.
            raw_write("after the signal\n");
            wait_in_child([&] { return !console.all().empty(); });
            const timespec deadline{10, 0};
            if (::sigtimedwait(&awaited, nullptr, &deadline) == signal) {
                raw_write("waited for and taken\n");
            }
        });
        EXPECT_EQ(end.how(), "exited with 0");
        EXPECT_TRUE(end.said("waited for and taken\n")) << end.output;
    }
}

// The thread checker runs the handler of a signal only once the thread that took it passes one of
// the checker's own points, which a thread waiting for a lock never does while the lock's holder
// is stuck in a write to a full standard error.
#if defined(__SANITIZE_THREAD__)
constexpr bool handlers_wait_for_locks = true;
#else
constexpr bool handlers_wait_for_locks = false;
#endif

// A signal handler may end the process with quick_exit() while the thread it interrupted holds
// the console's lock, writing a line, or while the capture's thread is held up by a real
// standard error that takes nothing more: what runs at quick_exit() waits for neither. Under the
// thread checker the interrupted thread does not print through the console to a full standard
// error, where it could wait for the console's lock that the capture's thread holds; it writes
// once the capture's thread has taken its line, so that its own lines leave the pipe to it.
TEST(StderrCaptureEnd, QuickExitFromASignalHandlerEndsTheProcess) {
    struct shape {
        const char* name;
        child_output output;
        int runs;  // read at once, the lock is met by chance
    };
    for (const auto& [name, output, runs] :
         {shape{"read at once", child_output::read, 20}, shape{"full", child_output::full, 3}}) {
        SCOPED_TRACE(name);
        const bool prints = !(output == child_output::full && handlers_wait_for_locks);
        int hung = 0;
        for (int run = 0; run < runs; ++run) {
            const child_end end = run_in_child(
                [prints] {
                    const stderr_capture capture;
                    ::signal(SIGUSR1, [](int) { std::quick_exit(0); });
                    std::atomic<bool> taken{false};
                    std::thread([interrupted = ::pthread_self(), &taken] {
                        raw_write("taken by the capture's thread\n");
                        wait_until_the_pipe_is_read();
                        taken = true;
                        ::pthread_kill(interrupted, SIGUSR1);
                    }).detach();
                    while (!prints && !taken) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    for (;;) {
                        if (prints) {
                            console::print("printed by the interrupted thread");
                        }
                        raw_write("written by the interrupted thread\n");
                    }
                },
                output);
            ASSERT_TRUE(end.hung || end.how() == "exited with 0") << end.how();
            hung += end.hung ? 1 : 0;
        }
        EXPECT_EQ(hung, 0) << "of " << runs << " runs";
    }
}

// A listener of the console calls exit() on the capture's own thread, which cannot wait for
// itself: while main() goes on, or while main() is destroying the capture (and so waits for that
// thread). The process ends, and a line still in the pipe reaches the real standard error.
TEST(StderrCaptureEnd, ExitOnTheCapturesThreadHandsOnWhatThePipeHolds) {
    for (const bool destroying : {false, true}) {
        SCOPED_TRACE(destroying ? "while main() destroys the capture" : "while main() goes on");
        const child_end end = run_in_child([&] {
            struct stat real {};
            ::fstat(2, &real);
            std::mutex mutex;
            std::condition_variable changed;
            bool exiting = false;
            bool last_line_written = false;
            const auto wait_for = [&](const bool& flag) {
                std::unique_lock lock(mutex);
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return flag; });
            };
            const auto set = [&](bool& flag) {
                std::lock_guard lock(mutex);
                flag = true;
                changed.notify_all();
            };
            console::add_listener([&](const std::string& line) {
                if (line != "exit now") {
                    return;
                }
                set(exiting);
                wait_for(last_line_written);
                if (destroying) {  // until main() is inside the destructor
                    wait_in_child([&] { return descriptor_2_is(real); });
                }
                std::exit(0);
            });
            {
                const stderr_capture capture;
                raw_write("exit now\n");
                wait_for(exiting);
                raw_write("the last line\n");
                set(last_line_written);
                const bool never = false;
                if (!destroying) {
                    wait_for(never);  // main() goes on, until exit() ends the process
                }
            }
        });
        EXPECT_EQ(end.how(), "exited with 0");
        EXPECT_TRUE(end.said("exit now\nthe last line\n")) << end.output;
    }
}

// A handler that the program installs after the capture is made stays in place when the capture
// ends.
TEST(StderrCaptureEnd, AHandlerInstalledAfterTheCaptureStaysWhenTheCaptureEnds) {
    for (const int signal : {SIGSEGV, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal));
        const child_end end = run_in_child([&] {
            with_its_default_action(signal);
            {
                const stderr_capture capture;
                ::signal(signal, [](int) {
                    constexpr char report[] = "handled by the program\n";
                    [[maybe_unused]] const auto written = ::write(2, report, sizeof report - 1);
                });
            }
            ::kill(::getpid(), signal);
        });
        EXPECT_EQ(end.how(), "exited with 0");
        EXPECT_TRUE(end.said("handled by the program\n")) << end.output;
    }
}

}  // namespace
}  // namespace tarvic
