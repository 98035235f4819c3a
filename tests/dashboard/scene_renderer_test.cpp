// The renderer is chosen once for the whole process and Qt takes the choice only until the first
// scene is drawn, so these tests run in a program of their own that draws none.
#include <gtest/gtest.h>

#include <QQuickWindow>

#include "dashboard/scene_renderer.h"

namespace tarvic {
namespace {

// The scenes are drawn in software unless QT_QUICK_BACKEND names a renderer, which Qt then takes
// (a backend chosen in code would outrank it).
TEST(SceneRenderer, IsSoftwareUnlessTheEnvironmentNamesOne) {
    const struct {
        const char* asked;
        const char* chosen;
    } cases[] = {{"", "software"}, {"rhi", ""}, {"software", ""}};
    for (const auto& c : cases) {
        QQuickWindow::setSceneGraphBackend(QString());
        choose_scene_renderer(c.asked);
        EXPECT_EQ(QQuickWindow::sceneGraphBackend(), c.chosen) << c.asked;
    }
}

}  // namespace
}  // namespace tarvic
