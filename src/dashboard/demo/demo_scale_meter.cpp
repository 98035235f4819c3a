/*
 * Shows one Scale_Meter in its own window, built as an ammeter or a voltmeter according to the
 * constructor's flag. A grid laid over the meter puts a LO and a HI demonstration alert box in its
 * lower corners. A slider spanning the meter's scale calls slider_moved. slider_moved moves the
 * needle and sets or hides the limit and notification flags according to the slider's value.
 * demo_alert_box builds those boxes with no chip behind them.
 */
#include "dashboard/demo/demo_scale_meter.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "browser/window_place.h"
#include "dashboard/alert_box.h"
#include "dashboard/page_look.h"
#include "dashboard/scale_meter.h"
#include "shell/custom_widgets.h"
#include "shell/widget_factories.h"

namespace tarvic {

namespace {

const QString box_style = "QWidget { background-color: transparent; color: black;}";

}  // namespace

// Built through alert_box::build with demonstration set. The limit entry then accepts only plain
// decimals from -80 to 160 with at most 3 decimals, and no exponent notation. The validator is
// parented to the entry, so it is deleted along with the entry.
alert_box* demo_alert_box(bool high, const QString& unit, const QString& enable_field,
                          const QString& limit_field, QWidget* parent) {
    const QString title = high ? "HI ALERT" : "LO ALERT";
    alert_box* box = alert_box::build({.name = high ? "label_D_high_alert" : "label_D_low_alert",
                                       .title = title,
                                       .width = 70,
                                       .height = 60,
                                       .style_sheet = box_style,
                                       .tooltip = title,
                                       .unit = unit,
                                       .enable_field = enable_field,
                                       .limit_field = limit_field,
                                       .alert_field = "label_push_button",
                                       .demonstration = true},
                                      parent);
    auto* numbers = new QDoubleValidator(-80.0, 160.0, 3, box->label_limit_text);
    numbers->setNotation(QDoubleValidator::StandardNotation);
    box->label_limit_text->setValidator(numbers);
    return box;
}

namespace {

meter_options ammeter() {
    return {.name = "Scale_Meter", .min = -4, .max = 4, .numPoints = 9, .radius = 70,
            .spread = 0.75, .angledNumbers = true, .fnt_sz = 10, .label = " Input\nCurrnet",
            .unit = "A", .width = 320, .height = 200,
            .qmlfile = "./qml/dialcontrol/dialcontrol.qml"};
}

meter_options voltmeter() {
    return {.name = "Scale_Meter", .min = 0, .max = 35, .numPoints = 8, .radius = 140,
            .spread = 0.25, .angledNumbers = true, .fnt_sz = 10, .label = "Input Voltage",
            .unit = "V", .width = 320, .height = 400,
            .qmlfile = "./qml/scalecontrol/scalecontrol.qml"};
}

}  // namespace

Test_Scale_Meter::Test_Scale_Meter(bool voltmeter_variant, QWidget* parent)
    : QWidget(parent), voltmeter_(voltmeter_variant) {
    setWindowTitle("Scale Meter");

    // Kept so that the unit and the scale's min and max can be read again further down.
    const meter_options options = voltmeter_ ? voltmeter() : ammeter();
    meter_ = new Scale_Meter(options);
    // The voltmeter loads all three needle flags from resource images. The ammeter is given only
    // the low and high flags here, from the global images.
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

    // The grid belongs to the meter itself, so the boxes sit over its face. Column stretches of
    // 1:2:1 put the boxes in the outer quarters. Row stretches of 3:1 put them in the bottom
    // quarter.
    auto* boxes = new QGridLayout(meter_);
    boxes->setContentsMargins(5, 0, 5, 0);
    boxes->setColumnStretch(0, 1);
    boxes->setColumnStretch(1, 2);
    boxes->setColumnStretch(2, 1);
    boxes->setRowStretch(0, 3);
    boxes->setRowStretch(1, 1);
    const QString unit = options.unit;
    meter_->alerts_LO = demo_alert_box(false, unit, "en_ibat_lo_alert", "ibat_lo_alert_limit");
    meter_->alerts_HI = demo_alert_box(true, unit, "en_ibat_hi_alert", "ibat_hi_alert_limit");
    // The limits this window sets lie on the scale and have one decimal.
    for (alert_box* box : {meter_->alerts_LO.data(), meter_->alerts_HI.data()}) {
        box->make_room_for_limit(
            widest_number(box->label_limit_text->font(), options.min, options.max, 1));
    }
    boxes->addWidget(meter_->alerts_LO, 1, 0);
    boxes->addWidget(meter_->alerts_HI, 1, 2);

    slider_ = new QSlider(Qt::Horizontal);
    // Matches the meter's scale: 0 to 35 for the voltmeter, -4 to 4 for the ammeter.
    slider_->setRange(voltmeter_ ? 0 : -4, voltmeter_ ? 35 : 4);
    // This runs before connect, so the emitted valueChanged reaches no slot and slider_moved is
    // not called during construction.
    slider_->setValue(slider_->minimum());
    connect(slider_, &QSlider::valueChanged, this, &Test_Scale_Meter::slider_moved);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(meter_);
    layout->addWidget(slider_);
    // Where the screen has room for it, once its layout says what it needs.
    place_window(*this, QRect(300, 100, 250, 350));
}

// The tests are not exclusive: each one that passes runs in order, so higher values override lower
// ones. With the voltmeter at 22, the low limit is set to 0 and then to 5, and the high limit to
// 25 with the notification at 17.5. From 5 to 10 no test passes, so only the needle moves and the
// flags stay as they were. With the ammeter at 1 the flags also stay as they were, and at 3 they
// end at -2 and 3.
void Test_Scale_Meter::slider_moved(int v) {
    meter_->set_value(v);
    if (voltmeter_) {
        if (v < 5) {
            meter_->display_Notification(false);
            meter_->display_Threshold_L(false);
            meter_->display_Threshold_H(false);
        }
        if (v > 10) {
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
    // Asks for a repaint after the flag changes.
    meter_->update();
}

}  // namespace tarvic
