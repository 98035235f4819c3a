// One QApplication for the tests of windows on a small screen, headless, with Qt Quick drawing in
// software. The screen is the one that `--screen=WIDTHxHEIGHT` names (a laptop's 1024 x 768);
// without one, a program built for screens of its own (tarvic_add_test's SCREENS) runs itself once
// on each of them, and any other one gets 640 x 400, smaller than any window of the programs asks
// for.
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "one_screen.h"

#ifndef TARVIC_TEST_SCREENS
#define TARVIC_TEST_SCREENS ""
#endif

extern char** environ;

namespace {

// The screen that the arguments name.
std::optional<QSize> named_screen(int argc, char** argv) {
    static const QRegularExpression named("^--screen=(\\d+)x(\\d+)$");
    for (int i = 1; i < argc; ++i) {
        const QRegularExpressionMatch match = named.match(QString::fromLocal8Bit(argv[i]));
        if (match.hasMatch()) {
            return QSize(match.captured(1).toInt(), match.captured(2).toInt());
        }
    }
    return std::nullopt;
}

// Runs this program with the same arguments and `--screen=SCREEN`; whether it passed.
bool passes_on(const QString& screen, int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    arguments.push_back("--screen=" + screen.toStdString());
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    std::printf("On a %s screen:\n", qPrintable(screen));
    std::fflush(stdout);
    pid_t child = -1;
    if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, pointers.data(), environ) != 0) {
        std::fprintf(stderr, "could not run %s again\n", argv[0]);
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<QSize> named = named_screen(argc, argv);
    const QStringList own_screens = QString(TARVIC_TEST_SCREENS).split(' ', Qt::SkipEmptyParts);
    if (!named && !own_screens.isEmpty()) {
        bool passed = true;
        for (const QString& screen : own_screens) {
            passed = passes_on(screen, argc, argv) && passed;
        }
        return passed ? 0 : 1;
    }
    const QSize screen = named.value_or(QSize(640, 400));
    const QTemporaryDir folder;
    if (!tarvic::testing::use_one_offscreen_screen(folder, screen.width(), screen.height())) {
        return 1;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
