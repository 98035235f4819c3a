/*
 * Builds the dashboard page once and keeps it behind a guarded pointer. The constructor lays out
 * each grid cell through the draw_ methods, then runs draw_Tools and reset_all_widgets. Each gauge
 * cell is described by a gauge_cell value: draw_meter and draw_thermometer create the gauge and
 * its threshold flags, and draw_gauge_cell registers the gauge's fields through join, wraps it in
 * a group box and lays its alert boxes over it. drawAlert wires each box's check box and limit
 * entry to store_channel_data, which forwards writes to the main window together with the box's
 * words from entry_words_. The SMBAlert Clear button runs the alert-response read on the worker
 * and lowers the indicator on success.
 */
#include "dashboard/ui_dashboard.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/console.h"
#include "dashboard/alert_box.h"
#include "dashboard/page_look.h"
#include "dashboard/scale_meter.h"
#include "dashboard/scale_thermometer.h"
#include "engine/tarvic.h"
#include "shell/custom_widgets.h"
#include "shell/ui_mainwindow.h"
#include "shell/widget_factories.h"
#include "shell/worker_round_trip.h"

namespace tarvic {

namespace {

// A QPointer turns null when the page is destroyed, so a later getInstance builds a fresh page
// instead of returning a dangling one.
QPointer<Ui_Dashboard> the_page;

const QString box_style = "QWidget { background-color: transparent; color: black;}";
// show_smbalert switches between these two styles; only the background differs, grey when idle and
// red when raised.
const QString indicator_idle_style = "QWidget { background-color: #E0E0E0; color: #000066; }";
const QString indicator_raised_style = "QWidget { background-color: #FF0000; color: #000066; }";

// The three fields of one alert box of the gauge that shows `field`.
struct box_fields {
    std::string enable;
    std::string limit;
    std::string alert;
};

// For an alert name A, the enable field is "en_" + A and the limit field is A + "_limit". This is
// the same pattern threshold_tooltips matches.
box_fields fields_of_box(const std::string& field, bool high) {
    const std::string alert = alert_field_of_box(field, high);
    return {"en_" + alert, alert + "_limit", alert};
}

}  // namespace

// One gauge cell: its group box, its box grid over the gauge and the alert boxes in it.
struct gauge_cell {
    QString box_name;
    QString title;
    QSize box_size;
    // When true, the group box's vertical layout pushes the gauge and its value label to the
    // bottom. The ammeter cells turn it off.
    bool bottom_aligned = true;
    // These margins belong to the alert-box grid laid over the gauge, not to the group box.
    QMargins box_grid_margins;
    // Stretch factors are set only for the listed indexes. Column stretch {1, 2, 1} leaves the
    // wide middle free and puts boxes in columns 0 and 2.
    std::vector<int> column_stretch;
    std::vector<int> row_stretch;
    std::string field;
    QString unit;
    std::string notification;  // the setting that the notification flag shows, if any
    // The alert boxes in the order they are built: HI or LO, and where each sits.
    struct placed_box {
        // The row and column in the gauge's box grid, not in the page grid.
        bool high;
        int row;
        int column;
    };
    std::vector<placed_box> boxes;
};

Ui_Dashboard* Ui_Dashboard::getInstance(Ui_MainWindow* parent, const Tarvic* chip,
                                        background_worker* worker) {
    if (!the_page) {
        if (!chip) {
            throw std::invalid_argument("Ui_Dashboard - Channel Group is required....!");
        }
        if (!parent) {
            throw std::invalid_argument("Ui_Dashboard - a main window is required");
        }
        // The page keeps the main window by reference and the chip by pointer, so both must
        // outlive it; sync_chip_object can replace the chip later.
        the_page = new Ui_Dashboard(*parent, *chip, worker);
    }
    return the_page;
}

Ui_Dashboard::Ui_Dashboard(Ui_MainWindow& parent, const Tarvic& chip, background_worker* worker)
    : chip_(&chip), window_(parent), worker_(worker) {
    setEnabled(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1024, 768);
    setMaximumSize(1920, 1080);
    setAccessibleDescription("");
    setObjectName("Dashboard");
    grid_ = new QGridLayout(this);
    grid_->setObjectName("gridLayout_Dashboard");
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);

