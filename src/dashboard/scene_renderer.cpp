#include "dashboard/scene_renderer.h"

#include <QQuickWindow>

namespace tarvic {

void choose_scene_renderer(const QString& asked_backend) {
    // A chosen graphics API would outrank the environment, so a renderer asked for by name is
    // left for Qt to pick up.
    if (asked_backend.isEmpty()) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

}  // namespace tarvic
