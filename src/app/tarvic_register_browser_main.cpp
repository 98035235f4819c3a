// tarvic-register-browser: the register browser on its own, over the older base map, for the board
// that the older board finder opens. Its settings file "default.guicfg", and any file it saves,
// are in the working folder. No command-line options.

#include <QApplication>
#include <clocale>

#include "app/stop_signals.h"
#include "browser/chip_on_link.h"
#include "browser/pixmap_cache.h"
#include "browser/qlv_lab_gui_app.h"
#include "core/console.h"
#include "core/heap.h"
#include "engine/tarvic.h"
#include "link/board_io_evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/serial_library.h"
#include "link/serial_port.h"
#include "link/smbus_tramlet_interface.h"
#include "maps/board_io_tarvic_base.h"

int main(int argc, char* argv[]) {
    tarvic::return_large_blocks_to_the_system();
    tarvic::ignore_closed_output();
    QApplication qt(argc, argv);
    tarvic::turn_off_pixmap_cache();
    // Qt adopts the desktop's locale; numbers in texts and files always use a point.
    std::setlocale(LC_NUMERIC, "C");
    // A stop asked for while the browser is being built is carried out once its loop runs.
    tarvic::qlv_lab_gui_app* running = nullptr;
    tarvic::on_stop_signals([&running] {
        if (running) {
            running->request_stop();
        }
    });
    try {
        tarvic::check_serial_library();
        tarvic::native_port_system ports;
        tarvic::board_io::board_serial_info board;
        auto wrapper = std::make_shared<tarvic::robust_serial>(
            tarvic::board_io::board_connect_function(ports, board));
        auto link = std::make_shared<tarvic::SMBus_Tramlet_interface>(wrapper);
        std::unique_ptr<tarvic::Tarvic> chip =
            tarvic::chip_on_link(tarvic::maps::older_base_module(), link);
        const QString title = QString("Sandrel (Orvane) %1 Demoboard User Interface")
                                  .arg(tarvic::board_io::device_name);
        tarvic::qlv_lab_gui_app app(*chip, false, "default.guicfg", title);
        running = &app;
        const int status = app.exec();
        running = nullptr;
        if (auto port = board.port()) {
            port->close();
        }
        return status;
    } catch (const std::exception& failure) {
        tarvic::console::print(std::string("tarvic-register-browser failed: ") + failure.what());
        return 1;
    }
}
