#include "shell/gui_application.h"

#include <QTabWidget>
#include <stdexcept>

#include "core/console.h"
#include "core/handover.h"
#include "engine/tarvic.h"
#include "link/evb7315_connect.h"
#include "link/serial_port.h"
#include "shell/board_settings.h"
#include "shell/custom_widgets.h"
#include "shell/ui_logger.h"
#include "shell/ui_mainwindow.h"

namespace tarvic {

namespace {

GUI_Application* the_instance = nullptr;

std::string refusal(const sense_resistors& values, const std::exception& failure) {
    return "the chip refuses " + real_text(values.iin_milliohm) + " and " +
           real_text(values.ibat_milliohm) + " milliohms (" + failure.what() + ")";
}

}  // namespace

GUI_Application::GUI_Application(const Tarvic* chip, const session_config& config)
    : chip_(chip), config_(config) {
    if (the_instance) {
        throw std::logic_error("GUI_Application is a Singleton class...!");
    }
    the_instance = this;
    try {
        custom_widgets().gl_last_board_variant = board_edition();
        init_Ui_MainWindow();
        load_board_settings();
    } catch (...) {
        end_of_pass();
        throw;
    }
    console::print(std::string("GUI Version: ") + VERSION);
    console::print(
        "EVB7315 Firmware Version: " + custom_widgets().gl_board_info->firmware_version() + "\n");
}

GUI_Application::~GUI_Application() {
    end_of_pass();
}

GUI_Application* GUI_Application::getInstance() {
    return the_instance;
}

int GUI_Application::exec() {
    if (end_status_) {
        return *end_status_;  // ended while events were handled before the loop ran
    }
    return loop_.exec();
}

void GUI_Application::end_event_loop(int status) {
    QMetaObject::invokeMethod(
        this, [this, status] { finish(status); }, Qt::QueuedConnection);
}

// The first end request decides the status.
void GUI_Application::finish(int status) {
    if (!end_status_) {
        end_status_ = status;
    }
    loop_.exit(*end_status_);
}

void GUI_Application::init_Ui_MainWindow() {
    if (chip_) {
        worker_ = background_worker::getInstance(*chip_);
        worker_->restart();
    }
    dfm_ = std::make_unique<Data_Freshness_Mgr>(chip_ != nullptr, config_.board);
    window_ = new Ui_MainWindow(*this, chip_, config_.pages);
    if (chip_) {
        connect_data_threads();
    }
    connect(dfm_.get(), &Data_Freshness_Mgr::request_status_list, window_.data(),
            &Ui_MainWindow::set_msg_StatusBar);
    connect(this, &GUI_Application::start_cycle, dfm_.get(), &Data_Freshness_Mgr::request_read_all);
    connect(dfm_.get(), &Data_Freshness_Mgr::board_found, this, [this] {
        handover::received();  // from the refresh thread, through Qt's queue
        end_event_loop(1);
    });
    window_->show();
    window_active_tab_ = 0;
    // With a chip the first tab's change starts the refresh (the Dashboard's fields); without
    // one the refresh thread only scans for a board.
    if (chip_) {
        active_changed_CGui(window_->tabWidget_A->currentIndex());
    } else {
        dfm_->restart();
    }
}

// The worker's answers reach the status check and the Engineering tab before the window draws
// them (draw_channel_data is connected last, on every change of tab).
void GUI_Application::connect_data_threads() {
    connect(worker_, &background_worker::dump_data_ready, window_.data(),
            &Ui_MainWindow::receive_dump_data);
    connect(worker_, &background_worker::channel_data_ready, window_.data(),
            &Ui_MainWindow::receive_channel_data);
    connect(worker_, &background_worker::channel_data_ready, dfm_.get(),
            &Data_Freshness_Mgr::check_board_status);
    connect(dfm_.get(), &Data_Freshness_Mgr::request_read_channel_list, worker_,
            &background_worker::read_channel_list);
    connect(window_.data(), &Ui_MainWindow::request_dump_channel_list, worker_,
            &background_worker::dump_channel_list);
    connect(window_.data(), &Ui_MainWindow::request_write_channel_list, worker_,
            &background_worker::write_channel_list);
    connect(worker_, &background_worker::write_failed, window_.data(),
            [window = window_.data()](const QString& name, const QString& message,
                                      const QString& reason) {
                handover::received();
                window->show_write_failure(name, message, reason);
            });
    if (window_->engineeringGuiTabs && window_->engineeringGuiTabs->connect_worker) {
        window_->engineeringGuiTabs->connect_worker(*worker_);
    }
    connect(window_->tabWidget_A, &QTabWidget::currentChanged, this,
            &GUI_Application::active_changed_CGui);
    window_->set_passive_observer_mode(false);
}

void GUI_Application::active_changed_CGui(int index) {
    if (!window_active_tab_ || !window_) {
        return;
    }
    const QString text = window_->tabWidget_A->tabText(window_->tabWidget_A->currentIndex());
    if (worker_) {
        disconnect(worker_, &background_worker::channel_data_ready, window_.data(),
                   &Ui_MainWindow::draw_channel_data);
    }
    dfm_->clean_channel_list();
    auto& engineering = window_->engineeringGuiTabs;
    if (text != "Engineering") {
        if (engineering && engineering_view_connected_) {
            engineering->disconnect_active_view();
            engineering_view_connected_ = false;
        }
        window_->lst_wdgt_objs_dict = window_->get_active_widget_list();
        populate_from_channel_group();
        if (worker_) {
            connect(worker_, &background_worker::channel_data_ready, window_.data(),
                    &Ui_MainWindow::draw_channel_data);
        }
        if (!window_->lst_wdgt_objs_dict.empty()) {
            read_list names;
            for (const auto& [name, widget] : window_->lst_wdgt_objs_dict) {
                names.push_back(name);
            }
            emit start_cycle(names);
        }
        dfm_->restart();
    } else if (engineering && !engineering_view_connected_) {
        engineering->connect_active_view();
        engineering_view_connected_ = true;
    }
    window_active_tab_ = index;
}

void GUI_Application::populate_from_channel_group() {
    if (!chip_ || !window_) {
        return;
    }
    for (const auto& name : chip_->keys()) {
        const auto found = window_->lst_wdgt_objs_dict.find(name);
        if (found != window_->lst_wdgt_objs_dict.end() && found->second) {
            window_->add_display_item(name, *found->second);
        }
    }
}

void GUI_Application::load_board_settings() {
    auto& state = custom_widgets();
    const sense_resistors kept{state.iin_sense_resistor_val, state.ibat_sense_resistor_val};
    const QString path = config_.paths.board_settings_file();
    std::optional<sense_resistors> values;
    try {
        values = read_board_settings(path);
    } catch (const std::exception& failure) {
        console::print(kept_sense_resistors(failure.what(), kept));
        return;
    }
    if (!values) {
        return;
    }
    try {
        set_sense_resistors(*values);
    } catch (const std::exception& failure) {
        restore_sense_resistors(kept);
        console::print(kept_sense_resistors("Board settings file " + path.toStdString() + ": " +
                                                refusal(*values, failure),
                                            kept));
    }
}

std::optional<std::string> GUI_Application::apply_board_settings(const sense_resistors& values) {
    auto& state = custom_widgets();
    const sense_resistors kept{state.iin_sense_resistor_val, state.ibat_sense_resistor_val};
    // The board-settings file would not load again with one (and no board has one).
    if (!(values.iin_milliohm > 0 && values.ibat_milliohm > 0)) {
        return kept_sense_resistors("Board settings: a sense resistor must be more than 0 milliohms",
                                    kept);
    }
    try {
        set_sense_resistors(values);
    } catch (const std::exception& failure) {
        restore_sense_resistors(kept);
        return kept_sense_resistors("Board settings: " + refusal(values, failure), kept);
    }
    try {
        save_board_settings();
    } catch (const std::exception& failure) {
        restore_sense_resistors(kept);
        return kept_sense_resistors(failure.what(), kept);
    }
    return std::nullopt;
}

void GUI_Application::set_sense_resistors(const sense_resistors& values) {
    auto& state = custom_widgets();
    state.iin_sense_resistor_val = values.iin_milliohm;
    state.ibat_sense_resistor_val = values.ibat_milliohm;
    update_rsense_values();
}

// A value that the chip's formats refuse must not stay behind half applied (RSNSI taken, RSNSB
// refused). The kept values were taken before, so putting them back does not fail in practice;
// should it, the chip keeps what it has and the report still names the fault.
void GUI_Application::restore_sense_resistors(const sense_resistors& kept) {
    try {
        set_sense_resistors(kept);
    } catch (const std::exception&) {
    }
}

std::string GUI_Application::kept_sense_resistors(const std::string& fault,
                                                  const sense_resistors& kept) {
    return fault + "; the sense resistors stay at " + real_text(kept.iin_milliohm) + " and " +
           real_text(kept.ibat_milliohm) + " milliohms.";
}

void GUI_Application::save_board_settings() {
    const auto& state = custom_widgets();
    write_board_settings(config_.paths.board_settings_file(),
                         {state.iin_sense_resistor_val, state.ibat_sense_resistor_val});
}

void GUI_Application::update_rsense_values() {
    if (!chip_) {
        return;
    }
    const auto& state = custom_widgets();
    chip_->set_constant("RSNSI", value(state.iin_sense_resistor_val / 1000.0));
    chip_->set_constant("RSNSB", value(state.ibat_sense_resistor_val / 1000.0));
}

// Releases in order what the pass built; skips what it did not build.
void GUI_Application::end_of_pass() {
    if (window_ && window_->engineeringGuiTabs && engineering_view_connected_) {
        window_->engineeringGuiTabs->disconnect_active_view();
        engineering_view_connected_ = false;
    }
    if (worker_) {
        worker_->disconnect();
    }
    if (dfm_) {
        dfm_->disconnect();
    }
    disconnect(this, nullptr, nullptr, nullptr);
    // A run in progress saves what it has collected; the threads it stopped stay stopped, as
    // they are closed next.
    if (window_ && window_->logger_dialog) {
        window_->logger_dialog->end_of_pass();
    }
    if (window_) {
        window_->release();
        // Answers of the worker that still wait in the event queue for the window's widgets are
        // destroyed with them, unread: the queue ordered their posting before this (which the
        // thread checker cannot see for itself).
        handover::received();
        delete window_.data();
    }
    if (dfm_) {
        dfm_->close();
        dfm_.reset();
    }
    if (worker_) {
        background_worker::releaseInstance();
        worker_ = nullptr;
    }
    if (the_instance == this) {
        the_instance = nullptr;
    }
    if (auto port = custom_widgets().gl_board_info->port()) {
        port->close();
    }
    custom_widgets().gl_last_board_status.clear();
}

}  // namespace tarvic
