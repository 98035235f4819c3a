// Where the windows of the programs open, for screens of every size: the rectangles they ask for
// where the screen has room, moved inside its available area where it has not, and shrunk where
// the area is smaller than the window.

#include "browser/window_place.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tarvic {
namespace {

// The rectangles the windows ask for (their own area, the frame aside).
constexpr QRect logger_setup(400, 400, 600, 400);
constexpr QRect console_or_help(400, 400, 500, 500);
constexpr QRect board_settings(100, 400, 200, 90);
// Placed by the frame's corner at (300, 150): the own area starts below the usual title bar.
constexpr QRect register_browser(304, 182, 800, 600);
constexpr QRect write_dialog(304, 182, 260, 330);

struct placement {
    const char* what;
    QRect available;
    QRect wanted;
    QRect placed;
};

void PrintTo(const placement& c, std::ostream* out) {
    *out << c.what;
}

class WindowPlacement : public ::testing::TestWithParam<placement> {};

TEST_P(WindowPlacement, LiesInsideTheAvailableAreaMovedAsLittleAsNeeded) {
    const placement& c = GetParam();
    const QRect placed = placed_window(c.wanted, c.available);
    EXPECT_EQ(placed, c.placed);
    EXPECT_TRUE(c.available.contains(placed.marginsAdded(usual_window_frame)));
}

constexpr QRect large(0, 0, 1920, 1080);
constexpr QRect laptop(0, 0, 1366, 768);
constexpr QRect small_laptop(0, 0, 1280, 720);
constexpr QRect panel_above(0, 28, 1366, 740);  // panels take part of a laptop screen
constexpr QRect panel_below(0, 0, 1366, 732);
constexpr QRect second_screen(1920, 0, 1280, 720);
constexpr QRect tiny(0, 0, 640, 400);

INSTANTIATE_TEST_SUITE_P(
    OnEveryScreen, WindowPlacement,
    ::testing::Values(
        // A screen with room: every rectangle stays as asked.
        placement{"logger, large", large, logger_setup, logger_setup},
        placement{"console, large", large, console_or_help, console_or_help},
        placement{"board settings, large", large, board_settings, board_settings},
        placement{"register browser, large", large, register_browser, register_browser},
        placement{"write dialog, large", large, write_dialog, write_dialog},
        // 1366 x 768: moved up so that the bottom edge (and the logger's Start) is on the screen.
        placement{"logger, 1366 x 768", laptop, logger_setup, {400, 364, 600, 400}},
        placement{"console, 1366 x 768", laptop, console_or_help, {400, 264, 500, 500}},
        placement{"board settings, 1366 x 768", laptop, board_settings, board_settings},
        placement{"register browser, 1366 x 768", laptop, register_browser, {304, 164, 800, 600}},
        placement{"write dialog, 1366 x 768", laptop, write_dialog, write_dialog},
        // 1280 x 720: moved further.
        placement{"logger, 1280 x 720", small_laptop, logger_setup, {400, 316, 600, 400}},
        placement{"console, 1280 x 720", small_laptop, console_or_help, {400, 216, 500, 500}},
        placement{"browser, 1280 x 720", small_laptop, register_browser, {304, 116, 800, 600}},
        // Panels take part of the screen.
        placement{"console, bottom panel", panel_below, console_or_help, {400, 228, 500, 500}},
        placement{"above the panel", panel_above, {50, 10, 300, 200}, {50, 60, 300, 200}},
        placement{"left of the screen", laptop, {-100, 100, 300, 200}, {4, 100, 300, 200}},
        placement{"right of the screen", laptop, {1200, 100, 300, 200}, {1062, 100, 300, 200}},
        // A screen beside the first one.
        placement{"console, screen 2", second_screen, {2500, 400, 500, 500}, {2500, 216, 500, 500}},
        // Smaller than the window: shrunk to the room, from its top-left corner.
        placement{"logger, tiny", tiny, logger_setup, {36, 32, 600, 364}},
        placement{"console, tiny", tiny, console_or_help, {136, 32, 500, 364}},
        placement{"register browser, tiny", tiny, register_browser, {4, 32, 632, 364}}));

// The main window has no place of its own: the window manager puts it. Its room is the same.
TEST(WindowRoom, IsTheAvailableAreaLessTheFrameAndNeverNegative) {
    EXPECT_EQ(window_room(laptop), QRect(4, 32, 1358, 732));
    EXPECT_EQ(window_room(panel_above), QRect(4, 60, 1358, 704));
    EXPECT_EQ(window_room(QRect(0, 0, 6, 20)).size(), QSize(0, 0));
}

}  // namespace
}  // namespace tarvic
