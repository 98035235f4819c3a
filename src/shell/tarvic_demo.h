#pragma once
// The program's start-up loop: each pass finds the board, builds the board link and the chip
// object of the board's edition, runs the application object's event loop and releases what it
// built; the loop starts again until a pass ends with status 0.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "shell/app_paths.h"
#include "shell/display_page.h"

namespace tarvic {

class GUI_Application;
class Tarvic;
class map_module;
class port_system;

struct startup_config {
    AppPaths paths;
    // Where the board is looked for; must outlive the loop.
    port_system* ports = nullptr;
    // The compiled edition table: the module of an edition code, null for a code it lacks.
    std::function<std::shared_ptr<map_module>(const std::string& edition_code)> select_module;
    page_factories pages;
    // The pause after each pass, so that a board being replugged settles.
    std::chrono::milliseconds pass_pause{1000};
    // Called when the application object of a pass is built, before its event loop runs.
    std::function<void(GUI_Application&)> on_pass_started;
};

class Tarvic_demo {
  public:
    explicit Tarvic_demo(startup_config config);
    ~Tarvic_demo();

    // Runs passes until one ends with status 0, or until a stop was requested.
    int run();
    // An orderly stop from outside the windows (an interrupt or termination signal): closes the
    // pass's open dialogs and menus as if cancelled, ends the pass with status 0 and starts no
    // further pass. GUI thread only.
    void request_stop();
    // One pass: scan, build, run the event loop, release; returns the event loop's status.
    int run_pass();

    // Builds the port wrapper, the link and the chip object of the board's edition; null
    // without a board or when any of them cannot be built.
    std::unique_ptr<Tarvic> check_board_connection();

  private:
    void config_SMBus_Tramlet();
    std::unique_ptr<Tarvic> get_active_channel_list(std::shared_ptr<map_module> module);
    void release_link();

    startup_config config_;
    bool stop_requested_ = false;
};

}  // namespace tarvic
