#pragma once
// The stand-alone register browser's window: a tab group over the chip object as its central
// widget, with a File menu to open and save GUI configuration files and to dump register values,
// and a Tab menu of commands for the current tab. It caches every channel-data map it relays, so
// that "Dump Cached Data..." writes the values last seen. Reads and writes of the views leave
// through its request signals; the application object wires them to the worker.

#include <QMainWindow>
#include <QString>
#include <functional>

#include "browser/background_worker.h"
#include "browser/browser_types.h"
#include "browser/data_store.h"
#include "browser/passive_data_queue.h"
#include "browser/user_dialogs.h"

class QPropertyAnimation;
class QTimer;

namespace tarvic {

class Tarvic;
class elided_label;
class logger_switches;
class tab_group;

class qlv_lab_gui_main_window : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(int alpha READ alpha WRITE set_alpha)

  public:
    static constexpr const char* default_title = "Customer demoboard GUI";
    static constexpr const char* default_file = "default.guicfg";

    qlv_lab_gui_main_window(const Tarvic& chip, const QString& title = default_title,
                            QWidget* parent = nullptr);

    tab_group* tabs() const { return tabs_; }
    const channel_data_map& cached_data() const { return cached_; }
    logger_switches* switches() const { return switches_; }

    // Active mode relays the tab group's requests and feeds it the maps; passive mode is refused
    // with "Passive observer mode not supported in this version." before any connection.
    void set_passive_observer_mode(bool passive);

    void receive_channel_data(const tarvic::channel_data_map& data);
    void receive_dump_data(const tarvic::dump_answer& answer);
    void receive_background_call_request(const tarvic::background_operation& op);
    void receive_passive_channel_data(tarvic::passive_data_queue* queue);
    // A write of the field that failed, as the worker words it: in the field's open write dialog
    // and on the window's status bar, where it stays until the window's next write.
    void show_write_failure(const QString& name, const QString& message);

    // Writes the cached data as a dump file; dump_file_error naming the file and the reason.
    void dump(const QString& file) const;
    // The GUI configuration file (gui_config_file.h); DataStoreException naming the file (and
    // the line). A file that cannot be read or parsed changes nothing.
    void save_file(const QString& file) const;
    void load_file(const QString& file);
    // The stored tab group's settings and window size; a size that is no whole number fails
    // before anything changes.
    void load(const data_store& tree);
    // Replaces every tab by one empty tab.
    void reset_tabs();

    // The File menu's commands. Save Default writes default_file in the current folder and says
    // on the status bar what it wrote and where; a file that cannot be written is told as the
    // other commands tell it, with its full path and the reason.
    void open_file();
    void save_file_as();
    void save_default();
    void dump_cached_data();
    void dump_new_data();

    // A background flash that fades out, as when the passive-data queue overflows.
    void flash();
    int alpha() const { return alpha_; }
    void set_alpha(int alpha);

    // Tells the user: on standard error and in a message box over the window.
    void report(const std::string& text);

    // How the window asks for files and tells of failures; tests answer in place of a person.
    user_dialogs dialogs = user_dialogs::standard();

  signals:
    void request_read_channel_list(const tarvic::read_list& names);
    void request_write_channel_list(const tarvic::write_list& pairs);
    void request_dump_channel_list(const tarvic::dump_request& request);
    void request_background_call(const tarvic::background_operation& op);
    void channel_data_ready(const tarvic::channel_data_map& data);
    void passive_observer_data(tarvic::passive_data_queue* queue);
    void resize_main_window();
    void close_main();
    void tab_use_write_presets(bool on);
    void tab_user_read_presets(bool on);
    void tab_flash_on_change(bool on);
    void change_font_size(int increment);

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void build_menus();
    void build_file_menu();
    void build_tab_menu();
    // Runs a menu command; a failure is reported, never thrown out of the slot.
    void run_reported(const std::function<void()>& command);
    // Runs the command on a chosen file; a cancelled dialog (no file) does nothing.
    void on_chosen_file(const QString& file, const std::function<void(const QString&)>& command);
    QString ask_save_file(const QString& title, const QString& filter);
    void read_all();
    // What a file command did, on the status bar beside the write warning: until it has been
    // read (time_to_read) or the window's next file command, whatever that one does.
    void show_file_notice(const QString& text);
    void clear_file_notice();

    const Tarvic& chip_;
    QString title_;
    tab_group* tabs_;
    logger_switches* switches_;
    elided_label* write_warning_;
    elided_label* file_notice_;
    QTimer* file_notice_timer_;
    channel_data_map cached_;
    int alpha_ = 0;
    QPropertyAnimation* flash_;
};

}  // namespace tarvic
