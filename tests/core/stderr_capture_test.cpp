#include "core/stderr_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/console.h"
#include "real_stderr.h"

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

}  // namespace
}  // namespace tarvic
