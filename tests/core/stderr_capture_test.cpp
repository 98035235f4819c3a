#include "core/stderr_capture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/console.h"
#include "real_stderr.h"

// The children of the tests below exit on purpose while another thread still writes: the thread
// checker need not wait a second at each exit for that thread to report.
extern "C" const char* __tsan_default_options() {
    return "atexit_sleep_ms=0";
}

namespace tarvic {
namespace {

using testing::real_stderr;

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

// How a child process ended, and all that reached its real standard error.
struct child_end {
    int status = 0;  // as waitpid() gives it
    std::string real_stderr;

    bool said(const std::string& text) const { return real_stderr.find(text) != std::string::npos; }
};

std::string killed_by(int signal) {
    return std::string("killed by ") + ::strsignal(signal);
}

std::string describe(int status) {
    return WIFSIGNALED(status) ? killed_by(WTERMSIG(status))
                               : "exited with " + std::to_string(WEXITSTATUS(status));
}

// Runs `body` in a child process whose real standard error is a pipe that this process reads to
// its end. A body that returns ends the child with status 0.
child_end run_in_child(const std::function<void()>& body) {
    int out[2];
    if (::pipe(out) != 0) {
        throw std::runtime_error("no pipe for a child");
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("no child process");
    }
    if (pid == 0) {
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        body();
        ::_exit(0);
    }
    ::close(out[1]);
    child_end end;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            end.real_stderr.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(out[0]);
    while (::waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
    }
    return end;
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
        EXPECT_EQ(describe(captured.status), describe(alone.status));
        EXPECT_TRUE(captured.said("the last words\n")) << captured.real_stderr;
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
        EXPECT_EQ(describe(captured.status), describe(alone.status));
        EXPECT_TRUE(captured.said("the last words\n" + first_line(alone.real_stderr)))
            << captured.real_stderr;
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
    for (const ending& way : {ending{"exit", [] { std::exit(0); }},
                              ending{"quick_exit", [] { std::quick_exit(0); }}}) {
        int lost = 0;
        for (int run = 0; run < runs; ++run) {
            const child_end end = run_in_child([&] {
                const stderr_capture capture;
                raw_write("the last line\n");
                way.end_process();
            });
            ASSERT_EQ(describe(end.status), "exited with 0") << way.name;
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
        if (describe(end.status) != "exited with 0") {
            first_crash = first_crash.empty() ? describe(end.status) : first_crash;
            ++crashed;
        }
        lost += end.said("the last line\n") ? 0 : 1;
    }
    EXPECT_EQ(crashed, 0) << "of " << runs << " runs; the first " << first_crash;
    EXPECT_EQ(lost, 0) << "of " << runs << " runs lost the last line";
}

}  // namespace
}  // namespace tarvic
