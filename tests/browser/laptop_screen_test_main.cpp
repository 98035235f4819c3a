// One QApplication for the tests of the application's window on a laptop: headless, on a single
// 1024 x 768 screen, on which the window takes the room there is.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "one_screen.h"

int main(int argc, char** argv) {
    const QTemporaryDir folder;
    if (!tarvic::testing::use_one_offscreen_screen(folder, 1024, 768)) {
        return 1;
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
