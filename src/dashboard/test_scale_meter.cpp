/*
 * Builds a test window for the Scale_Meter: a voltmeter (quarter-turn scale, 0 to 35 V) or an
 * ammeter (round dial, -4 to 4 A), with a low and a high alert box laid over the meter's lower
 * corners and a slider below it. Moving the slider sets the meter's value and, past fixed steps,
 * sets and shows the flags. The alert boxes are built here by demo_alert_box. The meter keeps
 * pointers to them and uses only their limit entry.
 */
#include "dashboard/test_scale_meter.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "dashboard/alert_box.h"
#include "dashboard/scale_meter.h"
#include "shell/custom_widgets.h"
#include "shell/widget_factories.h"

namespace tarvic {

// `high` chooses the title, side alignment and object name. `enable_field` and `limit_field`
// become the object names of the EN check box and the limit entry. With no parent, as in the
// constructor, the box is parented when the meter's grid takes it.
alert_box* demo_alert_box(bool high, const QString& unit, const QString& enable_field,
                          const QString& limit_field, QWidget* parent) {
    const QString title = high ? "HI ALERT" : "LO ALERT";
    const Qt::Alignment side = high ? Qt::AlignRight : Qt::AlignLeft;
    const QFont small("Copperplate Gothic", 7, QFont::Normal);

    auto* box = new alert_box(parent);
    box->setObjectName(high ? "label_D_high_alert" : "label_D_low_alert");
    box->setFixedSize(70, 60);
    box->setStyleSheet("QWidget { background-color: transparent; color: black;}");
    box->setToolTip(title);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    box->label_title = new QLabel(title, box);
    box->label_title->setObjectName("label_title");
    box->label_title->setFixedSize(70, 15);
    box->label_title->setAlignment(side);
    box->label_frame = new QLabel(box);
    box->label_frame->setObjectName("label_frame");
    box->label_frame->setFixedSize(70, 40);
    box->label_frame->setFrameShape(QFrame::Box);
    box->label_frame->setMargin(0);
    box->label_frame->setAlignment(side);
    layout->addWidget(box->label_title, 0, side);
    layout->addWidget(box->label_frame, 0, side);

    // The frame holds two equal columns: the EN box and CLR button on the first row, the limit
    // caption and its entry on the second.
    auto* grid = new QGridLayout(box->label_frame);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    box->label_check_box = new QCheckBox("EN", box->label_frame);
    box->label_check_box->setObjectName(enable_field);
    box->label_check_box->setFixedSize(32, 15);
    box->label_check_box->setFont(small);
    // The box's transparent style sheet would leave the native indicator without an outline.
    box->label_check_box->setStyleSheet(
        "QCheckBox::indicator { width: 8px; height: 8px; border: 1px solid black; "
        "background-color: white; } QCheckBox::indicator:checked { background-color: #000066; }");
    widget_options clr;
    clr.name = "label_push_button";
    clr.text = "CLR";
    clr.width = 25;
    clr.height = 15;
    clr.font = small;
    clr.style_sheet = "QWidget { background-color: darkgray; }";
    box->label_push_button = Widget_PushButton(clr, nullptr, box->label_frame);
    widget_options caption;
    caption.name = "label_limit_title";
    caption.text = "Lim(" + unit + "):";
    caption.width = 32;
    caption.height = 15;
    caption.font = small;
    caption.alignment = Qt::AlignLeft;
    box->label_limit_title = Widget_Label(caption, box->label_frame);
    box->label_limit_text = new QLineEdit(box->label_frame);
    box->label_limit_text->setObjectName(limit_field);
    box->label_limit_text->setFixedSize(25, 15);
    box->label_limit_text->setFont(small);
    // The entry accepts only -80 to 160 with at most three decimals, written without an exponent.
    auto* numbers = new QDoubleValidator(-80.0, 160.0, 3, box->label_limit_text);
    numbers->setNotation(QDoubleValidator::StandardNotation);
    box->label_limit_text->setValidator(numbers);

    grid->addWidget(box->label_check_box, 0, 0);
    grid->addWidget(box->label_push_button, 0, 1);
    grid->addWidget(box->label_limit_title, 1, 0);
    grid->addWidget(box->label_limit_text, 1, 1);
    return box;
}

namespace {

// The dial scene uses three quarters of a turn for nine scale numbers over -4 to 4. The label's
// line break splits it over two lines.
meter_options ammeter() {
    return {.name = "Scale_Meter", .min = -4, .max = 4, .numPoints = 9, .radius = 70,
            .spread = 0.75, .angledNumbers = true, .fnt_sz = 10, .label = " Input\nCurrnet",
            .unit = "A", .width = 320, .height = 200,
            .qmlfile = "./qml/dialcontrol/dialcontrol.qml"};
}

// The scale scene uses a quarter turn for eight scale numbers over 0 to 35, with a radius twice
// the dial's.
meter_options voltmeter() {
    return {.name = "Scale_Meter", .min = 0, .max = 35, .numPoints = 8, .radius = 140,
            .spread = 0.25, .angledNumbers = true, .fnt_sz = 10, .label = "Input Voltage",
            .unit = "V", .width = 320, .height = 400,
            .qmlfile = "./qml/scalecontrol/scalecontrol.qml"};
}

}  // namespace

// `voltmeter_variant` picks both the options and the flag images. Only the voltmeter gets a
// notification flag, and slider_moved calls the notification functions only for it. The flags are
// made right after construction, once each.
Test_Scale_Meter::Test_Scale_Meter(bool voltmeter_variant, QWidget* parent)
    : QWidget(parent), voltmeter_(voltmeter_variant) {
    setWindowTitle("Scale Meter");
    setGeometry(300, 100, 250, 350);

    meter_ = new Scale_Meter(voltmeter_ ? voltmeter() : ammeter());
    if (voltmeter_) {
        meter_->set_Notification_Flag(
            get_resource_path("./qml/scalecontrol/content/needle_notification.png"));
        meter_->set_Threshold_Low_Flag(
            get_resource_path("./qml/scalecontrol/content/needle_threshold_low.png"));
        meter_->set_Threshold_High_Flag(
            get_resource_path("./qml/scalecontrol/content/needle_threshold_high.png"));
    } else {
        meter_->set_Threshold_Low_Flag(gl_image_needle_threshold_low);
        meter_->set_Threshold_High_Flag(gl_image_needle_threshold_high);
    }

    // The grid is installed on the meter itself, so the boxes sit over the scene. Row stretch 3:1
    // keeps them to the bottom quarter, and column stretch 1:2:1 puts them in the outer quarters.
    auto* boxes = new QGridLayout(meter_);
    boxes->setContentsMargins(5, 0, 5, 0);
    boxes->setColumnStretch(0, 1);
    boxes->setColumnStretch(1, 2);
    boxes->setColumnStretch(2, 1);
    boxes->setRowStretch(0, 3);
    boxes->setRowStretch(1, 1);
    const QString unit = voltmeter_ ? "V" : "A";
    meter_->alerts_LO = demo_alert_box(false, unit, "en_ibat_lo_alert", "ibat_lo_alert_limit");
    meter_->alerts_HI = demo_alert_box(true, unit, "en_ibat_hi_alert", "ibat_hi_alert_limit");
    boxes->addWidget(meter_->alerts_LO, 1, 0);
    boxes->addWidget(meter_->alerts_HI, 1, 2);

    slider_ = new QSlider(Qt::Horizontal);
    // The range matches the meter's min and max, so every slider step lands on the scale. The
    // start value is set before the connection, so it calls no slot.
    slider_->setRange(voltmeter_ ? 0 : -4, voltmeter_ ? 35 : 4);
    slider_->setValue(slider_->minimum());
    connect(slider_, &QSlider::valueChanged, this, &Test_Scale_Meter::slider_moved);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(meter_);
    layout->addWidget(slider_);
}

// The steps are not exclusive. Every block whose bound `v` passes runs in order, and a later block
// overrides an earlier one. For example, at v = 30 the low threshold goes to 0 and then 5, the
// high to 25 and then 35, and the notification to 17.5 and then 20. From 5 to 10 no block runs, so
// the flags keep the state the previous step left.
void Test_Scale_Meter::slider_moved(int v) {
    meter_->set_value(v);
    if (voltmeter_) {
        if (v < 5) {
            meter_->display_Notification(false);
            meter_->display_Threshold_L(false);
            meter_->display_Threshold_H(false);
        }
        if (v > 10) {
            // Setting the value before or after turning the flag on ends the same way, since
            // display_Threshold_L applies the flag rule with the stored value.
            meter_->update_Message_Threshold_L(0);
            meter_->display_Threshold_L(true);
        }
        if (v > 15) {
            meter_->display_Threshold_L(true);
            meter_->update_Message_Threshold_L(5);
        }
        if (v > 20) {
            meter_->display_Threshold_H(true);
            meter_->update_Message_Threshold_H(25);
            meter_->display_Notification(true);
            meter_->update_Message_Notification(17.5);
        }
        if (v > 25) {
            meter_->display_Threshold_H(true);
            meter_->update_Message_Threshold_H(35);
            meter_->display_Notification(true);
            meter_->update_Message_Notification(20);
        }
    } else {
        // At v = 1 no block runs, so the flags stay as they were. At v = 2 only the low flag
        // shows, at -4. From 3 on, the low flag moves to -2 and the high flag shows at 3.
        if (v < 1) {
            meter_->display_Threshold_L(false);
            meter_->display_Threshold_H(false);
        }
        if (v > 1) {
            meter_->update_Message_Threshold_L(-4);
            meter_->display_Threshold_L(true);
        }
        if (v > 2) {
            meter_->display_Threshold_L(true);
            meter_->update_Message_Threshold_L(-2);
            meter_->display_Threshold_H(true);
            meter_->update_Message_Threshold_H(3);
        }
    }
    meter_->update();
}

}  // namespace tarvic
