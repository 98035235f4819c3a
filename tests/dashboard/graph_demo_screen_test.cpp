// The graph's demonstration window on a laptop's screen (1024 x 768 or 1366 x 768, as the
// command line names it): it opens wholly inside the screen's available area, and its chart is as
// large as the room there allows, up to the 1000 x 500 that it asks for.
#include <gtest/gtest.h>

#include <QLayout>
#include <QScreen>
#include <QTest>
#include <algorithm>

#include "browser/window_place.h"
#include "dashboard/demo/demo_scale_graph.h"
#include "dashboard/scale_graph.h"

namespace tarvic {
namespace {

TEST(GraphDemoScreen, OpensWhollyInsideWithTheLargestChartTheRoomAllows) {
    Test_Scale_Graph window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    ASSERT_TRUE(available.size() == QSize(1024, 768) || available.size() == QSize(1366, 768))
        << "run with --screen=1024x768 or --screen=1366x768";

    const QRect own = window.geometry();
    EXPECT_TRUE(available.contains(window.frameGeometry()));
    // Inside also with the frame of a window manager, which the headless screen does not draw.
    EXPECT_TRUE(available.contains(own.marginsAdded(usual_window_frame)))
        << own.x() << ", " << own.y() << ", " << own.width() << " x " << own.height();

    const QMargins margins = window.layout()->contentsMargins();
    const int room_for_chart = window_room(available).width() - margins.left() - margins.right();
    EXPECT_EQ(window.graph()->width(), std::min(1000, room_for_chart));
    EXPECT_EQ(window.graph()->height(), 500);
}

}  // namespace
}  // namespace tarvic
