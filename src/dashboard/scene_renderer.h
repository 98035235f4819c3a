#pragma once
// Which renderer draws the gauges' Qt Quick scenes. The scenes are small and change a few times
// a second, which the software renderer draws for a fraction of what an OpenGL context costs
// where OpenGL itself runs in software (virtual machines, remote desktops): there a context adds
// its own threads, about a hundred megabytes and several per cent of a core.

#include <QString>

namespace tarvic {

// Chooses the software renderer for every scene of the process unless `asked_backend` (the
// value of QT_QUICK_BACKEND) names one. Call it in main() before the first scene is made.
void choose_scene_renderer(const QString& asked_backend);

}  // namespace tarvic
