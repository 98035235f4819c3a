// The window size that a GUI configuration file asks for is fitted to the screens.

#include "browser/gui_config_file.h"

#include <gtest/gtest.h>

#include "console_capture.h"

namespace tarvic {
namespace {

TEST(gui_config_file, a_stored_window_size_is_fitted_to_the_screens_and_a_change_is_told) {
    const QSize screens(1920, 1080);
    // Each pair is a stored size and the size it fits to. Width and height are clamped separately
    // between the minimum of 200 x 150 and the screens. For example, 199 x 2000 becomes 200 x
    // 1080, and -3 x 0 becomes 200 x 150.
    const std::vector<std::pair<QSize, QSize>> cases = {
        {{800, 600}, {800, 600}},
        {{1920, 1080}, {1920, 1080}},
        {{2147483647, 2147483647}, {1920, 1080}},
        {{16777215, 500}, {1920, 500}},
        {{-3, 0}, {200, 150}},
        {{199, 2000}, {200, 1080}},
    };
    for (const auto& [stored, fitted] : cases) {
        testing::console_capture console;
        EXPECT_EQ(fitted_window_size(stored, screens), fitted);
        // The console message must appear exactly when the fitted size differs from the stored
        // one, and must state the size the window takes.
        EXPECT_EQ(console.contains("does not fit the screen (1920 x 1080 available, at least "
                                   "200 x 150); the window takes " +
                                   std::to_string(fitted.width()) + " x " +
                                   std::to_string(fitted.height()) + "."),
                  stored != fitted)
            << console.all();
    }
}

}  // namespace
}  // namespace tarvic
