#pragma once
// The JEITA tab: the chip's temperature-qualified charging settings as a strip of the seven
// temperature regions R1 ... R7 between the six thresholds T1 ... T6, with the charge voltage and
// charge current of R2 ... R6, and below the strip a chart of both against temperature. The main
// window builds strip and chart once the battery's cell count is known (again for every new
// count), feeds the entries every batch and has the chart redrawn after each one.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dashboard/scale_graph.h"
#include "shell/display_page.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tarvic {

class Tarvic;
class Ui_MainWindow;

class Ui_JEITA : public jeita_page {
    Q_OBJECT
  public:
    // Where edits go: a bit-field name, the text to convert through the field's format, and the
    // value as the entry took it.
    using write_path = std::function<void(const std::string& field, const std::string& text,
                                          const entered_value& entered)>;

    // The page of the pass: the first call makes it, later calls return it and ignore their
    // arguments. Fails with "Ui_JEITA - Channel Group is required....!" without a chip object.
    static Ui_JEITA& getInstance(write_path write_channel_list, const Tarvic* chip);
    ~Ui_JEITA() override;

    // The strip first, then the entries as they were made; before the strip is built, the page
    // itself, which asks for the cell count (and the NTC temperature) so that it gets built.
    std::vector<QWidget*> active_wgt_list() const override;
    // Builds the region strip for the present cell count, hiding any earlier one.
    void draw_00() override;
    // Builds the chart, its voltage axis scaled by the present cell count, hiding any earlier one.
    void draw_10() override;
    // After every batch that read the page's fields: judges the thresholds the chip holds, then
    // draws the voltage staircase, the current staircase and the marker at the NTC temperature;
    // while the thermistor reads open, no marker but a notice that says so.
    void draw_graph_jeita() override;

    // Releases the widget's keyboard focus (when one is given), then writes the text.
    void store_channel_data(const std::string& field, const std::string& text, QWidget* widget,
                            const entered_value& entered = {});
    void sync_chip_object(const Tarvic* chip);

    // What the current strip and chart hold (null, or 0, before they are built).
    QGroupBox* label_jeita() const;
    QLineEdit* entry(const std::string& field) const;
    double value_of(const std::string& field) const;
    Scale_Graph* graph_jeita() const { return graphs_.empty() ? nullptr : graphs_.back(); }

    // The chart's fixed ranges: temperature, and the per-cell bounds of the left axis (the
    // family's JEITA charge-voltage range) and of the right axis, before rounding outwards.
    static constexpr axis_range temperature_range{-20, 80};
    static constexpr axis_range current_range{0.1, 3.2};
    axis_range voltage_per_cell() const;

  private:
    struct jeita_entry;
    struct region_strip;
    struct threshold_doubt;

    Ui_JEITA(write_path write_channel_list, const Tarvic& chip);

    void bind_page_fields(QWidget& widget);
    QGroupBox* region_box(region_strip& strip, int index);
    QGroupBox* charge_box(region_strip& strip, const std::string& field);
    QGroupBox* temperature_box(region_strip& strip, int index);
    QLineEdit* add_entry(region_strip& strip, const std::string& field, int width,
                         const QString& text);
    void bind_entry(region_strip& strip, jeita_entry& e);
    QString widest_text(const region_strip& strip, const jeita_entry& e) const;
    void show_value(const region_strip& strip, jeita_entry& e, const value& v);
    static void show_chip_value(jeita_entry& e);
    void commit(jeita_entry& e);
    threshold_doubt doubt_of(const region_strip& strip, int number) const;
    static QStringList reasons(const jeita_entry& e, const threshold_doubt& doubt);
    static QString status_words(const jeita_entry& e, const threshold_doubt& doubt);
    bool judge_thresholds(region_strip& strip);
    std::vector<double> values(const std::string& prefix, int first, int last) const;

    write_path write_channel_list_;
    const Tarvic* chip_;
    QGridLayout* gridLayout_JEITA = nullptr;
    // Every strip and chart built so far, the current one last: earlier ones are hidden but
    // stay alive, so that a widget map taken before the rebuild still reaches live widgets.
    std::vector<std::unique_ptr<region_strip>> strips_;
    std::vector<Scale_Graph*> graphs_;
    // The current chart's notices of an open thermistor (shown in place of the marker) and of
    // thresholds out of order.
    QLabel* thermistor_notice_ = nullptr;
    QLabel* order_notice_ = nullptr;
    // The thresholds' doubts as the status line was last told them; empty while sound.
    QString told_doubts_;
};

// The main window's JEITA tab, writing through the window's write path.
jeita_page* jeita_tab(Ui_MainWindow& window, const Tarvic& chip);

}  // namespace tarvic