    // Every cell is drawn before draw_Tools and reset_all_widgets. reset_all_widgets dereferences
    // each gauge and state-label pointer these calls set, so it must come last.
    draw_00();
    draw_01();
    draw_02();
    draw_10();
    draw_11();
    draw_12();
    draw_20();
    draw_21();
    draw_22_reset();
    draw_22();
    draw_Tools();
    reset_all_widgets();
}

void Ui_Dashboard::join(QWidget& widget, const std::vector<std::string>& fields) {
    // One binding maps every name to the same widget, so a gauge receives its value, alert and
    // notification fields alike. Each call also appends the widget to active_wgt_list_, so joining
    // a widget twice lists it twice.
    auto& binding = add_method(widget);
    for (const auto& name : fields) {
        binding.subObjectDict[name] = &widget;
    }
    active_wgt_list_.push_back(&widget);
}

QGroupBox* Ui_Dashboard::draw_gauge_cell(const gauge_cell& cell, QWidget& gauge,
                                         QLabel* value_label) {
    // The gauge's own field comes first, then alert, enable and limit for each box. A voltmeter
    // with two boxes and a notification gets 1 + 3 + 3 + 1 = 8 names.
    std::vector<std::string> fields = {cell.field};
    for (const auto& placed : cell.boxes) {
        const box_fields f = fields_of_box(cell.field, placed.high);
        fields.insert(fields.end(), {f.alert, f.enable, f.limit});
    }
    if (!cell.notification.empty()) {
        fields.push_back(cell.notification);
    }
    join(gauge, fields);

    widget_options o;
    o.name = cell.box_name;
    o.text = cell.title;
    o.width = cell.box_size.width();
    o.height = cell.box_size.height();
    o.font = page_font("Copperplate Gothic Bold", 14, true);
    o.alignment = Qt::AlignHCenter;
    o.style_sheet = caption_style;
    QGroupBox* group = Widget_GroupBox(o);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    if (cell.bottom_aligned) {
        layout->setAlignment(Qt::AlignBottom);
    }
    // The value label is optional; only thermometers pass one, and it sits under the gauge.
    layout->addWidget(&gauge, 0, Qt::AlignHCenter);
    if (value_label) {
        layout->addWidget(value_label, 0, Qt::AlignHCenter);
    }

    // Giving the gauge as parent makes this grid the gauge's own layout, so the alert boxes are
    // drawn on top of the gauge widget.
    auto* boxes = new QGridLayout(&gauge);
    boxes->setContentsMargins(cell.box_grid_margins);
    for (int c = 0; c < static_cast<int>(cell.column_stretch.size()); ++c) {
        boxes->setColumnStretch(c, cell.column_stretch[c]);
    }
    for (int r = 0; r < static_cast<int>(cell.row_stretch.size()); ++r) {
        boxes->setRowStretch(r, cell.row_stretch[r]);
    }
    for (const auto& placed : cell.boxes) {
        const box_fields f = fields_of_box(cell.field, placed.high);
        const QString title = placed.high ? "HI ALERT" : "LO ALERT";
        // Every box's CLR button goes to handleButton_Clear. The box carries the cell's unit and
        // its three field names.
        alert_box* box = drawAlert(
            placed.high ? "label_D_high_alert" : "label_D_low_alert", title, 70, 60, box_style, "",
            [this](alert_box* b) { handleButton_Clear(b); }, cell.unit, f.enable, f.limit, f.alert);
        // For the VIN high box, the limit maps to "VIN HI ALERT limit" and the enable to "VIN HI
        // ALERT EN"; store_channel_data sends these words with each write.
        entry_words_[f.limit] = (cell.title + " " + title + " limit").toStdString();
        entry_words_[f.enable] = (cell.title + " " + title + " EN").toStdString();
        boxes->addWidget(box, placed.row, placed.column);
        // The meters show a limit with up to two decimals, the thermometers in whole degrees.
        if (auto* meter = qobject_cast<Scale_Meter*>(&gauge)) {
            (placed.high ? meter->alerts_HI : meter->alerts_LO) = box;
            box->make_room_for_limit(
                widest_field_text(*chip_, f.limit, box->label_limit_text->font(), 2));
        } else if (auto* thermometer = qobject_cast<Scale_Thermometer*>(&gauge)) {
            (placed.high ? thermometer->alerts_HI : thermometer->alerts_LO) = box;
            box->make_room_for_limit(
                widest_field_text(*chip_, f.limit, box->label_limit_text->font(), 0));
        }
    }
    return group;
}

