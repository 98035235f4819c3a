/*
 * Builds the browser's window, loads its configuration, starts the shared background worker and
 * wires worker and window together by signals, in that order, then runs a local event loop that
 * the window's close_main signal ends. Maps from an outside feeder are queued, and only the
 * queue's address is announced, so the receiver pulls the maps out itself. Release disconnects the
 * worker and gives it back before the window is destroyed.
 */
#include "browser/qlv_lab_gui_app.h"

#include <QFileInfo>

#include "browser/background_worker.h"
#include "browser/data_store.h"
#include "browser/dialog_canceller.h"

namespace tarvic {

qlv_lab_gui_app::qlv_lab_gui_app(const Tarvic& chip, bool passive, const QString& config_file,
                                 const QString& title, user_dialogs dialogs)
    : window_(std::make_unique<qlv_lab_gui_main_window>(chip, title)) {
    qRegisterMetaType<passive_data_queue*>();
    window_->dialogs = std::move(dialogs);
    load_configuration(config_file);
    worker_ = background_worker::getInstance(chip);
    worker_->restart();
    connect_worker();
    if (passive) {
        connect(this, &qlv_lab_gui_app::passive_observer_data, window_.get(),
                &qlv_lab_gui_main_window::receive_passive_channel_data);
        // A constructor that throws runs no destructor, so the worker and window are released here
        // by hand before the failure goes on to the caller.
        try {
            window_->set_passive_observer_mode(true);
        } catch (...) {
            release();
            throw;
        }
    }
    window_->set_passive_observer_mode(false);
    // The same close_main also quits loop_ (connect_worker), so the worker is told to close as the
    // loop ends.
    connect(window_.get(), &qlv_lab_gui_main_window::close_main, worker_,
            &background_worker::close);
    window_->show();
}

qlv_lab_gui_app::~qlv_lab_gui_app() {
    release();
}

// A damaged file must not leave half of its tabs behind: the browser then starts afresh, and the
// file stays as it is until the user saves over it.
void qlv_lab_gui_app::load_configuration(const QString& file) {
    if (!QFileInfo::exists(file)) {
        return;
    }
    try {
        window_->load_file(file);
    } catch (const std::exception& failure) {
        window_->reset_tabs();
        window_->report(std::string(failure.what()) + "; the browser starts with one empty tab.");
    }
}

void qlv_lab_gui_app::connect_worker() {
    qlv_lab_gui_main_window* window = window_.get();
    connect(worker_, &background_worker::channel_data_ready, window,
            &qlv_lab_gui_main_window::receive_channel_data);
    connect(worker_, &background_worker::dump_data_ready, window,
            &qlv_lab_gui_main_window::receive_dump_data);
    connect(this, &qlv_lab_gui_app::queue_overflow, window, &qlv_lab_gui_main_window::flash);
    connect(window, &qlv_lab_gui_main_window::request_background_call, worker_,
            &background_worker::background_call);
    connect(window, &qlv_lab_gui_main_window::request_read_channel_list, worker_,
            &background_worker::read_channel_list);
    connect(window, &qlv_lab_gui_main_window::request_dump_channel_list, worker_,
            &background_worker::dump_channel_list);
    connect(window, &qlv_lab_gui_main_window::request_write_channel_list, worker_,
            &background_worker::write_channel_list);
    connect(worker_, &background_worker::write_failed, window,
            &qlv_lab_gui_main_window::show_write_failure);
    connect(window, &qlv_lab_gui_main_window::close_main, &loop_, &QEventLoop::quit);
}

int qlv_lab_gui_app::exec() {
    // A window that is already closed sent close_main before loop_ ran, so loop_.exec() would wait
    // for a quit that never comes.
    if (!window_->isVisible()) {
        return 0;  // closed before the loop ran
    }
    loop_.exec();
    return 0;
}

void qlv_lab_gui_app::request_stop() {
    new dialog_canceller(this);
    window_->close();
}

void qlv_lab_gui_app::passive_data(const channel_data_map& data) {
    // try_put keeps its own copy of the map, and the signal carries only the queue's address; a
    // full queue drops this map and flashes the window through queue_overflow.
    if (queue_.try_put(data)) {
        emit passive_observer_data(&queue_);
    } else {
        emit queue_overflow();
    }
}

void qlv_lab_gui_app::release() {
    // worker_ is nulled once its instance is given back, so a second call skips this; the
    // disconnect comes first so the worker's signals stop reaching the window destroyed next.
    if (worker_) {
        worker_->disconnect();
        background_worker::releaseInstance();
        worker_ = nullptr;
    }
    window_.reset();
}

}  // namespace tarvic
