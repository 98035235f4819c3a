/*
 * Tests Scale_Meter by building it on a recorder scene that logs every function the meter calls
 * into it, rather than drawing anything. calls_of reads that log and calls_named filters it, so
 * each test checks what the meter asked of its scene: the order of setup calls, where numbers and
 * marks stand, and when the needle moves. The flag tests read the meter's QLabel flags directly,
 * covering whether each is shown, where it stands, its image and its tooltip. They also check how
 * thresholds reach an alert_box's entry and which options or calls make the meter throw.
 */
#include "dashboard/scale_meter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QJSValue>
#include <QLabel>
#include <QLineEdit>
#include <QQuickItem>
#include <QTest>
#include <memory>

#include "dashboard/alert_box.h"
#include "shell/custom_widgets.h"

namespace tarvic {
namespace {

// Resource scene that keeps a "calls" property instead of a drawn meter; calls_of reads it back
// after construction.
const QString recorder = ":/test/recorder_scene.qml";

// Input-voltage scale: 0 to 35 V over 8 numbers; spread 0.25 turns into the ±45° the needle is
// configured with (0.25 × 180). The scene parameter lets a test pass a scene path that does not
// load.
meter_options vin_options(const QString& scene = recorder) {
    meter_options o;
    o.name = "vin";
    o.min = 0;
    o.max = 35;
    o.numPoints = 8;
    o.radius = 140;
    o.spread = 0.25;
    o.angledNumbers = true;
    o.fnt_sz = 10;
    o.label = "Input Voltage";
    o.unit = "V";
    o.width = 320;
    o.height = 400;
    o.qmlfile = scene;
    return o;
}

// Starts from vin_options and narrows it to a dial: radius 75 and spread 0.75, so numbers span
// ±135°. The name "iin" gets the input-current label; any other name gets the battery one.
meter_options dial_options(const QString& name, double min, double max, int numPoints) {
    meter_options o = vin_options();
    o.name = name;
    o.min = min;
    o.max = max;
    o.numPoints = numPoints;
    o.radius = 75;
    o.spread = 0.75;
    o.label = name == "iin" ? " Input\nCurrent" : "Battery\nCurrent";
    o.unit = "A";
    o.height = 220;
    return o;
}

// The meter's calls into its scene, each as [function, arguments...].
QList<QVariantList> calls_of(Scale_Meter& meter) {
    // A JS array in the scene can arrive wrapped as QJSValue; unwrapping it first lets toList see
    // the entries.
    QVariant calls = meter.rootObject()->property("calls");
    if (calls.canConvert<QJSValue>()) {
        calls = calls.value<QJSValue>().toVariant();
    }
    QList<QVariantList> result;
    for (const QVariant& call : calls.toList()) {
        result.append(call.toList());
    }
    return result;
}

// Keeps only calls of that name and drops the name itself, so element 0 of each result is the
// call's first argument.
QList<QVariantList> calls_named(Scale_Meter& meter, const QString& name) {
    QList<QVariantList> result;
    for (const QVariantList& call : calls_of(meter)) {
        if (call[0].toString() == name) {
            result.append(call.mid(1));
        }
    }
    return result;
}

// The three flag images are set here because the flag tests read flags that only exist once these
// calls have run.
std::unique_ptr<Scale_Meter> flagged_meter(const meter_options& o) {
    auto meter = std::make_unique<Scale_Meter>(o);
    meter->set_Notification_Flag(gl_image_needle_notification);
    meter->set_Threshold_Low_Flag(gl_image_needle_threshold_low);
    meter->set_Threshold_High_Flag(gl_image_needle_threshold_high);
    return meter;
}

TEST(ScaleMeter, CallsTheSceneInTheContractsOrder) {
    Scale_Meter meter(vin_options());
    QStringList names;
    for (const QVariantList& call : calls_of(meter)) {
        names << call[0].toString();
    }
    // Six setup calls, then four per number (8 numbers) and two per mark; there are 7 marks, one
    // fewer than the numbers, since marks fall between them.
    QStringList expected{"setLabel", "setUnit", "getQMLwidth", "getQMLheight",
                         "configNeedleAngle", "construct_TextBoxes"};
    for (int i = 0; i < 8; ++i) {
        expected << "setText" << "setTextPosition" << "setFontScale" << "setTextAngle";
    }
    for (int j = 0; j < 7; ++j) {
        expected << "setMarkPosition" << "setMarkAngle";
    }
    EXPECT_EQ(names, expected);
    // Half angle, min and max: 0.25 × 180 = 45.
    EXPECT_EQ(calls_named(meter, "configNeedleAngle")[0], (QVariantList{45.0, 0.0, 35.0}));
    EXPECT_EQ(calls_named(meter, "construct_TextBoxes")[0], (QVariantList{8}));
    // The fourth number's font call carries its index 3 and the option's fnt_sz of 10.
    EXPECT_EQ(calls_named(meter, "setFontScale")[3], (QVariantList{3, 10.0}));
}

TEST(ScaleMeter, LeavesOutAnEmptyLabelAndUnit) {
    meter_options o = vin_options();
    o.label.clear();
    o.unit.clear();
    Scale_Meter meter(o);
    EXPECT_TRUE(calls_named(meter, "setLabel").isEmpty());
    EXPECT_TRUE(calls_named(meter, "setUnit").isEmpty());
}

// Expected values for one meter; only the first and last number and mark are checked, their angles
// by mirror symmetry.
struct scale_case {
    meter_options options;
    QList<double> numbers;
    // First and last number: position and angle; first and last mark likewise.
    double first_x, first_y, last_x, last_y, first_angle;
    double mark_first_x, mark_first_y, mark_last_x, mark_last_y, mark_first_angle;
};

TEST(ScaleMeter, PlacesNumbersAndMarksOfTheDashboardsMeters) {
    // Numbers step by (max − min)/(numPoints − 1): 35/7 = 5, 3.5/7 = 0.5 and 8/8 = 1. Marks sit
    // halfway between numbers, so vin's first mark is at −45 + (90/7)/2 ≈ −38.571 and ibat's at
    // −135 + (270/8)/2 = −118.125. The first and last vin x values add to 316, mirrored about x =
    // 158 at equal y.
    const std::vector<scale_case> cases = {
        {vin_options(),
         {0.0, 5.0, 10.0, 15.0, 20.0, 25.0, 30.0, 35.0},
         59.00505063388336, 97.00505063388334, 256.99494936611666, 97.00505063388334, -45.0,
         76.94632575836465, 94.36190727915613, 239.05367424163535, 94.36190727915613,
         -38.57142857142857},
        {dial_options("iin", 0.0, 3.5, 8),
         {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5},
         104.96699141100893, 159.03300858899107, 211.03300858899107, 159.03300858899107, -135.0,
         99.43702358634275, 134.20244304264128, 216.56297641365725, 134.20244304264125,
         -115.71428571428572},
        {dial_options("ibat", -4, 4, 9),
         {-4.0, -3.0, -2.0, -1.0, 0.0, 1.0, 2.0, 3.0, 4.0},
         104.96699141100893, 159.03300858899107, 211.03300858899107, 159.03300858899107, -135.0,
         100.67511781735692, 136.64078789368986, 215.32488218264308, 136.64078789368986,
         -118.125},
    };
    for (const scale_case& c : cases) {
        SCOPED_TRACE(c.options.name.toStdString());
        Scale_Meter meter(c.options);
        QList<double> numbers;
        for (const QVariantList& call : calls_named(meter, "setText")) {
            numbers.append(call[1].toDouble());
        }
        EXPECT_EQ(numbers, c.numbers);

        const auto positions = calls_named(meter, "setTextPosition");
        const auto angles = calls_named(meter, "setTextAngle");
        ASSERT_EQ(positions.size(), c.numbers.size());
        EXPECT_DOUBLE_EQ(positions.first()[1].toDouble(), c.first_x);
        EXPECT_DOUBLE_EQ(positions.first()[2].toDouble(), c.first_y);
        EXPECT_DOUBLE_EQ(positions.last()[1].toDouble(), c.last_x);
        EXPECT_DOUBLE_EQ(positions.last()[2].toDouble(), c.last_y);
        EXPECT_DOUBLE_EQ(angles.first()[1].toDouble(), c.first_angle);
        // The last number's angle is the first one negated, since the scale is symmetric about
        // upright.
        EXPECT_DOUBLE_EQ(angles.last()[1].toDouble(), -c.first_angle);

        const auto marks = calls_named(meter, "setMarkPosition");
        const auto mark_angles = calls_named(meter, "setMarkAngle");
        // One mark fewer than numbers, matching the call counts in the order test.
        ASSERT_EQ(marks.size(), c.numbers.size() - 1);
        EXPECT_DOUBLE_EQ(marks.first()[1].toDouble(), c.mark_first_x);
        EXPECT_DOUBLE_EQ(marks.first()[2].toDouble(), c.mark_first_y);
        EXPECT_DOUBLE_EQ(marks.last()[1].toDouble(), c.mark_last_x);
        EXPECT_DOUBLE_EQ(marks.last()[2].toDouble(), c.mark_last_y);
        EXPECT_DOUBLE_EQ(mark_angles.first()[1].toDouble(), c.mark_first_angle);
        EXPECT_DOUBLE_EQ(mark_angles.last()[1].toDouble(), -c.mark_first_angle);
    }
}

// The scale, given height 400, comes out 200 tall, while the dial keeps its 220; both keep width
// 320.
TEST(ScaleMeter, TakesTheSizeOfItsKind) {
    Scale_Meter scale(vin_options());
    EXPECT_EQ(scale.size(), QSize(320, 200));
    Scale_Meter dial(dial_options("iin", 0.0, 3.5, 8));
    EXPECT_EQ(dial.size(), QSize(320, 220));
}

TEST(ScaleMeter, MovesTheNeedleThroughTheScene) {
    Scale_Meter meter(vin_options());
    // Before any set_value the needle reads 0, and nothing has been sent to the scene yet.
    EXPECT_EQ(meter.value(), 0.0);
    meter.set_value(12.5);
    EXPECT_EQ(meter.value(), 12.5);
    EXPECT_EQ(calls_named(meter, "updateMessage"), (QList<QVariantList>{{12.5}}));
}

TEST(ScaleMeter, SparesTheSceneMovesTooSmallToSee) {
    // A 90° arc at radius 140 is 140 × π/2 ≈ 220 px for 35 V.
    Scale_Meter meter(vin_options());  // radius 140 on a quarter turn of 35 V: 1 px is ~0.16 V
    meter.set_value(12.5);
    meter.set_value(12.55);  // under a pixel: kept, not drawn
    EXPECT_EQ(meter.value(), 12.55);
    meter.set_value(12.7);  // a visible move from where the needle stands
    // 12.7 is measured against 12.5, the last value drawn, not against 12.55, so 0.2 V clears a
    // pixel.
    EXPECT_EQ(calls_named(meter, "updateMessage"), (QList<QVariantList>{{12.5}, {12.7}}));
}

TEST(ScaleMeter, ShowsAFlagOnlyWhenOnAndWithinTheScale) {
    auto meter = flagged_meter(vin_options());
    QLabel* high = meter->threshold_high_flag();
    EXPECT_TRUE(high->isHidden());  // off at first
    meter->update_Message_Threshold_H(20);
    EXPECT_TRUE(high->isHidden());

    meter->display_Threshold_H(true);
    const std::vector<std::pair<double, bool>> cases = {
        {0.0, true}, {35.0, true}, {-0.01, false}, {35.01, false}, {17.5, true}, {35.004, true}};
    for (const auto& [value, shown] : cases) {
        meter->update_Message_Threshold_H(value);
        EXPECT_EQ(!high->isHidden(), shown) << value;
    }
    // Turning the flag off hides it whatever its value.
    meter->display_Threshold_H(false);
    EXPECT_TRUE(high->isHidden());
}

TEST(ScaleMeter, PlacesAFlagOutsideTheScaleAtTheNearerEnd) {
    auto meter = flagged_meter(vin_options());
    meter->display_Threshold_H(true);
    meter->update_Message_Threshold_H(35);
    const QPoint at_max = meter->threshold_high_flag()->pos();
    EXPECT_EQ(at_max, QPoint(246, 59));  // (158 + 160 sin 45 - 25, 198 - 160 cos 45 - 25)
    // Past the maximum the flag hides but stays where 35 put it.
    meter->update_Message_Threshold_H(50);
    EXPECT_TRUE(meter->threshold_high_flag()->isHidden());
    EXPECT_EQ(meter->threshold_high_flag()->pos(), at_max);

    meter->display_Threshold_L(true);
    // −3 falls below the minimum, so the flag stands at the min end, mirrored: 158 − 160 sin 45 −
    // 25 ≈ 19.9, truncated to 19, on the same row 59.
    meter->update_Message_Threshold_L(-3);
    EXPECT_EQ(meter->threshold_low_flag()->pos(), QPoint(19, 59));
}

// A needle that shows a multiple of what the limits hold (a battery against limits per cell) has
// its threshold flags stand at that multiple; the limit entry keeps the limit itself.
TEST(ScaleMeter, StandsTheThresholdFlagsAtTheLimitTimesItsFactor) {
    auto meter = flagged_meter(vin_options());
    auto reference = flagged_meter(vin_options());
    alert_box high_box;
    high_box.label_limit_text = new QLineEdit(&high_box);
    meter->alerts_HI = &high_box;
    meter->display_Threshold_H(true);
    reference->display_Threshold_H(true);
    meter->update_Message_Threshold_H(4.2);
    // The limit was set before the factor, so set_threshold_factor itself moves the flag from the
    // stored limit.
    meter->set_threshold_factor(4);
    reference->update_Message_Threshold_H(16.8);
    EXPECT_EQ(meter->threshold_high_flag()->pos(), reference->threshold_high_flag()->pos());
    // On the scale the flag stands at limit × factor, while threshold_high_value and the entry
    // keep the bare limit.
    EXPECT_EQ(meter->threshold_high_on_scale(), 4.2 * 4);
    EXPECT_EQ(meter->threshold_high_value(), 4.2);
    EXPECT_EQ(high_box.label_limit_text->text(), "4.2");
    EXPECT_FALSE(meter->threshold_high_flag()->isHidden());

    meter->set_threshold_factor(10);  // 42 V lies beyond the scale
    EXPECT_TRUE(meter->threshold_high_flag()->isHidden());
    // Back at factor 1 the flag returns to the bare limit and shows again.
    meter->set_threshold_factor(1);
    reference->update_Message_Threshold_H(4.2);
    EXPECT_EQ(meter->threshold_high_flag()->pos(), reference->threshold_high_flag()->pos());
    EXPECT_FALSE(meter->threshold_high_flag()->isHidden());
}

TEST(ScaleMeter, PlacesEachFlagOnItsOwnRadius) {
    auto scale = flagged_meter(vin_options());
    scale->display_Notification(true);  // at its stored value, the minimum
    EXPECT_FALSE(scale->notification_flag()->isHidden());
    EXPECT_EQ(scale->notification_flag()->pos(), QPoint(11, 56));
    // The notification flag is 60 × 50, while the dial's threshold flag below is 50 × 50.
    EXPECT_EQ(scale->notification_flag()->size(), QSize(60, 50));

    auto dial = flagged_meter(dial_options("iin", 0.0, 3.5, 8));
    dial->display_Threshold_L(true);
    EXPECT_EQ(dial->threshold_low_flag()->pos(), QPoint(69, 144));
    EXPECT_EQ(dial->threshold_low_flag()->size(), QSize(50, 50));
}

TEST(ScaleMeter, DisplayNotificationFalseHidesTheFlag) {
    auto meter = flagged_meter(vin_options());
    meter->display_Notification(true);
    meter->update_Message_Notification(4.567);
    // The notification value is rounded to two decimals, and hiding the flag leaves it as it was.
    EXPECT_EQ(meter->notification_value(), 4.57);
    EXPECT_FALSE(meter->notification_flag()->isHidden());
    meter->display_Notification(false);
    EXPECT_TRUE(meter->notification_flag()->isHidden());
    EXPECT_EQ(meter->notification_value(), 4.57);
}

TEST(ScaleMeter, TurnsEachFlagFromTheSourceImage) {
    auto meter = flagged_meter(vin_options());
    meter->display_Threshold_L(true);
    meter->update_Message_Threshold_L(10);
    const QImage once = meter->threshold_low_flag()->pixmap().toImage();
    // Twenty alternating turns: if each turn rotated the previous rotated pixmap, the picture at
    // 10 would drift from the first. Equality shows each turn starts from the source image.
    for (int i = 0; i < 20; ++i) {
        meter->update_Message_Threshold_L(i % 2 == 0 ? 30 : 3);
    }
    meter->update_Message_Threshold_L(10);
    EXPECT_EQ(meter->threshold_low_flag()->pixmap().toImage(), once);
}

TEST(ScaleMeter, CopiesThresholdsIntoTheLimitEntryUnlessTheUserIsTyping) {
    auto meter = flagged_meter(vin_options());
    alert_box low_box;
    low_box.label_limit_text = new QLineEdit(&low_box);
    meter->alerts_LO = &low_box;

    const std::vector<std::pair<double, QString>> cases = {
        {35, "35.0"}, {4.25, "4.25"}, {4.256, "4.26"}, {-2, "-2.0"}, {0.1, "0.1"}};
    for (const auto& [threshold, text] : cases) {
        meter->update_Message_Threshold_L(threshold);  // the flag is off: the entry still follows
        EXPECT_EQ(low_box.label_limit_text->text(), text);
    }

    low_box.show();
    // Focus needs an active window and arrives through the event loop, hence the wait.
    QApplication::setActiveWindow(&low_box);
    low_box.label_limit_text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return low_box.label_limit_text->hasFocus(); }));
    low_box.label_limit_text->setText("4.");
    meter->display_Threshold_L(true);
    meter->update_Message_Threshold_L(12);
    // The typed text survives while the user is in the entry, yet the stored limit and the flag
    // still follow.
    EXPECT_EQ(low_box.label_limit_text->text(), "4.");
    EXPECT_EQ(meter->threshold_low_value(), 12.0);
    EXPECT_FALSE(meter->threshold_low_flag()->isHidden());

    meter->update_Message_Threshold_H(30);  // no HI box: the flag alone
    EXPECT_EQ(meter->threshold_high_value(), 30.0);
}

