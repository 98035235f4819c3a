// tarvic-gauge-demo: shows one gauge by itself, for trying it without a board.
//   tarvic-gauge-demo graph | meter [--voltmeter] | thermometer
#include <QApplication>
#include <QStringList>
#include <exception>
#include <iostream>
#include <memory>

#include "browser/pixmap_cache.h"
#include "dashboard/demo/demo_scale_graph.h"
#include "dashboard/demo/demo_scale_meter.h"
#include "dashboard/demo/demo_scale_thermometer.h"
#include "dashboard/scene_renderer.h"

namespace {

// Exit status 2 marks a wrong command line, apart from status 1 for a failure while running.
int usage() {
    std::cerr << "usage: tarvic-gauge-demo graph | meter [--voltmeter] | thermometer\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tarvic::choose_scene_renderer(qEnvironmentVariable("QT_QUICK_BACKEND"));
    QApplication app(argc, argv);
    tarvic::turn_off_pixmap_cache();
    const QStringList args = app.arguments().mid(1);
    const QString window = args.value(0);
    const bool voltmeter = args.contains("--voltmeter");
    // Exactly one argument is allowed, or two when --voltmeter is among them, and then the first
    // must be meter: "meter --voltmeter" passes, while "--voltmeter meter" and "graph --voltmeter"
    // print the usage.
    if (args.size() != (voltmeter ? 2 : 1) || (voltmeter && window != "meter")) {
        return usage();
    }
    try {
        // Owns the shown window until app.exec() returns, so the window lives for the whole event
        // loop.
        std::unique_ptr<QWidget> shown;
        if (window == "graph") {
            auto graph = std::make_unique<tarvic::Test_Scale_Graph>();
            graph->show();
            graph->run_JEITA_steps();
            shown = std::move(graph);
        } else if (window == "meter") {
            shown = std::make_unique<tarvic::Test_Scale_Meter>(voltmeter);
            shown->show();
        } else if (window == "thermometer") {
            shown = std::make_unique<tarvic::Test_Scale_Thermometer>();
            shown->show();
        } else {
            // A single argument that names no gauge also gets the usage text.
            return usage();
        }
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << "tarvic-gauge-demo: " << e.what() << "\n";
        return 1;
    }
}
