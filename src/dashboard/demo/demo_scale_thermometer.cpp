/*
 * Shows Scale_Thermometer in its own window, scaled from -80 to 160, above a slider with the same
 * range. Each slider move calls slider_moved, which sets the column and shows or hides the low and
 * high limit flags according to the slider's value.
 */
#include "dashboard/demo/demo_scale_thermometer.h"

#include <QSlider>
#include <QVBoxLayout>

#include "browser/window_place.h"
#include "dashboard/scale_thermometer.h"
#include "shell/custom_widgets.h"

namespace tarvic {

Test_Scale_Thermometer::Test_Scale_Thermometer(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Scale Thermometer");

    thermometer_ = new Scale_Thermometer(
        {.name = "Scale_Thermometer", .min = -80, .max = 160, .numPoints = 7, .fnt_sz = 15});
    thermometer_->set_Threshold_Low_Flag(gl_image_needle_threshold_L);
    thermometer_->set_Threshold_High_Flag(gl_image_needle_threshold_H);

    slider_ = new QSlider(Qt::Horizontal);
    slider_->setRange(-80, 160);
    // This runs before connect, so moving the slider to -80 here calls no slot.
    slider_->setValue(slider_->minimum());
    connect(slider_, &QSlider::valueChanged, this, &Test_Scale_Thermometer::slider_moved);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(thermometer_, 0, Qt::AlignHCenter);
    layout->addWidget(slider_);
    // Where the screen has room for it, once its layout says what it needs.
    place_window(*this, QRect(300, 100, 250, 350));
}

// The tests add up like those of the meter demo. At 85 the low limit ends at 20 and the high limit
// at 100. From 10 to 20 only the column moves. Above 90 the high flag is shown again and its limit
// stays at 100.
void Test_Scale_Thermometer::slider_moved(int v) {
    thermometer_->set_value(v);
    if (v < 10) {
        thermometer_->display_Threshold_L(false);
        thermometer_->display_Threshold_H(false);
    }
    if (v > 20) {
        thermometer_->display_Threshold_L(true);
        thermometer_->update_Message_Threshold_L(10);
    }
    if (v > 30) {
        thermometer_->display_Threshold_L(true);
        thermometer_->update_Message_Threshold_L(20);
    }
    if (v > 70) {
        thermometer_->display_Threshold_H(true);
        thermometer_->update_Message_Threshold_H(90);
    }
    if (v > 80) {
        thermometer_->display_Threshold_H(true);
        thermometer_->update_Message_Threshold_H(100);
    }
    if (v > 90) {
        thermometer_->display_Threshold_H(true);
    }
}

}  // namespace tarvic