Scale_Meter* Ui_Dashboard::draw_meter(const gauge_cell& cell, const meter_options& o, int row,
                                      int column) {
    auto* meter = new Scale_Meter(o);
    // The notification flag is set only when the cell names a notification setting. Each placed
    // box then sets the threshold flag of its own side.
    if (!cell.notification.empty()) {
        meter->set_Notification_Flag(gl_image_needle_notification);
    }
    for (const auto& placed : cell.boxes) {
        if (placed.high) {
            meter->set_Threshold_High_Flag(gl_image_needle_threshold_high);
        } else {
            meter->set_Threshold_Low_Flag(gl_image_needle_threshold_low);
        }
    }
    // The group box reaches the page grid through its own grid layout at the given row and column.
    auto* layout = new QGridLayout;
    layout->addWidget(draw_gauge_cell(cell, *meter, nullptr));
    grid_->addLayout(layout, row, column);
    return meter;
}

Scale_Thermometer* Ui_Dashboard::draw_thermometer(const gauge_cell& cell, QGridLayout& grid,
                                                  int column, QLabel*& value_label) {
    // Only the NTC cell uses thermistor_voltage; any other field gets the TDIE label name and
    // tooltip.
    const bool ntc = cell.field == "thermistor_voltage";
    auto* thermometer = new Scale_Thermometer({.name = QString::fromStdString(cell.field),
                                               .min = -80,
                                               .max = 160,
                                               .numPoints = 7,
                                               .fnt_sz = 15});
    for (const auto& placed : cell.boxes) {
        if (placed.high) {
            thermometer->set_Threshold_High_Flag(gl_image_needle_threshold_H);
        } else {
            thermometer->set_Threshold_Low_Flag(gl_image_needle_threshold_L);
        }
    }
    widget_options o;
    o.name = ntc ? "ntc_val_text" : "tdie_val_text";
    o.width = 75;
    o.height = 20;
    o.font = page_font("Courier New", 15, true);
    o.alignment = Qt::AlignCenter;
    o.style_sheet = centred_caption_style;
    o.tooltip = ntc ? "NTC" : "TDIE";
    // value_label is an out-parameter, so the caller's member (ntc_val_text or tdie_val_text) is
    // set before draw_gauge_cell places the label under the thermometer.
    value_label = Widget_Label(o);
    grid.addWidget(draw_gauge_cell(cell, *thermometer, value_label), 0, column);
    return thermometer;
}

