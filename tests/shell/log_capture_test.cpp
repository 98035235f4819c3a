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

// Each line makes the console raise a warning of its own, which is never shown again.
TEST(LogCapture, AConsoleThatFailsOnEveryLineDoesNotFeedItself) {
    real_stderr real;
    log_capture capture;
    std::atomic<int> calls{0};
    const int id = console::add_listener([&](const std::string& line) {
        ++calls;
        qWarning("the console failed on %s", line.c_str());
    });
    qWarning("first");
    console::remove_listener(id);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(real.count("first\n"), 1u) << real.text();
}

TEST(LogCapture, AQtMessageRaisedWhileTheConsoleShowsLinesGoesToStandardErrorOnly) {
    real_stderr real;
    console_capture console;
    log_capture capture;
    {
        const console_output_scope showing;
        qWarning("raised while showing");
    }
    qWarning("raised afterwards");
    EXPECT_FALSE(console.contains("raised while showing"));
    EXPECT_TRUE(console.contains("raised afterwards"));
    EXPECT_EQ(real.count("raised while showing\n"), 1u);
}

}  // namespace
}  // namespace tarvic
