// The demonstration windows set their gauges' flags by the slider as a user would see them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSlider>

#include "console_capture.h"
#include "dashboard/alert_box.h"
#include "dashboard/demo/demo_scale_graph.h"
#include "dashboard/demo/demo_scale_meter.h"
#include "dashboard/demo/demo_scale_thermometer.h"
#include "dashboard/page_look.h"
#include "dashboard/scale_graph.h"
#include "dashboard/scale_meter.h"
#include "dashboard/scale_thermometer.h"

namespace tarvic {
namespace {

// The steps run in rising order and each is checked after the slider moves, so they trace the
// flags as the slider climbs: the low flag shows from 2, and from 3 the high flag shows too while
// the low limit moves from -4 to -2.
TEST(GaugeDemo, AmmeterSliderRaisesTheFlagsStepByStep) {
    Test_Scale_Meter window(false);
    Scale_Meter* meter = window.meter();
    struct step {
        int slider;
        bool low_shown;
        double low;
        bool high_shown;
    };
    const std::vector<step> steps = {
        {-4, false, -4, false}, {0, false, -4, false}, {1, false, -4, false},
        {2, true, -4, false},   {3, true, -2, true},   {4, true, -2, true},
    };
    for (const step& s : steps) {
        window.slider()->setValue(s.slider);
        EXPECT_EQ(meter->value(), s.slider);
        // The window is never shown, so isVisible would be false for every flag; !isHidden reads
        // whether the flag itself was shown or hidden.
        EXPECT_EQ(!meter->threshold_low_flag()->isHidden(), s.low_shown) << s.slider;
        EXPECT_EQ(meter->threshold_low_value(), s.low) << s.slider;
        EXPECT_EQ(!meter->threshold_high_flag()->isHidden(), s.high_shown) << s.slider;
    }
    // After the last step the high limit is 3, and the HI box's entry shows it with one decimal.
    EXPECT_EQ(meter->threshold_high_value(), 3.0);
    EXPECT_EQ(meter->alerts_HI->label_limit_text->text(), "3.0");
}

// Traced: at 22 the notification sits at 17.5 and the high limit at 25; at 30 they are 20 and 35,
// with the high flag shown.
TEST(GaugeDemo, VoltmeterSetsItsNotificationAbove20) {
    Test_Scale_Meter window(true);
    Scale_Meter* meter = window.meter();
    window.slider()->setValue(22);
    EXPECT_FALSE(meter->notification_flag()->isHidden());
    EXPECT_EQ(meter->notification_value(), 17.5);
    EXPECT_EQ(meter->threshold_high_value(), 25.0);
    window.slider()->setValue(30);
    EXPECT_EQ(meter->notification_value(), 20.0);
    EXPECT_EQ(meter->threshold_high_value(), 35.0);
    EXPECT_FALSE(meter->threshold_high_flag()->isHidden());
    // Back at 3 all three flags are hidden again, so no flag stays shown once the slider falls.
    window.slider()->setValue(3);
    EXPECT_TRUE(meter->notification_flag()->isHidden());
    EXPECT_TRUE(meter->threshold_low_flag()->isHidden());
    EXPECT_TRUE(meter->threshold_high_flag()->isHidden());
}

// No chip stands behind these boxes: they keep the window's font for the title and the small
// font for every control, and CLR is an enabled dark grey button.
TEST(GaugeDemo, AlertBoxesKeepTheWindowsFontAndShowTheirLimitsWhole) {
    for (const bool voltmeter : {false, true}) {
        Test_Scale_Meter window(voltmeter);
        // With the slider at its maximum both limits hold a value, so both entries have text to
        // measure.
        window.slider()->setValue(window.slider()->maximum());  // both limits set
        for (alert_box* box :
             {window.meter()->alerts_LO.data(), window.meter()->alerts_HI.data()}) {
            const std::string where =
                box->objectName().toStdString() + (voltmeter ? " voltmeter" : " ammeter");
            const QLabel& title = *box->label_title;
            EXPECT_EQ(title.font(), window.font()) << where;
            // The title must fit its label's width in its own font.
            EXPECT_LE(QFontMetrics(title.font()).horizontalAdvance(title.text()), title.width())
                << where;
            EXPECT_TRUE(box->label_push_button->isEnabled()) << where;
            EXPECT_EQ(box->label_push_button->styleSheet(),
                      "QWidget { background-color: darkgray; }");
            // Every control of the box is expected in 7-point Copperplate Gothic, not bold.
            for (const QWidget* control : std::initializer_list<const QWidget*>{
                     box->label_check_box, box->label_push_button, box->label_limit_title,
                     box->label_limit_text}) {
                EXPECT_EQ(control->font().family(), "Copperplate Gothic") << where;
                EXPECT_EQ(control->font().pointSize(), 7) << where;
                EXPECT_FALSE(control->font().bold()) << where;
            }
            const QLineEdit& entry = *box->label_limit_text;
            EXPECT_FALSE(entry.text().isEmpty()) << where;
            // The limit's text must fit within the room text_room gives for the entry, so it is
            // shown whole.
            EXPECT_LE(QFontMetrics(entry.font()).horizontalAdvance(entry.text()), text_room(entry))
                << where;
        }
    }
}

TEST(GaugeDemo, GraphStepsAnnounceEachCurveOnTheConsole) {
    Test_Scale_Graph window;
    testing::console_capture console;
    window.run_JEITA_steps();
    // The three headings are expected in this order, each followed by an empty line.
    EXPECT_NE(console.all().find(
                  "\nJEITA charge current:\n\nJEITA charge voltage:\n\nJEITA temperature:\n"),
              std::string::npos)
        << console.all();

    const Scale_Graph& graph = *window.graph();
    ASSERT_EQ(graph.right_curves().size(), 1);  // the current staircase replaced the window's
    const QLineSeries& current = *graph.right_curves()[0];
    // The current staircase runs flat at 1.6 from 0 to 60, drawn in blue at width 5.
    EXPECT_EQ(current.points().front(), QPointF(0, 1.6));
    EXPECT_EQ(current.points().back(), QPointF(60, 1.6));
    EXPECT_EQ(current.pen().color(), QColor("#0000FF"));
    EXPECT_EQ(current.pen().widthF(), 5);

    ASSERT_EQ(graph.left_curves().size(), 2);  // the voltage staircase, then the marker
    const QLineSeries& voltage = *graph.left_curves()[0];
    // The voltage staircase starts at 4.2 at 0 and ends at 4.05 at 60, in red at width 3.
    EXPECT_EQ(voltage.points().front(), QPointF(0, 4.2));
    EXPECT_EQ(voltage.points().back(), QPointF(60, 4.05));
    EXPECT_EQ(voltage.pen().color(), QColor("#FF0000"));
    EXPECT_EQ(voltage.pen().widthF(), 3);
    const QLineSeries& marker = *graph.left_curves()[1];
    // The marker is a green vertical line at 20 from 0 to 16.
    EXPECT_EQ(marker.points(), QList<QPointF>({{20, 0}, {20, 16}}));
    EXPECT_EQ(marker.pen().color(), QColor("#00FF00"));
}

TEST(GaugeDemo, ThermometerSliderAbove80PutsTheHighLimitAt100) {
    Test_Scale_Thermometer window;
    Scale_Thermometer* t = window.thermometer();
    // At 85 the high limit is expected at 100 with its flag shown, while the low limit stays at
    // 20.
    window.slider()->setValue(85);
    EXPECT_EQ(t->value(), 85);
    EXPECT_EQ(t->threshold_high(), 100);
    EXPECT_EQ(t->threshold_low(), 20);
    EXPECT_FALSE(t->threshold_high_flag()->isHidden());
    // At 0 both flags are hidden.
    window.slider()->setValue(0);
    EXPECT_TRUE(t->threshold_low_flag()->isHidden());
    EXPECT_TRUE(t->threshold_high_flag()->isHidden());
}

}  // namespace
}  // namespace tarvic