TEST(ScaleMeter, BuildsFlagTooltipsFromLimitAndEnableInEitherOrder) {
    auto meter = flagged_meter(vin_options());
    // A limit tooltip is followed by <hr> and the enable text goes after it, so either order of
    // arrival ends as "limit<hr>enable".
    meter->update_ToolTip_internal("vin_hi_alert_limit", "limit");
    EXPECT_EQ(meter->threshold_high_flag()->toolTip(), "limit<hr>");
    meter->update_ToolTip_internal("en_vin_hi_alert", "enable");
    EXPECT_EQ(meter->threshold_high_flag()->toolTip(), "limit<hr>enable");

    // The enable text arriving alone shows without the separator.
    meter->update_ToolTip_internal("en_vin_lo_alert", "enable");
    EXPECT_EQ(meter->threshold_low_flag()->toolTip(), "enable");
    meter->update_ToolTip_internal("vin_lo_alert_limit", "limit");
    EXPECT_EQ(meter->threshold_low_flag()->toolTip(), "limit<hr>enable");

    meter->update_ToolTip_internal("input_undervoltage_setting", "setting");
    EXPECT_EQ(meter->notification_flag()->toolTip(), "setting");
    meter->update_ToolTip_internal("vin", "own");
    EXPECT_EQ(meter->toolTip(), "own");
    // Names that are not this meter's own, or are not one of its flag keys, leave every tooltip
    // unchanged.
    meter->update_ToolTip_internal("vout", "other");
    meter->update_ToolTip_internal("vin_lo_alert", "other");
    EXPECT_EQ(meter->toolTip(), "own");
    EXPECT_EQ(meter->threshold_low_flag()->toolTip(), "limit<hr>enable");
}

