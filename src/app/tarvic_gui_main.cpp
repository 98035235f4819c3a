// tarvic-gui: the evaluation application. No command-line options; TARVIC_HOME moves every file
// it reads or writes below one folder.

#include <QApplication>
#include <clocale>

#include "app/stop_signals.h"
#include "browser/pixmap_cache.h"
#include "core/console.h"
#include "core/heap.h"
#include "dashboard/jeita.h"
#include "dashboard/scene_renderer.h"
#include "dashboard/ui_dashboard.h"
#include "link/serial_library.h"
#include "link/serial_port.h"
#include "maps/variants.h"
#include "shell/app_paths.h"
#include "shell/log_capture.h"
#include "shell/register_browser_tab.h"
#include "shell/tarvic_demo.h"

int main(int argc, char* argv[]) {
    tarvic::return_large_blocks_to_the_system();
    tarvic::ignore_closed_output();
    // Everything written to standard error, Qt's messages among it, reaches the console too.
    const tarvic::log_capture capture;
    tarvic::choose_scene_renderer(qEnvironmentVariable("QT_QUICK_BACKEND"));
    QApplication qt(argc, argv);
    tarvic::turn_off_pixmap_cache();
    // Qt adopts the desktop's locale; numbers in texts, files and point tables always use a point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);  // each pass ends its own event loop

    tarvic::native_port_system ports;
    tarvic::startup_config config;
    config.paths = tarvic::AppPaths::for_machine(qEnvironmentVariable("TARVIC_HOME"),
                                                 qEnvironmentVariable("HOMEPATH"),
                                                 qEnvironmentVariable("USERPROFILE"));
    config.ports = &ports;
    config.select_module = [](const std::string& edition) {
        return tarvic::variants::module_for_edition(edition);
    };
    config.pages.dashboard = [](tarvic::Ui_MainWindow& window, const tarvic::Tarvic& chip,
                                tarvic::background_worker* worker) {
        return tarvic::Ui_Dashboard::getInstance(&window, &chip, worker);
    };
    config.pages.jeita = tarvic::jeita_tab;
    config.pages.engineering = tarvic::register_browser_tab;
    try {
        tarvic::check_serial_library();
        tarvic::Tarvic_demo loop(std::move(config));
        tarvic::on_stop_signals([&loop] { loop.request_stop(); });
        return loop.run();
    } catch (const std::exception& failure) {
        tarvic::console::print(std::string("tarvic-gui failed: ") + failure.what());
        return 1;
    }
}
