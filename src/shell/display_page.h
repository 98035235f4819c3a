#pragma once
// The pages that plug into the main window's Dashboard and JEITA tabs. A page lists its display
// widgets (each carrying a binding from add_method); the main window feeds them every batch.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "shell/engineering_tab.h"

namespace tarvic {

class Tarvic;
class Ui_MainWindow;
class background_worker;

// A value as a page's entry took it, which the status line tells in the entry's own terms when
// the field could take it only clamped to its nearest end, or not at all: the text the user typed
// (empty: the text written), the entry's unit (V/cell for a battery-voltage limit; empty: the
// field's own), how many of the field's values one of the entry's holds (the cells of a pack
// voltage that is written per cell), and the entry as the page names it ("VIN HI ALERT limit";
// empty: the field's name).
struct entered_value {
    std::string typed;
    std::string unit;
    double per_field_value = 1;
    std::string entry = {};
};

class display_page : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    // The widgets that show or edit bit fields, in order.
    virtual std::vector<QWidget*> active_wgt_list() const = 0;
};

class dashboard_page : public display_page {
    Q_OBJECT
  public:
    using display_page::display_page;
    // The SMBALERT line after each batch.
    virtual void handle_active_SMBAlert(bool status) = 0;
};

class jeita_page : public display_page {
    Q_OBJECT
  public:
    using display_page::display_page;
    // Rebuild for a new cell count (the main window calls both, in this order).
    virtual void draw_00() = 0;
    virtual void draw_10() = 0;
    // Redraw the graph while the JEITA tab is current.
    virtual void draw_graph_jeita() = 0;

  signals:
    // Something the status line is to tell: once, when its cause begins or changes.
    void warning(const QString& text);
    // The cause of a warning told before is gone: the status line drops it if it still shows it.
    void warning_over(const QString& text);
};

// What the program's entry gives the main window to build its tabs; a missing factory leaves
// its tab out.
struct page_factories {
    // The worker carries the Dashboard's own board traffic (the alert-response read).
    std::function<dashboard_page*(Ui_MainWindow& window, const Tarvic& chip,
                                  background_worker* worker)>
        dashboard;
    std::function<jeita_page*(Ui_MainWindow& window, const Tarvic& chip)> jeita;
    engineering_tab_factory engineering;
};

}  // namespace tarvic