TEST(ScaleMeter, RefusesWhatItCannotBuild) {
    // Compares only the start of e.what(), so the text may go on. A build that does not throw
    // records a failure, and only exceptions derived from std::exception are caught here.
    const auto fails_with = [](const std::function<void()>& build, const std::string& text) {
        try {
            build();
            ADD_FAILURE() << "no error, expected: " << text;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, text.size()), text);
        }
    };
    meter_options unnamed = vin_options();
    unnamed.name.clear();
    fails_with([&] { Scale_Meter m(unnamed); }, "Name for Scale_Meter should be declared...!");
    meter_options no_scene = vin_options();
    no_scene.qmlfile.clear();
    fails_with([&] { Scale_Meter m(no_scene); },
               "QML File name is required to build meter base...!");
    fails_with([&] { Scale_Meter m(vin_options(":/test/nowhere.qml")); },
               "Scale_Meter - cannot load the scene :/test/nowhere.qml");
    meter_options flat = vin_options();
    // A zero-width range, max equal to min, is refused.
    flat.max = flat.min;
    fails_with([&] { Scale_Meter m(flat); }, "Scale_Meter - max should be greater than min...!");

    Scale_Meter meter(vin_options());
    fails_with([&] { meter.set_Threshold_Low_Flag(""); },
               "Image File name is required to construct meter flag...!");
    // drawFlag refuses null and any label that is not one of the meter's flags; the message names
    // that label.
    fails_with([&] { meter.drawFlag(nullptr); }, "Define Flag object...!");
    QLabel stranger;
    stranger.setObjectName("stranger");
    fails_with([&] { meter.drawFlag(&stranger); }, "Unknown Object ! - QLabel(\"stranger\")");
}

}  // namespace
}  // namespace tarvic
