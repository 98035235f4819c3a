// One QApplication for the tests of windows on a small screen: headless, on a single 640 x 400
// screen, smaller than any window of the programs asks for, with Qt Quick drawing in software.
#include <QApplication>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "one_screen.h"

int main(int argc, char** argv) {
    const QTemporaryDir folder;
    if (!tarvic::testing::use_one_offscreen_screen(folder, 640, 400)) {
        return 1;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
