#pragma once
// The stand-alone register browser's application object: the main window over the chip object
// with its configuration loaded, the background worker started and wired to the window, and the
// passive-data queue. Its event loop runs until the window closes; closing the window also closes
// the worker, which performs the writes already posted and stops. The program builds the one
// QApplication of the process before it.

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <memory>

#include "browser/browser_types.h"
#include "browser/passive_data_queue.h"
#include "browser/qlv_lab_gui_main_window.h"

namespace tarvic {

class Tarvic;
class background_worker;

class qlv_lab_gui_app : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* default_title = "Customer Demoboard GUI";

    // Builds and shows the window with the configuration file loaded. A missing file is ignored;
    // one that cannot be read or parsed is reported (file and line) through `dialogs` and the
    // window starts with one empty tab. Passive mode fails with "Passive observer mode not
    // supported in this version." and leaves nothing built.
    qlv_lab_gui_app(const Tarvic& chip, bool passive = false,
                    const QString& config_file = qlv_lab_gui_main_window::default_file,
                    const QString& title = default_title,
                    user_dialogs dialogs = user_dialogs::standard());
    ~qlv_lab_gui_app() override;

    // Runs the event loop until the window closes; returns 0.
    int exec();
    // An orderly stop from outside the window (an interrupt or termination signal): the open
    // dialogs and menus close as if cancelled, then the window, which ends the event loop.
    void request_stop();

    // For an outside feeder: queues the map without waiting and tells of the queue; a full queue
    // flashes the window instead.
    void passive_data(const channel_data_map& data);

    qlv_lab_gui_main_window* window() const { return window_.get(); }
    background_worker* worker() const { return worker_; }
    passive_data_queue& queue() { return queue_; }

  signals:
    void queue_overflow();
    void passive_observer_data(tarvic::passive_data_queue* queue);

  private:
    void load_configuration(const QString& file);
    void connect_worker();
    void release();

    std::unique_ptr<qlv_lab_gui_main_window> window_;
    background_worker* worker_ = nullptr;
    passive_data_queue queue_;
    QEventLoop loop_;
};

}  // namespace tarvic
