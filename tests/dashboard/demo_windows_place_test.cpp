// The demonstration windows open as every window of the programs does, on a screen smaller than
// they ask for: moved inside its available area, or, on a side where a window is longer than the
// room there, from the room's edge.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <memory>

#include "browser/window_place.h"
#include "dashboard/demo/demo_scale_graph.h"
#include "dashboard/demo/demo_scale_meter.h"
#include "dashboard/demo/demo_scale_thermometer.h"

namespace tarvic {
namespace {

// Whether a span from `start` of `length` lies in the room from `low` of `room`, or starts at
// `low` where it is longer than the room.
bool placed_on_side(int start, int length, int low, int room) {
    return length <= room ? start >= low && start + length <= low + room : start == low;
}

TEST(GaugeDemoPlace, EachWindowOpensInsideTheSmallScreenOrFromItsEdge) {
    struct demo {
        const char* what;
        std::unique_ptr<QWidget> window;
    };
    demo demos[] = {
        {"graph", std::make_unique<Test_Scale_Graph>()},
        {"ammeter", std::make_unique<Test_Scale_Meter>(false)},
        {"voltmeter", std::make_unique<Test_Scale_Meter>(true)},
        {"thermometer", std::make_unique<Test_Scale_Thermometer>()},
    };
    for (const demo& d : demos) {
        d.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.window.get())) << d.what;
        const QRect room = window_room(d.window->screen()->availableGeometry());
        ASSERT_EQ(room.size(), QSize(632, 364));  // the test's screen, not a larger one
        const QRect placed = d.window->geometry();
        EXPECT_TRUE(placed_on_side(placed.x(), placed.width(), room.x(), room.width()))
            << d.what << " at x " << placed.x() << ", " << placed.width() << " wide";
        EXPECT_TRUE(placed_on_side(placed.y(), placed.height(), room.y(), room.height()))
            << d.what << " at y " << placed.y() << ", " << placed.height() << " high";
    }
}

}  // namespace
}  // namespace tarvic
