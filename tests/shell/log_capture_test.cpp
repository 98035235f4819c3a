#include "shell/log_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <QTextBrowser>
#include <atomic>
#include <cstdio>
#include <string>

#include "core/console.h"
#include "real_stderr.h"
#include "shell/ui_console.h"
#include "shell_fixture.h"

namespace tarvic {
namespace {

using testing::console_capture;
using testing::real_stderr;

constexpr int deadline_ms = 10000;

TEST(LogCapture, AQtWarningAndWritesToStandardErrorAppearInTheConsoleAndReachItUnchanged) {
    real_stderr real;
    Ui_Console window;
    const auto shown = [&] { return window.textBrowser->toPlainText(); };
    {
        log_capture capture;
        qWarning("a Qt warning");
        const std::string raw = "a raw write\n";
        ASSERT_EQ(::write(2, raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
        std::fprintf(stderr, "through stdio\n");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return shown().contains("through stdio"); }, deadline_ms));
    }
    EXPECT_TRUE(shown().contains("a Qt warning\n"));
    EXPECT_TRUE(shown().contains("a raw write\nthrough stdio\n"));
    EXPECT_EQ(real.count("a Qt warning\n"), 1u) << real.text();
    EXPECT_EQ(real.count("a raw write\nthrough stdio\n"), 1u) << real.text();
}

// How many whole lines of the text are `line`.
std::size_t lines_equal(const std::string& text, const std::string& line) {
    std::size_t count = 0;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        count += text.compare(start, end - start, line) == 0 ? 1 : 0;
    }
    return count;
}

// Each line makes the console raise a warning of its own. The one raised inside Qt's message
// handler Qt writes to standard error itself, and it comes back through the pipe as a captured
// line; the warning that this line raises in turn goes to the real standard error only.
TEST(LogCapture, AConsoleThatFailsOnEveryLineDoesNotFeedItself) {
    real_stderr real;
    std::atomic<int> calls{0};
    int id = 0;
    {
        log_capture capture;
        id = console::add_listener([&](const std::string& line) {
            ++calls;
            qWarning("the console failed on %s", line.c_str());
        });
        qWarning("first");
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls >= 2; }, deadline_ms));
    }  // hands on whatever is still in the pipe
    console::remove_listener(id);
    EXPECT_EQ(calls, 2);
    const std::string text = real.text();
    EXPECT_EQ(lines_equal(text, "first"), 1u) << text;
    EXPECT_EQ(lines_equal(text, "the console failed on first"), 1u) << text;
    EXPECT_EQ(lines_equal(text, "the console failed on the console failed on first"), 1u) << text;
}

TEST(LogCapture, AQtMessageRaisedWhileTheConsoleShowsLinesGoesToStandardErrorOnly) {
    real_stderr real;
    console_capture console;
    log_capture capture;
    {
        const console::output_scope showing;
        qWarning("raised while showing");
    }
    qWarning("raised afterwards");
    EXPECT_FALSE(console.contains("raised while showing"));
    EXPECT_TRUE(console.contains("raised afterwards"));
    EXPECT_EQ(real.count("raised while showing\n"), 1u);
}

}  // namespace
}  // namespace tarvic