namespace {

// The voltmeters of the top row: the scale scene, aligned to the bottom, both boxes.
gauge_cell voltmeter_cell(const std::string& field, const QString& name, const QString& title) {
    // Only vin gets the notification setting. The LO box sits at row 1, column 0 and the HI box at
    // row 1, column 2; row stretch {3, 1} gives that lower row a quarter of the height.
    return {.box_name = name,
            .title = title,
            .box_size = {320, 230},
            .bottom_aligned = true,
            .box_grid_margins = {8, 0, 8, 6},
            .column_stretch = {1, 2, 1},
            .row_stretch = {3, 1},
            .field = field,
            .unit = "V",
            .notification = field == "vin" ? "input_undervoltage_setting" : "",
            .boxes = {{false, 1, 0}, {true, 1, 2}}};
}

// The voltmeters: a quarter turn from 0 to 35 V on the scale scene.
meter_options voltmeter(const std::string& field, const QString& label) {
    return {.name = QString::fromStdString(field),
            .min = 0,
            .max = 35,
            .numPoints = 8,
            .radius = 140,
            .spread = 0.25,
            .angledNumbers = true,
            .fnt_sz = 10,
            .label = label,
            .unit = "V",
            .width = 320,
            .height = 400,
            .qmlfile = "./qml/scalecontrol/scalecontrol.qml"};
}

// The ammeters: three quarters of a turn on the dial scene.
meter_options ammeter(const std::string& field, double min, double max, int numbers,
                      const QString& label) {
    return {.name = QString::fromStdString(field),
            .min = min,
            .max = max,
            .numPoints = numbers,
            .radius = 75,
            .spread = 0.75,
            .angledNumbers = true,
            .fnt_sz = 10,
            .label = label,
            .unit = "A",
            .width = 320,
            .height = 220,
            .qmlfile = "./qml/dialcontrol/dialcontrol.qml"};
}

// The ammeters of the middle row: the dial scene, one box.
// The box grid keeps a small bottom margin: the group's title pushes the 220-high dial down, and
// without it the box's limit entry would be cut by the group's lower edge.
gauge_cell ammeter_cell(const std::string& field, const QString& name, const QString& title,
                        bool high, const std::string& notification) {
    // There is one box at row 1: a HI box goes to column 2 and a LO box to column 0. IIN gets HI
    // at (1, 2) and IBAT gets LO at (1, 0).
    return {.box_name = name,
            .title = title,
            .box_size = {320, 240},
            .bottom_aligned = false,
            .box_grid_margins = {5, 0, 5, 8},
            .column_stretch = {1, 2, 1},
            .row_stretch = {3, 1},
            .field = field,
            .unit = "A",
            .notification = notification,
            .boxes = {{high, 1, high ? 2 : 0}}};
}

// The caller chooses the boxes. The three equal rows and columns let the NTC cell put HI at the
// top right (0, 2) and LO at the bottom right (2, 2). There is no notification flag.
gauge_cell thermometer_cell(const std::string& field, const QString& name, const QString& title,
                            std::vector<gauge_cell::placed_box> boxes) {
    return {.box_name = name,
            .title = title,
            .box_size = {160, 240},
            .bottom_aligned = true,
            .box_grid_margins = {0, 0, 5, 30},
            .column_stretch = {1, 1, 1},
            .row_stretch = {1, 1, 1},
            .field = field,
            .unit = "\u00B0C",
            .notification = "",
            .boxes = std::move(boxes)};
}

}  // namespace

// The top row of the page grid holds VIN, VOUT and VBAT at (0, 0), (0, 1) and (0, 2).
void Ui_Dashboard::draw_00() {
    qmlVIN = draw_meter(voltmeter_cell("vin", "label_D_VIN", "VIN"),
                        voltmeter("vin", "Input Voltage"), 0, 0);
}

void Ui_Dashboard::draw_01() {
    qmlVOUT = draw_meter(voltmeter_cell("vout", "label_D_VOUT", "VOUT"),
                         voltmeter("vout", "Output Voltage"), 0, 1);
}

void Ui_Dashboard::draw_02() {
    // The battery-voltage limits are per cell (per 6 V block on lead-acid boards), as the chip
    // holds them, while the needle shows the whole battery: their caption says so.
    const bool lead_acid = board_edition().starts_with('Y');
    gauge_cell cell = voltmeter_cell("vbat", "label_D_VBAT", "VBAT");
    // This unit text is what both VBAT alert boxes show next to their limits.
    cell.unit = lead_acid ? "V/block" : "V/cell";
    qmlVBAT = draw_meter(cell, voltmeter("vbat", "Battery Voltage"), 0, 2);
    const QString per_part =
        lead_acid ? "Per 6 V block of the battery, as the chip holds it; its mark on the scale "
                    "stands at the limit times the number of blocks."
                  : "Per cell, as the chip holds it; its mark on the scale stands at the limit "
                    "times the cell count.";
    // voltmeter_cell always places a LO box and a HI box, so both pointers were set by
    // draw_gauge_cell and neither is null here.
    for (alert_box* box : {qmlVBAT->alerts_LO.data(), qmlVBAT->alerts_HI.data()}) {
        box->label_limit_title->setToolTip(per_part);
    }
}

