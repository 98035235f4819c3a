#pragma once
// The application's one top-level window: the Dashboard, JEITA and Engineering tabs, the menu
// bar and the status bar that shows the board's state. It fans each batch of channel data out to
// the widgets of the current tab and turns typed values into write lists; everything that talks
// to the board goes through the worker.

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "browser/background_worker.h"
#include "shell/board_status.h"
#include "shell/display_page.h"
#include "shell/field_formatter.h"

class QLabel;
class QTabWidget;

namespace tarvic {

class GUI_Application;

class Ui_MainWindow : public QMainWindow {
    Q_OBJECT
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
    QLabel* statusBar_label = nullptr;

    // The merged subObjectDict maps of the current tab's widgets (a later widget wins).
    std::map<std::string, QWidget*> get_active_widget_list() const;
    // The field's formatter, built once per pass and reused; null for a name that is no entry.
    const field_formatter* display_item(const std::string& name);
    // Offers a field of a shown tab to the write path and gives its widget the tooltip.
    void add_display_item(const std::string& name, QWidget& widget);
    // A page's typed value: converted through the field's format and sent as a one-pair list.
    // Fields of no tab shown so far are dropped.
    void write_channel_list(const std::string& name, const std::string& typed);
    // Closing by the end of the pass, which does not end the program.
    void release();

  public slots:
    void draw_channel_data(const tarvic::channel_data_map& data);
    void set_msg_StatusBar(const tarvic::status_kind& kind);

  signals:
    void request_write_channel_list(const tarvic::write_list& writes);
    void request_dump_channel_list(const tarvic::dump_request& request);
    void resize_main_window();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void build_frame();
    void build_tabs(const page_factories& pages);
    bool edition_changed();
    void end_for_new_edition();
    void draw_value(const std::string& name, const value& raw);
    void draw_jeita();
    void read_smbalert();
    void report_once(const std::string& what, const std::exception& failure);
    void close_pages();

    GUI_Application& app_;
    const Tarvic* chip_;
    std::function<jeita_page*(Ui_MainWindow&, const Tarvic&)> jeita_factory_;
    std::map<std::string, std::unique_ptr<field_formatter>> formatters_;
    std::set<std::string> display_item_list_;
    std::set<std::string> reported_failures_;
    int drawn_cell_count_ = 0;
    bool smbalert_pending_ = false;
    bool ending_ = false;
    bool released_ = false;
    // Set when the user closes the window: its pages are gone, so no batch is drawn any more.
    bool pages_closed_ = false;
};

}  // namespace tarvic
