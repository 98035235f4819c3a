#pragma once
// The application's one top-level window: the Dashboard, JEITA and Engineering tabs, the menu
// bar and the status bar that shows the board's state. It fans each batch of channel data out to
// the widgets of the current tab and turns typed values into write lists; everything that talks
// to the board goes through the worker.

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "browser/background_worker.h"
#include "browser/user_dialogs.h"
#include "shell/board_status.h"
#include "shell/display_page.h"
#include "shell/field_formatter.h"

class QAction;
class QLayout;
class QPropertyAnimation;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace tarvic {

class elided_label;
class GUI_Application;
class Ui_Console;
class Ui_Guide;
class Ui_Logger;
class Ui_Settings;
class dialog_menu_item;
class logger_switches;

class Ui_MainWindow : public QMainWindow {
    Q_OBJECT
    // The background flash's opacity (0 to 255).
    Q_PROPERTY(int alpha READ alpha WRITE set_alpha)

  public:
    // Without a chip object the window has no tabs and shows the red status.
    Ui_MainWindow(GUI_Application& app, const Tarvic* chip, const page_factories& pages);
    ~Ui_MainWindow() override;

    // The tab widget and its pages (null where the pass has none).
    QTabWidget* tabWidget_A = nullptr;
    dashboard_page* Dashboard = nullptr;
    jeita_page* JEITA = nullptr;
    QWidget* Engineering = nullptr;
    std::optional<engineering_tab> engineeringGuiTabs;
    // Bit-field name to the widget of the current tab that shows it.
    std::map<std::string, QWidget*> lst_wdgt_objs_dict;
    // The board's state; cut with an ellipsis where the bar is too narrow, whole in its tooltip.
    elided_label* statusBar_label = nullptr;

    // Sizes the window for a screen whose available area is `available`: the window's and the
    // pages' fixed sizes where they fit, else the room there is, in which each page takes what its
    // content needs and scrolls where that is more (done when it is built).
    void fit_to_screen(const QRect& available);
    // The page shown in tab `index` (each sits in a scroll area of its own); null without one.
    QWidget* page_at(int index) const;
    QWidget* current_page() const;
    // The merged subObjectDict maps of the current tab's widgets (a later widget wins).
    std::map<std::string, QWidget*> get_active_widget_list() const;
    // The field's formatter, built once per pass and reused; null for a name that is no entry.
    const field_formatter* display_item(const std::string& name);
    // Offers a field of a shown tab to the write path and gives its widget the tooltip.
    void add_display_item(const std::string& name, QWidget& widget);
    // A page's typed value: converted through the field's format and sent as a one-pair list.
    // Fields of no tab shown so far are dropped. A text the field cannot take writes nothing;
    // the reason shows on the status line and in the console. A value beyond the field's range
    // is written as its nearest end, which the status line tells as the entry took it.
    void write_channel_list(const std::string& name, const std::string& typed,
                            const entered_value& entered = {});
    // Closing by the end of the pass, which does not end the program.
    void release();

    // --- Menus and the dialog windows (built once per pass) ---
    // The questions the window puts to the user; tests answer them instead of a person.
    user_dialogs dialogs = user_dialogs::standard();
    Ui_Console* console_dialog = nullptr;
    Ui_Guide* guide_dialog = nullptr;
    Ui_Logger* logger_dialog = nullptr;
    Ui_Settings* config_dialog = nullptr;
    // The menu items whose text changes ("Show ..." / "Hide ...").
    QAction* console_window = nullptr;
    QAction* guide_window_menu_item = nullptr;
    QAction* logger_window_menu_item = nullptr;
    QAction* config_window_menu_item = nullptr;

    // "Dump Cached Data...": every value received so far, newest per field, to a chosen file.
    void dump_cached_data();
    // "Dump New Data...": a raw read of every entry of the map, written when it comes back. The
    // data logger's run has the board to itself: a dump asked for meanwhile is read when the run
    // ends, which the user is told when asking and again once the dump is written.
    void dump_new_data();
    const channel_data_map& dump_cache() const { return dump_cache_; }
    const QString& dump_folder() const { return dump_folder_; }
    // "Program Default Firmware": hands the board to its firmware programming tool and ends the
    // program; when the tool cannot be started, says why and goes on with the board.
    void program_default_firmware();

    // --- Operations that no menu reaches ---
    // The GUI configuration file (".guicfg"): the Engineering tab's settings and the window size.
    void save_file(const QString& path);
    void load_file(const QString& path);
    void _disp_save_dialog();
    void _disp_open_dialog();
    void _disp_log_data_dialog();
    // Passive observer mode: the Engineering tab's reads and writes are refused, and maps
    // observed elsewhere reach its views. The application switches it off once.
    void set_passive_observer_mode(bool on);
    void show_passive_error();
    void receive_background_call_request(const tarvic::background_operation& op);
    void receive_passive_channel_data(const tarvic::channel_data_map& data);
    // Routing every map, or changed maps, to a register logger: the window never has one, so
    // both fail with "Logger is not connected".
    void enable_background_logging();
    void enable_change_logging();
    // Both routes off, whatever refuses: never fails.
    void logger_disconnect();
    // Kept for callers of the window's full set of operations; they do nothing.
    void emulate_ntc_method();
    void stop();
    void sync_chip_object(const Tarvic* chip);
    QWidget* get_info_active_Tab_CGui() const;
    // The widgets of a layout in order, descending into nested layouts.
    static std::vector<QWidget*> layout_widgets(const QLayout& layout);
    // Clamped to 0.1 ... 1.0.
    static void set_widget_opacity(QWidget& widget, double opacity);
    int alpha() const { return alpha_; }
    void set_alpha(int alpha);