void Ui_Dashboard::draw_10() {
    // IIN has only a HI box, and its notification flag shows iin_limit_target.
    qmlIIN = draw_meter(ammeter_cell("iin", "label_D_IIN", "IIN", true, "iin_limit_target"),
                        ammeter("iin", 0.0, 3.5, 8, " Input\nCurrent"), 1, 0);
}

void Ui_Dashboard::draw_11() {
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    // The two thermometers share a nested grid placed at page cell (1, 1). NTC has HI and LO
    // boxes; TDIE has only HI.
    thermometer_D_NTC = draw_thermometer(
        thermometer_cell("thermistor_voltage", "label_D_NTC", "NTC", {{true, 0, 2}, {false, 2, 2}}),
        *grid, 0, ntc_val_text);
    thermometer_D_TDIE =
        draw_thermometer(thermometer_cell("die_temp", "label_D_TDIE", "TDIE", {{true, 0, 2}}),
                         *grid, 1, tdie_val_text);
    grid_->addLayout(grid, 1, 1);
}

void Ui_Dashboard::draw_12() {
    // IBAT has only a LO box and no notification flag.
    qmlIBAT = draw_meter(ammeter_cell("ibat", "label_D_IBAT", "IBAT", false, ""),
                         ammeter("ibat", -4, 4, 9, "Battery\nCurrent"), 1, 2);
}

void Ui_Dashboard::draw_20() {
    struct row {
        const char* caption_name;
        const char* caption;
        std::string field;
        QLabel** label;
    };
    const std::vector<row> rows = {
        {"label_D_Charger_State", "Charger State", "charger_state", &text_D_Charger_State},
        {"label_D_Charge_Status", "Charge Status", "charge_status", &text_D_Charge_Status},
        {"label_D_Cell_Count", "Cell Count", "cell_count", &text_D_Cell_Count},
        {"label_D_Chemistry", "Chemistry", "chem", &text_D_Chemistry},
        {"label_D_MPPT_EN", "MPPT_EN", "mppt_en", &text_D_MPPT_EN},
    };
    auto* grid = new QGridLayout;
    // Each row is a caption in column 0 and a value label in column 1. The value label's object
    // name is its field name.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        widget_options caption;
        caption.name = rows[r].caption_name;
        caption.text = rows[r].caption;
        caption.width = 130;
        caption.height = 30;
        caption.font = page_font("Copperplate Gothic Bold", 11);
        caption.alignment = Qt::AlignVCenter;
        caption.style_sheet = label_caption_style;
        widget_options shown;
        shown.name = QString::fromStdString(rows[r].field);
        shown.width = 180;
        shown.height = 30;
        shown.font = page_font("Copperplate Gothic", 11);
        shown.alignment = Qt::AlignVCenter;
        shown.style_sheet = "QWidget { background-color: #404040;  color: #00FF00; }";
        QLabel* label = Widget_Label(shown);
        grid->addWidget(Widget_Label(caption), r, 0);
        grid->addWidget(label, r, 1);
        *rows[r].label = label;
        // label_value returns these starting values until data arrives: "0" for cell_count and ""
        // for the others.
        label_values_[rows[r].field] = rows[r].field == "cell_count" ? "0" : "";
        join(*label, {rows[r].field});
    }
    grid_->addLayout(grid, 2, 0);
}

