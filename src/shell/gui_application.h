#pragma once
// The application object of one pass of the start-up loop: it starts the background worker on the
// chip object, builds the refresh thread and the main window, wires them, runs the pass's event
// loop, switches the refresh between tabs, gives the sense resistors to the chip, and at the end
// of the pass releases all of it so that the next pass builds anew.

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "browser/background_worker.h"
#include "shell/app_paths.h"
#include "shell/board_settings.h"
#include "shell/data_freshness_mgr.h"
#include "shell/display_page.h"
#include "shell/ui_mainwindow.h"

namespace tarvic {

struct session_config {
    AppPaths paths;
    page_factories pages;
    Data_Freshness_Mgr::board_hooks board;
};

class GUI_Application : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* VERSION = "1.0.0.3";

    // With the chip object of the pass, or null without a board. Fails with "GUI_Application is
    // a Singleton class...!" while another application object exists.
    GUI_Application(const Tarvic* chip, const session_config& config);
    // The end of the pass: disconnects, closes the window, the refresh thread and the worker.
    ~GUI_Application() override;

    // The application object of the pass, or null between passes.
    static GUI_Application* getInstance();

    // Runs the pass's event loop; returns the status that ended it.
    int exec();
    // Ends the event loop with the status; callable from any thread, carried out on the GUI
    // thread.
    void end_event_loop(int status);

    const Tarvic* chip() const { return chip_; }
    background_worker* worker() const { return worker_; }
    Data_Freshness_Mgr* dfm() const { return dfm_.get(); }
    Ui_MainWindow* window() const { return window_; }
    const AppPaths& paths() const { return config_.paths; }

    // Moves the refresh to the new current tab.
    void active_changed_CGui(int index);
    // Offers the current tab's fields to the write path and gives their widgets tooltips.
    void populate_from_channel_group();
    // Reads the board-settings file (when it exists) and gives the values to the chip object;
    // a bad file is reported and the values stay as they were.
    void load_board_settings();
    // Writes the board-settings file; std::runtime_error when it fails.
    void save_board_settings();
    void update_rsense_values();
    // "Apply Settings": gives both values to the chip object and saves them to the board-settings
    // file, all or nothing. Returns nothing when applied; else why not, and everything (file,
    // chip, process-wide values) stays as it was.
    std::optional<std::string> apply_board_settings(const sense_resistors& values);

  signals:
    void start_cycle(const tarvic::read_list& names);

  private:
    void init_Ui_MainWindow();
    void connect_data_threads();
    void end_of_pass();
    void finish(int status);
    void set_sense_resistors(const sense_resistors& values);
    void restore_sense_resistors(const sense_resistors& kept);
    static std::string kept_sense_resistors(const std::string& fault, const sense_resistors& kept);

    const Tarvic* chip_;
    session_config config_;
    background_worker* worker_ = nullptr;
    std::unique_ptr<Data_Freshness_Mgr> dfm_;
    QPointer<Ui_MainWindow> window_;
    std::optional<int> window_active_tab_;
    // The Engineering tab group's active view is connected while the Engineering tab is current
    // (and from its construction until the first change of tab).
    bool engineering_view_connected_ = true;
    QEventLoop loop_;
    std::optional<int> end_status_;
};

}  // namespace tarvic
