#pragma once
// The Dashboard: the main window's first tab. Seven gauges with their alert boxes, five state
// labels, the SMBALERT corner with its Clear button and the logo, and the two charge timers of
// the board's family, in a 3 x 3 grid. The page only shows and forwards: values arrive through
// the display-widget protocol of each widget, writes leave through the main window's write path,
// and the alert-response read of Clear runs on the background worker.

#include <QLCDNumber>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/dashboard_rules.h"
#include "shell/display_page.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QWidget;

namespace tarvic {

class background_worker;
class Scale_Meter;
class Scale_Thermometer;
class alert_box;
// How one gauge cell is laid out (ui_dashboard.cpp).
struct gauge_cell;
struct meter_options;

class Ui_Dashboard : public dashboard_page {
    Q_OBJECT
  public:
    // The one page of the pass: the first call builds it, later calls return it and ignore their
    // arguments. A null chip fails before anything is built. The worker carries the Clear
    // button's alert-response read.
    static Ui_Dashboard* getInstance(Ui_MainWindow* parent, const Tarvic* chip,
                                     background_worker* worker);

    std::vector<QWidget*> active_wgt_list() const override { return active_wgt_list_; }
    void handle_active_SMBAlert(bool status) override;

    // One alert box of a gauge, wired to its enable, limit and alert fields.
    alert_box* drawAlert(const QString& name, const QString& txt, int width, int height,
                         const QString& ss, const QString& tt,
                         std::function<void(alert_box*)> handler, const QString& unit,
                         const std::string& enable_flg, const std::string& limit_flg,
                         const std::string& alert_flg);
    // The page's write path: drops the widget's keyboard focus, then hands the typed text, in the
    // entry's `unit` where it shows one and named as its alert box names it, to the main window.
    void store_channel_data(const std::string& channel, const std::string& data,
                            QWidget* wgt = nullptr, const QString& unit = {});
    // CLR of an alert box: "0" then "1" to its enable field, two writes in that order.
    void handleButton_Clear(alert_box* ob);
    // Clear of the SMBALERT corner: the alert-response read goes to the worker; the indicator
    // goes back to "No SMBAlert" when the read has succeeded.
    void handleButton_Clear_SMBAlert();
    void reset_all_widgets();
    void sync_chip_object(const Tarvic* chip);

    // A state label's value as shown last (by field name), "" for an unknown field.
    QString label_value(const std::string& field) const;
    // The text a timer display shows.
    static QString lcd_text(const QLCDNumber* lcd);

    // The gauges and their value labels.
    Scale_Meter* qmlVIN = nullptr;
    Scale_Meter* qmlVOUT = nullptr;
    Scale_Meter* qmlVBAT = nullptr;
    Scale_Meter* qmlIIN = nullptr;
    Scale_Meter* qmlIBAT = nullptr;
    Scale_Thermometer* thermometer_D_NTC = nullptr;
    Scale_Thermometer* thermometer_D_TDIE = nullptr;
    QLabel* ntc_val_text = nullptr;
    QLabel* tdie_val_text = nullptr;
    // The state labels.
    QLabel* text_D_Charger_State = nullptr;
    QLabel* text_D_Charge_Status = nullptr;
    QLabel* text_D_Cell_Count = nullptr;
    QLabel* text_D_Chemistry = nullptr;
    QLabel* text_D_MPPT_EN = nullptr;
    // The SMBALERT corner.
    QLabel* SMBAlert = nullptr;
    QPushButton* pushButton_D_Clear = nullptr;
    QLabel* label_D_NVQLogo = nullptr;
    // The timer cell (null without a board of family K, W or Y).
    std::optional<timer_vocabulary> timers;
    QPointer<QLabel> label_D_CV;
    QPointer<QLabel> label_D_CV_TM;
    QPointer<QLCDNumber> lcd_D_CV_HMS;
    QPointer<QLabel> label_D_CV_HR;
    QPointer<QLabel> label_D_CV_MN;
    QPointer<QLabel> label_D_CV_SC;
    QPointer<QLabel> label_D_CT;
    QPointer<QLabel> label_D_CT_TM;
    QPointer<QLCDNumber> lcd_D_CT_DY;
    QPointer<QLCDNumber> lcd_D_CT_HM;
    QPointer<QLabel> label_D_CT_DY;
    QPointer<QLabel> label_D_CT_HR;
    QPointer<QLabel> label_D_CT_MN;
    long max_cv = 0;
    long max_charge = 0;

  private:
    Ui_Dashboard(Ui_MainWindow& parent, const Tarvic& chip, background_worker* worker);

    // The cells of the grid, by row and column.
    void draw_00();
    void draw_01();
    void draw_02();
    void draw_10();
    void draw_11();
    void draw_12();
    void draw_20();
    void draw_21();
    void draw_22_reset();
    void draw_22();
    // The display-widget operations of every widget.
    void draw_Tools();

    // The group box around a gauge (and its value label), with the grid of its alert boxes laid
    // over the gauge; the gauge gets its field map and joins the list first.
    QGroupBox* draw_gauge_cell(const gauge_cell& cell, QWidget& gauge, QLabel* value_label);
    Scale_Meter* draw_meter(const gauge_cell& cell, const meter_options& options, int row,
                            int column);
    Scale_Thermometer* draw_thermometer(const gauge_cell& cell, QGridLayout& grid, int column,
                                        QLabel*& value_label);
    void join(QWidget& widget, const std::vector<std::string>& fields);
    void draw_timer(QGridLayout& grid, int row, bool second);

    void attach_meter(Scale_Meter& meter, const std::string& field,
                      const std::string& notification);
    void attach_thermometer(Scale_Thermometer& thermometer, const std::string& field,
                            QLabel& value_label);
    void attach_label(QLabel& label, const std::string& field);
    void attach_first_timer();
    void attach_second_timer();
    double battery_voltage_scale() const;
    double scaled_battery_voltage(double v) const;
    void show_first_timer_status();
    void show_timer_status(QLabel& status, const QString& text, bool running);
    void show_smbalert(bool raised);

    const Tarvic* chip_;
    Ui_MainWindow& window_;
    background_worker* worker_;
    QGridLayout* grid_ = nullptr;
    QGridLayout* timer_grid_ = nullptr;
    std::vector<QWidget*> active_wgt_list_;
    std::map<std::string, QString> label_values_;
    // Each limit and enable field by the words of its alert box ("VIN HI ALERT limit", "VIN HI
    // ALERT EN").
    std::map<std::string, std::string> entry_words_;
    bool clearing_ = false;
    // Whether the map says that a first maximum of 0 turns the first timer off, and whether a
    // first maximum has arrived yet.
    bool first_timer_off_at_zero_ = false;
    bool first_maximum_received_ = false;
};

}  // namespace tarvic