void Ui_Dashboard::draw_21() {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // Vertical frames in grid columns 0 and 2 flank the SMBAlert corner in column 1.
    for (const auto& [name, column] : {std::pair{"frame_left", 0}, std::pair{"frame_right", 2}}) {
        widget_options line;
        line.name = name;
        grid->addWidget(Widget_Frame(line, 0, 1, QFrame::VLine, QFrame::Raised), 0, column);
    }
    auto* corner = new QVBoxLayout;
    corner->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);

    widget_options indicator;
    indicator.name = "SMBAlert";
    indicator.text = "No SMBAlert";
    indicator.width = 190;
    indicator.height = 40;
    indicator.font = page_font("Copperplate Gothic Bold", 15, true);
    indicator.alignment = Qt::AlignCenter;
    indicator.style_sheet = indicator_idle_style;
    indicator.tooltip = "SMBAlert";
    SMBAlert = Widget_Label(indicator);
    SMBAlert->setFrameShape(QFrame::Box);

    widget_options clear;
    clear.name = "pushButton_D_Clear";
    clear.text = "Clear";
    clear.width = 100;
    clear.height = 40;
    clear.font = page_font("Copperplate Gothic Bold", 15, true);
    clear.style_sheet = "QWidget { background-color: darkgray; }";
    clear.tooltip = "Clear SMBAlert";
    pushButton_D_Clear = Widget_PushButton(clear, [this] { handleButton_Clear_SMBAlert(); });
    // Clear starts disabled; show_smbalert enables it only while the indicator is raised.
    pushButton_D_Clear->setEnabled(false);
    row->addWidget(SMBAlert);
    row->addWidget(pushButton_D_Clear);

    widget_options logo;
    logo.name = "label_D_NVQLogo";
    logo.width = 300;
    logo.height = 150;
    logo.font = page_font("Copperplate Gothic Bold", 20, true);
    logo.alignment = Qt::AlignHCenter;
    logo.style_sheet = "QWidget { background-color: transparent; background-repeat: no-repeat; }";
    label_D_NVQLogo = Widget_Label(logo);
    label_D_NVQLogo->setPixmap(QPixmap(gl_image_NVQ_SmallLogo));

    corner->addLayout(row);
    corner->addWidget(label_D_NVQLogo, 0, Qt::AlignHCenter);
    grid->addLayout(corner, 0, 1);
    grid_->addLayout(grid, 2, 1);
}

alert_box* Ui_Dashboard::drawAlert(const QString& name, const QString& txt, int width, int height,
                                   const QString& ss, const QString& tt,
                                   std::function<void(alert_box*)> handler, const QString& unit,
                                   const std::string& enable_flg, const std::string& limit_flg,
                                   const std::string& alert_flg) {
    // An empty name is rejected before any box is built.
    if (name.isEmpty()) {
        throw std::invalid_argument("Alert 'Name' should be declared...!");
    }
    alert_box* box = alert_box::build(
        {name, txt, width, height, ss, tt, unit, QString::fromStdString(enable_flg),
         QString::fromStdString(limit_flg), QString::fromStdString(alert_flg)});
    // The handler and the box are copied into the slot, so the handler receives this box on every
    // click.
    connect(box->label_push_button, &QPushButton::clicked, this, [handler, box] { handler(box); });
    QCheckBox* enable = box->label_check_box;
    // The slot captures enable_flg by value and keeps its own copy after drawAlert returns. It
    // writes "1" or "0" from the box's current checked state, not from the signal's argument.
    connect(enable, &QCheckBox::clicked, this, [this, enable, enable_flg] {
        store_channel_data(enable_flg, enable->isChecked() ? "1" : "0", enable);
    });
    QLineEdit* limit = box->label_limit_text;
    // The limit is written only on Return, as the raw typed text together with the box's unit.
    connect(limit, &QLineEdit::returnPressed, this, [this, limit, limit_flg, unit] {
        store_channel_data(limit_flg, limit->text().toStdString(), limit, unit);
    });
    return box;
}

void Ui_Dashboard::store_channel_data(const std::string& channel, const std::string& data,
                                      QWidget* wgt, const QString& unit) {
    if (wgt) {
        // Dropping focus after a write lets the entry or check box show incoming values again
        // without the user's cursor in it.
        wgt->clearFocus();
    }
    // Fields without an alert-box entry, or never registered, are sent with empty words.
    const auto entry = entry_words_.find(channel);
    window_.write_channel_list(
        channel, data,
        {data, unit.toStdString(), 1, entry == entry_words_.end() ? "" : entry->second});
}

