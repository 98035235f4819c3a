/*
 * Runs the program as a series of passes, each of which opens the board's port, builds the serial
 * wrapper, the bus link and the chip object for the board's edition, runs the application's event
 * loop and then takes it all down. The port wrapper and the link live in the shared custom_widgets
 * state, so release_link clears them and closes the port before each scan and after each pass. A
 * failure while connecting gives a null chip instead of ending the loop, and the application is
 * built around that null chip. run loops until a pass returns 0 or a stop was requested.
 */
#include "shell/tarvic_demo.h"

#include <QThread>

#include "browser/chip_on_link.h"
#include "browser/dialog_canceller.h"
#include "core/console.h"
#include "core/heap.h"
#include "engine/tarvic.h"
#include "link/evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"
#include "shell/custom_widgets.h"
#include "shell/gui_application.h"

namespace tarvic {

namespace {

// The error as the system prints it: its kind and its text.
std::string printed_form(const std::exception& failure) {
    // The program's own error type prints its kind; any other std::exception prints as
    // "exception".
    const auto* known = dynamic_cast<const error*>(&failure);
    return std::string(known ? known->kind() : "exception") + "('" + failure.what() + "')";
}

// The chip's two extra operations on the link of the pass.
void attach_link(Tarvic& chip, const std::shared_ptr<SMBus_Tramlet_interface>& link) {
    // Each lambda holds its own shared_ptr to the link, so the link lives on after release_link
    // resets the shared state, for as long as the chip keeps these functions.
    chip.set_ARA([link] {
        const auto address = link->alert_response();
        return address ? value(*address) : value();
    });
    chip.set_SMBALERT([link] { return value(link->read_smbalert() ? 1 : 0); });
}

}  // namespace

Tarvic_demo::Tarvic_demo(startup_config config) : config_(std::move(config)) {
    custom_widgets().device_name = "Tarvic";
}

Tarvic_demo::~Tarvic_demo() {
    release_link();
}

int Tarvic_demo::run() {
    // Starts non-zero so that the first pass runs unless a stop was requested earlier.
    int status = 1;
    while (status != 0 && !stop_requested_) {
        status = run_pass();
        if (status != 0 && !stop_requested_) {
            return_freed_memory();  // the last pass leaves that to the end of the process
        }
        // The pause also follows the last pass, before run returns.
        QThread::msleep(static_cast<unsigned long>(config_.pass_pause.count()));
    }
    // Returns 0 whatever the last pass returned, also after a stop.
    return 0;
}

void Tarvic_demo::request_stop() {
    stop_requested_ = true;
    // Without an application instance only the flag is set, and run starts no further pass.
    if (GUI_Application* app = GUI_Application::getInstance()) {
        new dialog_canceller(app);  // ends with the pass
        app->end_event_loop(0);
    }
}

int Tarvic_demo::run_pass() {
    int status = 1;
    // A null chip still gives a pass with an application.
    std::unique_ptr<Tarvic> chip = check_board_connection();
    std::unique_ptr<GUI_Application> app;
    try {
        session_config session{config_.paths, config_.pages, {}};
        port_system* ports = config_.ports;
        session.board.board_recorded = [] { return board_recorded(); };
        session.board.scan = quiet_scan([ports](scan_report& said) {
            get_board_connection(*ports, *custom_widgets().gl_board_info, &said);
        });
        app = std::make_unique<GUI_Application>(chip.get(), session);
        if (config_.on_pass_started) {
            config_.on_pass_started(*app);
        }
        // The status stays 1 when building the application or its loop throws, so run makes
        // another pass.
        status = app->exec();
    } catch (const std::exception& failure) {
        console::print("Please reconnect the board - Exit Code: " +
                       std::to_string(custom_widgets().gl_exit_code) +
                       " ; Application Response: " + std::to_string(status));
        console::print("  " + printed_form(failure));
    }
    console::print("Disconnecting on exit response - " + std::to_string(status));
    // The application goes before the chip it was given a raw pointer to, and both go before the
    // link is released.
    app.reset();  // the end of the pass: what the worker still writes is printed after this line
    chip.reset();
    release_link();
    return status;
}

std::unique_ptr<Tarvic> Tarvic_demo::check_board_connection() {
    auto& state = custom_widgets();
    // Clears the previous pass's link and closes its port first, so that the new connection can
    // open it.
    release_link();
    try {
        state.serial_object = std::make_shared<robust_serial>(
            board_connect_function(*config_.ports, *state.gl_board_info));
    } catch (const std::exception& failure) {
        console::print("Board scan failed: " + printed_form(failure));
        return nullptr;
    }
    // Without a recorded board no chip is built and nothing is printed.
    if (!board_recorded()) {
        return nullptr;
    }
    try {
        config_SMBus_Tramlet();
        state.Tarvic_module = config_.select_module(board_edition());
        if (!state.Tarvic_module) {
            console::print("No register map for the board's edition \"" + board_edition() + "\".");
            return nullptr;
        }
        return get_active_channel_list(state.Tarvic_module);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void Tarvic_demo::config_SMBus_Tramlet() {
    auto& state = custom_widgets();
    try {
        state.demoboard = std::make_shared<SMBus_Tramlet_interface>(state.serial_object);
    } catch (const std::exception& failure) {
        console::print("Caught exception trying to connect to demoboard:\n    " +
                       printed_form(failure));
        // Rethrown so that check_board_connection returns a null chip after this message.
        throw;
    }
}

std::unique_ptr<Tarvic> Tarvic_demo::get_active_channel_list(std::shared_ptr<map_module> module) {
    const auto link = custom_widgets().demoboard;
    auto chip = chip_on_link(std::move(module), link);
    attach_link(*chip, link);
    return chip;
}

// Drops the link of the pass and closes the board port, so that the next scan can open it.
void Tarvic_demo::release_link() {
    auto& state = custom_widgets();
    state.demoboard.reset();
    state.serial_object.reset();
    // The port is closed only when the board info holds one.
    if (auto port = state.gl_board_info->port()) {
        port->close();
    }
}

}  // namespace tarvic
