// One QApplication for the tests of windows on a small screen: headless, on a single screen of
// 640 x 400, smaller than any window of the programs asks for, or of the size that
// `--screen=WIDTHxHEIGHT` names (a laptop's 1024 x 768), with Qt Quick drawing in software.
#include <QApplication>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "one_screen.h"

namespace {

// The screen that the arguments name, else 640 x 400.
QSize screen_size(int argc, char** argv) {
    static const QRegularExpression named("^--screen=(\\d+)x(\\d+)$");
    for (int i = 1; i < argc; ++i) {
        const QRegularExpressionMatch match = named.match(QString::fromLocal8Bit(argv[i]));
        if (match.hasMatch()) {
            return {match.captured(1).toInt(), match.captured(2).toInt()};
        }
    }
    return {640, 400};
}

}  // namespace

int main(int argc, char** argv) {
    const QSize screen = screen_size(argc, argv);
    const QTemporaryDir folder;
    if (!tarvic::testing::use_one_offscreen_screen(folder, screen.width(), screen.height())) {
        return 1;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