void Ui_Dashboard::handleButton_Clear(alert_box* ob) {
    if (!ob) {
        return;
    }
    QCheckBox* enable = ob->label_check_box;
    // setChecked does not emit clicked, so the code emits it by hand. Setting the state before
    // each emit makes drawAlert's slot read "0" and then "1", giving two writes in that order.
    enable->setChecked(false);
    emit enable->clicked(false);
    enable->setChecked(true);
    emit enable->clicked(true);
    ob->label_push_button->clearFocus();
}

void Ui_Dashboard::handle_active_SMBAlert(bool status) {
    // A false status leaves the indicator as it is; only a successful Clear lowers it.
    if (status) {
        show_smbalert(true);
    }
}

void Ui_Dashboard::show_smbalert(bool raised) {
    SMBAlert->setText(raised ? "SMBAlert" : "No SMBAlert");
    SMBAlert->setStyleSheet(raised ? indicator_raised_style : indicator_idle_style);
    pushButton_D_Clear->setEnabled(raised);
}

// The alert-response read runs on the worker, so the GUI thread never waits on the board; the
// indicator goes back only when the read succeeded, and a failure is reported on the console.
void Ui_Dashboard::handleButton_Clear_SMBAlert() {
    if (!worker_) {
        console::print("Traceback: the SMBus alert response cannot be read: no board worker");
        return;
    }
    // clearing_ is set before the dispatch and reset in the reply, so clicks in between are
    // dropped.
    if (clearing_) {
        return;  // one alert-response read at a time
    }
    clearing_ = true;
    // The chip pointer is copied for the worker call, so a later sync_chip_object does not change
    // a read already in flight.
    const Tarvic* chip = chip_;
    call_on_worker(
        *worker_, *this, [chip] { return chip->ARA(); },
        [this](const call_outcome& response) {
            // clearing_ is reset on both success and failure, so Clear can be tried again after a
            // failed read.
            clearing_ = false;
            if (response.succeeded()) {
                show_smbalert(false);
            } else {
                console::print("Traceback: the SMBus alert response failed: " + response.failure);
            }
        });
}

void Ui_Dashboard::reset_all_widgets() {
    // Every pointer here is dereferenced, so all must have been set by the draw_ calls.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             qmlVIN, qmlVOUT, qmlVBAT, qmlIIN, thermometer_D_NTC, thermometer_D_TDIE, qmlIBAT,
             text_D_Charger_State, text_D_Charge_Status, text_D_Cell_Count, text_D_Chemistry,
             text_D_MPPT_EN}) {
        add_method(*widget).reset();
    }
    const std::string edition = board_edition();
    // The timer displays are reset only when a board is recorded and its edition starts with K, W
    // or Y; that edition is also stored in custom_widgets.
    if (board_recorded() && !edition.empty() &&
        std::string("KWY").find(edition.front()) != std::string::npos) {
        custom_widgets().gl_last_board_variant = edition;
        for (QLCDNumber* lcd : {lcd_D_CV_HMS.data(), lcd_D_CT_HM.data()}) {
            // The timer QPointers can be null when the timer cell was never built.
            if (lcd) {
                add_method(*lcd).reset();
            }
        }
    }
}

void Ui_Dashboard::sync_chip_object(const Tarvic* chip) {
    // Only the pointer changes. Limit widths computed from the old chip at construction stay as
    // they were.
    chip_ = chip;
}

QString Ui_Dashboard::label_value(const std::string& field) const {
    const auto found = label_values_.find(field);
    return found == label_values_.end() ? QString() : found->second;
}

QString Ui_Dashboard::lcd_text(const QLCDNumber* lcd) {
    // This reads the dynamic property "shown_text"; it is empty for a null display or an unset
    // property.
    return lcd ? lcd->property("shown_text").toString() : QString();
}

}  // namespace tarvic