  public slots:
    void draw_channel_data(const tarvic::channel_data_map& data);
    void set_msg_StatusBar(const tarvic::status_kind& kind);
    // A write that did not go as typed (it failed, went unanswered, or was clamped to what the
    // field holds), or a page's warning about what the chip holds, shown on the status line in a
    // warning box of its own before the board's status, which stays in view beside it (see
    // fit_write_warning): a message longer than the box ends with an ellipsis and is whole in the
    // box's tooltip; the console has it from whoever reports it. The warning stays as long as
    // time_to_read gives its text, until the pages' next write, or until its cause is withdrawn;
    // the mouse does not hide it.
    void show_write_warning(const QString& message);
    // The worker's failed write: told in the entry's words when a page wrote it ("VIN HI ALERT
    // limit: the chip refused the write (NACK)"), and the page shows the value last read again;
    // as the worker says it otherwise.
    void show_write_failure(const QString& name, const QString& message, const QString& reason);
    // A warning whose cause is gone: hidden if the status line still shows it.
    void withdraw_write_warning(const QString& message);
    // The worker's answers: every map feeds the dump cache; a dump answer replaces it and is
    // written to the file it was asked for.
    void receive_channel_data(const tarvic::channel_data_map& data);
    void receive_dump_data(const tarvic::dump_answer& answer);
    // The background flash: the window's background fades from pale red over 3.5 s.
    void _queue_overflow_highlight();

  signals:
    void request_write_channel_list(const tarvic::write_list& writes);
    void request_dump_channel_list(const tarvic::dump_request& request);
    void resize_main_window();
    void channel_data_ready(const tarvic::channel_data_map& data);
    void request_background_call(const tarvic::background_operation& op);
    void passive_observer_data(const tarvic::channel_data_map& data);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void build_frame();
    void build_write_warning_box();
    void fit_write_warning();
    void build_tabs(const page_factories& pages);
    // The page in a scroll area of its own, sized as fit_to_screen sizes the pages.
    QScrollArea* scrolling(QWidget* page) const;
    void add_jeita_tab(int index);
    void follow_page_write(const std::string& name, const std::string& entry);
    bool edition_changed();
    void end_for_new_edition();
    void draw_value(const std::string& name, const value& raw);
    void draw_jeita();
    void read_smbalert();
    void report_once(const std::string& what, const std::exception& failure);
    void close_pages();
    void build_menus();
    void build_dialogs();
    QString ask_dump_file(const QString& base_name);
    bool write_dump(const QString& path, const channel_data_map& data);
    void give_board_back();
    void tell_user(const QString& title, const std::string& text);
    void inform_user(const QString& title, const std::string& text);
    void disp_config_save_dialog(const QString& title, const QString& filter);

    GUI_Application& app_;
    const Tarvic* chip_;
    std::function<jeita_page*(Ui_MainWindow&, const Tarvic&)> jeita_factory_;
    std::map<std::string, std::unique_ptr<field_formatter>> formatters_;
    std::set<std::string> display_item_list_;
    // The fields the pages wrote that the worker has not yet gone past, with the words of the
    // entry that wrote each.
    struct page_write {
        std::string entry;
        int waiting = 0;
    };
    std::map<std::string, page_write> page_writes_;
    std::set<std::string> reported_failures_;
    int drawn_cell_count_ = 0;
    bool smbalert_pending_ = false;
    // Cleared when the window closes: an alert-line read that still waits for the worker then
    // leaves the board alone, so that the end of the pass does not wait on a board that does not
    // answer for a state that nobody will show.
    std::shared_ptr<std::atomic<bool>> smbalert_wanted_ = std::make_shared<std::atomic<bool>>(true);
    bool ending_ = false;
    // The window is smaller than its own minimum: the pages drop their fixed minimums.
    bool pages_scroll_ = false;
    bool released_ = false;
    // Set when the user closes the window: its pages are gone, so no batch is drawn any more.
    bool pages_closed_ = false;
    // The write warning in view, hidden again by its timer or the next write.
    elided_label* write_warning_ = nullptr;
    QTimer* write_warning_timer_ = nullptr;

    dialog_menu_item* console_item_ = nullptr;
    dialog_menu_item* guide_item_ = nullptr;
    dialog_menu_item* logger_item_ = nullptr;
    dialog_menu_item* config_item_ = nullptr;
    channel_data_map dump_cache_;
    QString dump_folder_;
    // The files of the new dumps asked for during a logger run, until each is written.
    std::multiset<std::string> dumps_after_run_;
    int alpha_ = 255;
    QPropertyAnimation* flash_ = nullptr;
    std::vector<QMetaObject::Connection> passive_connections_;
    // The register logging routes of the window's channel_data_ready.
    logger_switches* logging_;
};

}  // namespace tarvic
