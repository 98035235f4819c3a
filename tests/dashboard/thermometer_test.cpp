/*
 * Tests a Scale_Thermometer built with a -80 to 160 range by driving its setters and checking what
 * it shows. Most checks render the widget with the picture helper and read back the column top,
 * the bulb colour or pixel counts in a rectangle. Others check the geometry and visibility of the
 * two threshold flags and their number labels, rounding of limits into the flag and an attached
 * alert_box entry, tooltips, repaint counts and the errors raised for bad construction. Each test
 * builds its own thermometer, so no widget state carries from one test to the next.
 */
#include "dashboard/scale_thermometer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <memory>

#include "dashboard/alert_box.h"
#include "shell/custom_widgets.h"
#include "thermometer_picture.h"

namespace tarvic {
namespace {

// Builds the thermometer every test uses: 240 degrees spread over seven scale points, which puts a
// point every 40 degrees. Both flag images are set here because set_Threshold_High_Flag throws on
// an empty name, as the last test shows.
std::unique_ptr<Scale_Thermometer> dashboard_thermometer() {
    thermometer_options o;
    o.name = "thermistor_voltage";
    o.min = -80;
    o.max = 160;
    o.numPoints = 7;
    o.fnt_sz = 15;
    auto t = std::make_unique<Scale_Thermometer>(o);
    t->set_Threshold_Low_Flag(gl_image_needle_threshold_L);
    t->set_Threshold_High_Flag(gl_image_needle_threshold_H);
    return t;
}

using testing::column_top;
using testing::hue;
using testing::hue_at;
using testing::picture;
using testing::pixels_of;

// The column top moves linearly from 29 at 160 to 245 at -80, so 40, the middle of the range,
// lands on (29 + 245) / 2 = 137. Values outside the range stop at the nearer end.
TEST(ScaleThermometer, FillsTheColumnBetweenItsEdgeHeights) {
    auto t = dashboard_thermometer();
    // Drawing units times 0.6: a column top at y 29 above the maximum, 245 below the minimum.
    const std::vector<std::pair<int, double>> cases = {
        {200, 29 * 0.6}, {160, 29 * 0.6}, {-80, 245 * 0.6}, {-120, 245 * 0.6}, {40, 137 * 0.6}};
    // 200 and -120 expect the same tops as 160 and -80, which shows the column is clamped rather
    // than drawn off the tube.
    for (const auto& [value, top] : cases) {
        t->set_value(value);
        EXPECT_NEAR(column_top(picture(*t)), top, 2.0) << value;  // antialiased edge, ticks
    }
}

// Without a temperature (a thermistor that reads open) the tube is empty, flags on or not, and
// the column comes back with the next temperature.
TEST(ScaleThermometer, WithoutATemperatureTheTubeIsEmpty) {
    // A top of -1 from column_top means no column was found in the picture.
    auto t = dashboard_thermometer();
    t->display_Threshold_L(true);
    t->update_Message_Threshold_L(50);  // a column below it would be blue
    t->set_value(20);
    ASSERT_NE(column_top(picture(*t)), -1);
    t->set_value(std::nullopt);
    EXPECT_EQ(column_top(picture(*t)), -1);
    EXPECT_EQ(t->value(), std::nullopt);
    t->set_value(40);
    // 40 is below the low limit of 50 and the low flag is on, so the bulb row at 267 drawing units
    // is blue.
    EXPECT_EQ(hue_at(picture(*t), static_cast<int>(267 * 0.6)), hue::blue);
    t->set_value(60);
    // Linear scale: 29 + (160 - 60) / 240 * 216 = 119, so the column returns at the height a fresh
    // value would have.
    EXPECT_NEAR(column_top(picture(*t)), 119 * 0.6, 2.0);
}

// The high test is value >= limit (100 is red, 99 green) and the low test is value < limit (0 is
// green, -1 blue). A flag that is off takes no part: -1 with LO off and 120 with HI off both stay
// green.
TEST(ScaleThermometer, ColoursTheColumnByTheLimitsOfTheFlagsThatAreOn) {
    auto t = dashboard_thermometer();
    const int bulb_y = static_cast<int>(267 * 0.6);
    struct colour_case {
        bool low_on, high_on;
        int value;
        hue expected;
    };
    t->update_Message_Threshold_L(0);
    t->update_Message_Threshold_H(100);
    const std::vector<colour_case> cases = {
        {true, true, 100, hue::red},    {true, true, 99, hue::green},
        {true, true, 0, hue::green},    {true, true, -1, hue::blue},
        {false, true, -1, hue::green},  {true, false, 120, hue::green},
        {false, false, -50, hue::green},
    };
    for (const colour_case& c : cases) {
        t->display_Threshold_L(c.low_on);
        t->display_Threshold_H(c.high_on);
        t->set_value(c.value);
        EXPECT_EQ(hue_at(picture(*t), bulb_y), c.expected) << c.value;
    }
    // Both tests hold: red wins.
    t->display_Threshold_L(true);
    t->display_Threshold_H(true);
    t->update_Message_Threshold_L(50);
    t->update_Message_Threshold_H(10);
    t->set_value(20);
    EXPECT_EQ(hue_at(picture(*t), bulb_y), hue::red);
}

// A flag is 32 by 40 pixels and its top runs linearly from 117 at -80 to -12 at 160, a span of
// 129. At 40 that gives 117 - 64.5, shown as 53. The flag starts hidden, is hidden for limits
// outside the scale (161, -81), and is hidden whenever its display is off.
TEST(ScaleThermometer, StandsEachFlagBesideItsLimit) {
    auto t = dashboard_thermometer();
    QWidget* high = t->threshold_high_flag();
    EXPECT_TRUE(high->isHidden());
    t->display_Threshold_H(true);
    const std::vector<std::pair<double, int>> cases = {{-80, 117}, {160, -12}, {40, 53}};
    for (const auto& [limit, top] : cases) {
        t->update_Message_Threshold_H(limit);
        EXPECT_FALSE(high->isHidden());
        EXPECT_EQ(high->geometry(), QRect(0, top, 32, 40)) << limit;
    }
    t->update_Message_Threshold_H(161);
    EXPECT_TRUE(high->isHidden());
    t->update_Message_Threshold_H(-81);
    EXPECT_TRUE(high->isHidden());
    t->display_Threshold_H(false);
    t->update_Message_Threshold_H(40);
    EXPECT_TRUE(high->isHidden());
}

// Where a flag's arrow stands, within the thermometer.
QRect arrow_of(const QWidget& flag) {
    // Maps the flag's image label into the thermometer's coordinates by shifting it by the flag's
    // position.
    const QLabel* image = flag.findChild<QLabel*>();
    return image->geometry().translated(flag.pos());
}

// Each number is drawn in its arrow's colour, red HI and blue LO, and stands clear of both
// arrows and of the other number: above its own arrow, or, where the flags come close, the lower
// flag's number below its arrow.
TEST(ScaleThermometer, FlagNumbersTakeTheirArrowsColourAndStandClearOfTheOtherFlag) {
    // When the limits come close, the lower flag's number moves below its arrow. {0, 20} has HI
    // under LO, so the HI number is the one that moves down. Equal limits such as {25, 25} and
    // {-80, -80} push the LO number down.
    struct case_t {
        int high;
        int low;
        bool low_below;  // the LO number stands below its arrow
        bool high_below;
    };
    const std::vector<case_t> cases = {
        {10, -40, true, false},  {20, 0, true, false},     {60, 0, true, false},
        {80, 0, false, false},   {0, 20, false, true},     {25, 25, true, false},
        {-80, -80, true, false}, {160, -80, false, false}, {100, 20, false, false},
        {45, 44, true, false},
    };
    for (const case_t& c : cases) {
        auto t = dashboard_thermometer();
        t->display_Threshold_H(true);
        t->display_Threshold_L(true);
        t->update_Message_Threshold_H(c.high);
        t->update_Message_Threshold_L(c.low);
        const QLabel& high = *t->threshold_high_number();
        const QLabel& low = *t->threshold_low_number();
        ASSERT_EQ(high.text(), QString::number(c.high));
        ASSERT_EQ(low.text(), QString::number(c.low));
        const QRect high_arrow = arrow_of(*t->threshold_high_flag());
        const QRect low_arrow = arrow_of(*t->threshold_low_flag());
        const std::string name = std::to_string(c.high) + " " + std::to_string(c.low);
        // No number may overlap the other number or either arrow, whatever the spacing.
        EXPECT_FALSE(high.geometry().intersects(low.geometry())) << name;
        for (const QRect& number : {high.geometry(), low.geometry()}) {
            EXPECT_FALSE(number.intersects(high_arrow)) << name;
            EXPECT_FALSE(number.intersects(low_arrow)) << name;
        }
        EXPECT_EQ(low.y() > low_arrow.y(), c.low_below) << name;
        EXPECT_EQ(high.y() > high_arrow.y(), c.high_below) << name;
        // The LO number must stay inside the widget even when it is pushed below an arrow at -80.
        EXPECT_LE(low.geometry().bottom(), t->height()) << name;

        const QImage image = picture(*t);
        // More than five pixels of the number's own hue and none of the other hue, so a number is
        // never drawn in the wrong colour.
        EXPECT_GT(pixels_of(image, high.geometry(), hue::red), 5) << name;
        EXPECT_EQ(pixels_of(image, high.geometry(), hue::blue), 0) << name;
        EXPECT_GT(pixels_of(image, low.geometry(), hue::blue), 5) << name;
        EXPECT_EQ(pixels_of(image, low.geometry(), hue::red), 0) << name;
    }
}

// With one flag on, its number stays above its arrow wherever the other one's threshold lies.
TEST(ScaleThermometer, ALoneFlagKeepsItsNumberAboveItsArrow) {
    // -40 and 10 are close enough to move the LO number down when both flags show (the {10, -40}
    // case above). Here the HI limit is set but never shown, so it does not count.
    auto t = dashboard_thermometer();
    t->display_Threshold_L(true);
    t->update_Message_Threshold_H(10);  // the high flag is off
    t->update_Message_Threshold_L(-40);
    EXPECT_LT(t->threshold_low_number()->y(), arrow_of(*t->threshold_low_flag()).y());
    EXPECT_TRUE(t->threshold_high_number()->isHidden());
    t->display_Threshold_H(true);
    // Switching HI on moves the LO number below its arrow, and switching it off moves it back,
    // without either limit changing.
    EXPECT_GT(t->threshold_low_number()->y(), arrow_of(*t->threshold_low_flag()).y());
    t->display_Threshold_H(false);
    EXPECT_LT(t->threshold_low_number()->y(), arrow_of(*t->threshold_low_flag()).y());
}

TEST(ScaleThermometer, KeepsLimitsToTheNearestWholeDegreeInFlagAndLimitEntry) {
    auto t = dashboard_thermometer();
    alert_box low_box;
    // The line edit is parented to the box so it is destroyed with it; the thermometer only
    // receives a pointer through alerts_LO.
    low_box.label_limit_text = new QLineEdit(&low_box);
    t->alerts_LO = &low_box;
    t->display_Threshold_L(true);
    // Rounding is to the nearest integer with halves away from zero (-20.5 gives -21), 99.995
    // gives 100, and -0.4 is shown as 0 rather than -0.
    const std::vector<std::pair<double, QString>> cases = {
        {45.9, "46"}, {-20.5, "-21"}, {-0.4, "0"}, {7, "7"}, {99.995, "100"}};
    for (const auto& [limit, text] : cases) {
        t->update_Message_Threshold_L(limit);
        EXPECT_EQ(low_box.label_limit_text->text(), text);
        EXPECT_EQ(t->threshold_low_number()->text(), text);
    }

    // Focus needs a shown, active window, and focus arrives through the event loop, so the test
    // waits for it before going on.
    low_box.show();
    QApplication::setActiveWindow(&low_box);
    low_box.label_limit_text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return low_box.label_limit_text->hasFocus(); }));
    low_box.label_limit_text->setText("1");
    // While the user has the entry focused their text "1" is kept, but the thermometer's own limit
    // still moves to 30.
    t->update_Message_Threshold_L(30);
    EXPECT_EQ(low_box.label_limit_text->text(), "1");
    EXPECT_EQ(t->threshold_low(), 30);
}

TEST(ScaleThermometer, BuildsFlagTooltipsAndItsOwn) {
    auto t = dashboard_thermometer();
    // Keys are matched on the thermometer name with "en_..._lo_alert" and "..._lo_alert_limit".
    // Both go to the LO flag and the LO number as limit, then "<hr>", then enable. A key equal to
    // the bare name sets the widget's own tooltip, and the HI flag is left untouched.
    t->update_ToolTip_internal("en_thermistor_voltage_lo_alert", "enable");
    t->update_ToolTip_internal("thermistor_voltage_lo_alert_limit", "limit");
    EXPECT_EQ(t->threshold_low_flag()->toolTip(), "limit<hr>enable");
    EXPECT_EQ(t->threshold_low_number()->toolTip(), "limit<hr>enable");
    t->update_ToolTip_internal("thermistor_voltage", "own");
    EXPECT_EQ(t->toolTip(), "own");
    EXPECT_TRUE(t->threshold_high_flag()->toolTip().isEmpty());
}

// Counts the paints of one widget.
class paint_counter : public QObject {
  public:
    int paints = 0;
    // Counts Paint events only. Returning false lets every event, paints included, still reach the
    // widget.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

TEST(ScaleThermometer, RepaintsOnlyWhenWhatItShowsChanges) {
    auto t = dashboard_thermometer();
    paint_counter counter;
    t->installEventFilter(&counter);
    // The first paint arrives asynchronously after the window is exposed, so the test waits for it
    // before zeroing the count.
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));

    counter.paints = 0;
    // Idle event processing must not cause paints, so nothing repaints on a timer.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0);

    t->set_value(25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    counter.paints = 0;
    // Setting the value it already shows must not schedule a repaint.
    t->set_value(25);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    // Showing a flag changes the picture, so it must cause a repaint.
    t->display_Threshold_H(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
}

TEST(ScaleThermometer, RefusesWhatItCannotBuild) {
    // Default options carry no name, and the constructor throws invalid_argument with the exact
    // text checked below.
    thermometer_options unnamed;
    try {
        Scale_Thermometer t(unnamed);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Name for Scale_Thermometer should be declared...!");
    }
    auto t = dashboard_thermometer();
    try {
        t->set_Threshold_High_Flag("");
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Image File name is required to construct meter flag...!");
    }
}

}  // namespace
}  // namespace tarvic
