/*
 * Tests how Scale_Graph draws JEITA charts: a graph built from graph_options with fixed axis
 * ranges, staircases built from temperature breakpoints and one value per interval, and curves
 * kept in separate lists for the left and right axes. Redrawing one staircase replaces only the
 * curves its own call removes, and the two clear calls empty the right axis and then the rest. Bad
 * list lengths, a bad colour or a missing name throw std::invalid_argument with an exact message
 * before anything is cleared or drawn. Each test builds its own graph through jeita_graph, so no
 * curves carry over between tests.
 */
#include "dashboard/scale_graph.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <memory>

namespace tarvic {
namespace {

// x runs from -20 to 80, the left axis from 11 to 13 and the right from 0 to 4; a name is set
// because an unnamed graph_options makes the constructor throw, as the last test checks.
std::unique_ptr<Scale_Graph> jeita_graph() {
    graph_options o;
    o.name = "graph_jeita";
    o.x_range = {-20, 80};
    o.y_left_range = {11, 13};
    o.y_right_range = {0, 4};
    o.x_label = {"Temperature", QString(QChar(0x00B0)) + "C"};
    o.y_left_label = {"Voltage", "V"};
    o.y_right_label = {"Current", "A"};
    o.width = 1000;
    o.height = 550;
    return std::make_unique<Scale_Graph>(o);
}

QList<QPointF> points_of(QLineSeries* series) {
    return series->points();
}

// Six temperatures bound five intervals with one voltage each, which is the one-value-fewer rule
// that staircase enforces.
const QList<double> temperatures{0, 10, 40, 45, 50, 60};
const QList<double> voltages{4.2, 4.2, 4.1, 4.1, 4.05};

// Traced: 0 to 10 at 4.2 gives (0,4.2),(10,4.2); 10 to 40 keeps 4.2, so only (40,4.2) is added; a
// step down adds (40,4.1),(45,4.1); 45 to 50 keeps 4.1, adding (50,4.1); then (50,4.05),(60,4.05),
// eight points in all.
TEST(ScaleGraph, DrawsTheVoltageStaircaseWithOnePointForEqualNeighbours) {
    auto graph = jeita_graph();
    graph->draw_JEITA_Charge_Voltage_Curve(temperatures, voltages, "#FF0000", 3);
    ASSERT_EQ(graph->left_curves().size(), 1);
    const QList<QPointF> expected{{0, 4.2},  {10, 4.2}, {40, 4.2},  {40, 4.1},
                                  {45, 4.1}, {50, 4.1}, {50, 4.05}, {60, 4.05}};
    EXPECT_EQ(points_of(graph->left_curves()[0]), expected);
    EXPECT_EQ(graph->left_curves()[0]->pen().color(), QColor("#FF0000"));
    EXPECT_EQ(graph->left_curves()[0]->pen().widthF(), 3.0);
}

// The colour is given without '#' and is still expected to read back as #0000FF.
TEST(ScaleGraph, DrawsTheCurrentStaircaseAcrossTheWholeRange) {
    auto graph = jeita_graph();
    graph->draw_JEITA_Charge_Current_Curve({-20, 0, 10, 40, 45, 50, 60, 80},
                                           {0, 1.6, 3.2, 3.2, 1.6, 1.6, 0}, "0000FF", 3);
    ASSERT_EQ(graph->right_curves().size(), 1);
    // Eight temperatures and seven values: 0 up to 1.6 at 0, up to 3.2 at 10, 3.2 held through 40
    // to 45, down to 1.6 at 45, held to 60, then down to 0 through 80.
    const QList<QPointF> expected{{-20, 0},  {0, 0},   {0, 1.6},  {10, 1.6}, {10, 3.2},
                                  {40, 3.2}, {45, 3.2}, {45, 1.6}, {50, 1.6}, {60, 1.6},
                                  {60, 0},   {80, 0}};
    EXPECT_EQ(points_of(graph->right_curves()[0]), expected);
    EXPECT_EQ(graph->right_curves()[0]->pen().color(), QColor("#0000FF"));
}

// Nothing is sorted: the line runs back from 30 to 10 before rising to 20.
TEST(ScaleGraph, DrawsTemperaturesOutOfOrderAsReceived) {
    const QList<QPointF> expected{{30, 1}, {10, 1}, {10, 2}, {20, 2}};
    EXPECT_EQ(Scale_Graph::staircase({30, 10, 20}, {1, 2}), expected);
}

// After this setup the left list holds the voltage staircase and the marker (a vertical line at 25
// from 11 to 13) and the right list the current staircase, three series on the chart.
TEST(ScaleGraph, EachClearRemovesOnlyItsOwnAxisCurves) {
    auto graph = jeita_graph();
    graph->draw_JEITA_Charge_Voltage_Curve(temperatures, voltages, "#FF0000", 3);
    graph->draw_JEITA_Charge_Current_Curve({-20, 0, 10, 40, 45, 50, 60, 80},
                                           {0, 1, 1, 1, 1, 1, 0}, "#0000FF", 3);
    graph->draw_JEITA_Current_Temperature(25, {11, 13}, "#006600", 3);
    ASSERT_EQ(graph->left_curves().size(), 2);
    EXPECT_EQ(points_of(graph->left_curves()[1]), (QList<QPointF>{{25, 11}, {25, 13}}));
    EXPECT_EQ(graph->chart()->series().size(), 3);

    // The current staircase leaves the voltage staircase and the marker alone.
    graph->draw_JEITA_Charge_Current_Curve({-20, 0, 10, 40, 45, 50, 60, 80},
                                           {0, 2, 2, 2, 2, 2, 0}, "#0000FF", 3);
    EXPECT_EQ(graph->left_curves().size(), 2);
    EXPECT_EQ(graph->right_curves().size(), 1);
    // The voltage staircase removes the marker.
    graph->draw_JEITA_Charge_Voltage_Curve(temperatures, voltages, "#FF0000", 3);
    EXPECT_EQ(graph->left_curves().size(), 1);
    EXPECT_EQ(graph->chart()->series().size(), 2);

    // clearGraphCurve_ViewBox empties only the right list, leaving the voltage staircase;
    // clearGraphCurve then leaves the chart with no series.
    graph->clearGraphCurve_ViewBox();
    EXPECT_TRUE(graph->right_curves().isEmpty());
    EXPECT_EQ(graph->chart()->series().size(), 1);
    graph->clearGraphCurve();
    EXPECT_TRUE(graph->chart()->series().isEmpty());
}

// Temperatures of -40 and 120 and a voltage of 20 fall outside every range, yet all three axes
// keep the ranges from graph_options; the vertical axes are expected in the order left, then
// right.
TEST(ScaleGraph, KeepsItsRangesWhateverTheData) {
    auto graph = jeita_graph();
    graph->draw_JEITA_Charge_Voltage_Curve({-40, 10, 40, 45, 50, 120}, {20, 4.2, 4.1, 4.1, 4.05},
                                           "#FF0000", 3);
    const auto axes = graph->chart()->axes();
    ASSERT_EQ(axes.size(), 3);
    const auto range = [](QAbstractAxis* axis) {
        auto* value = qobject_cast<QValueAxis*>(axis);
        return std::pair(value->min(), value->max());
    };
    EXPECT_EQ(range(graph->chart()->axes(Qt::Horizontal)[0]), std::pair(-20.0, 80.0));
    EXPECT_EQ(range(graph->chart()->axes(Qt::Vertical)[0]), std::pair(11.0, 13.0));
    EXPECT_EQ(range(graph->chart()->axes(Qt::Vertical)[1]), std::pair(0.0, 4.0));
    EXPECT_EQ(graph->y_left_range().low, 11.0);
    EXPECT_EQ(graph->y_left_range().high, 13.0);
}

// Empty lists, one temperature, equal counts and three temperatures with one value all throw; two
// temperatures with one value is the smallest accepted input, a flat line.
TEST(ScaleGraph, AStaircaseNeedsTwoTemperaturesAndOneValueFewer) {
    struct case_t {
        QList<double> x;
        QList<double> y;
    };
    for (const auto& c : std::vector<case_t>{
             {{}, {}}, {{0}, {}}, {{0}, {1}}, {{0, 10}, {1, 2}}, {{0, 10, 20}, {1}}}) {
        EXPECT_THROW(Scale_Graph::staircase(c.x, c.y), std::invalid_argument)
            << c.x.size() << " and " << c.y.size();
    }
    const QList<QPointF> flat{{0, 1}, {10, 1}};
    EXPECT_EQ(Scale_Graph::staircase({0, 10}, {1}), flat);
}

// One voltage staircase is drawn first, so a left count still at 1 after each refused call shows
// the check ran before any clearing.
TEST(ScaleGraph, RefusesWrongListLengthsBeforeDrawing) {
    auto graph = jeita_graph();
    graph->draw_JEITA_Charge_Voltage_Curve(temperatures, voltages, "#FF0000", 3);
    // Fails the test when no exception comes, compares the message exactly, and then checks the
    // left curves are untouched.
    const auto fails_with = [&](const std::function<void()>& draw, const std::string& text) {
        try {
            draw();
            ADD_FAILURE() << "no error, expected: " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), text);
        }
        EXPECT_EQ(graph->left_curves().size(), 1);  // nothing cleared, nothing drawn
    };
    // The voltage staircase needs six temperatures and five voltages; the current staircase needs
    // eight temperatures and seven currents, so the six shared temperatures are refused there.
    fails_with([&] { graph->draw_JEITA_Charge_Voltage_Curve({0, 10}, {4.2}, "#FF0000", 3); },
               "Scale_Graph: draw_JEITA_Charge_Voltage_Curve - JEITA Temperature should be in "
               "range (jeita_t1 to jeita_t6) !");
    fails_with([&] { graph->draw_JEITA_Charge_Voltage_Curve(temperatures, {4.2}, "#FF0000", 3); },
               "Scale_Graph: draw_JEITA_Charge_Voltage_Curve - Charge Voltage should be in range "
               "(charge_voltage_2 to charge_voltage_6) !");
    fails_with([&] { graph->draw_JEITA_Charge_Current_Curve(temperatures, {1}, "#0000FF", 3); },
               "Scale_Graph: draw_JEITA_Charge_Current_Curve - JEITA Temperature should be in "
               "range (jeita_t1 to jeita_t6) !");
    fails_with(
        [&] {
            graph->draw_JEITA_Charge_Current_Curve({-20, 0, 10, 40, 45, 50, 60, 80}, {1}, "#0000FF",
                                                   3);
        },
        "Scale_Graph: draw_JEITA_Charge_Current_Curve - Charge Current should be in range (0, "
        "charge_current_2 to charge_current_6, 0) !");
    // The marker needs both a low and a high end for its vertical line.
    fails_with([&] { graph->draw_JEITA_Current_Temperature(20, {11}, "#006600", 3); },
               "Scale_Graph: draw_JEITA_Current_Temperature - Voltage should be in range (low "
               "end, high end) !");
    fails_with([&] { graph->draw_JEITA_Charge_Voltage_Curve(temperatures, voltages, "#XYZ", 3); },
               "Scale_Graph: '#XYZ' is no colour !");
    // drawGraphCurve pairs points one to one, so its lists must be the same length, unlike a
    // staircase.
    fails_with([&] { graph->drawGraphCurve({1, 2}, {1}, "#FF0000", 3); },
               "Scale_Graph: drawGraphCurve - x and y lists should be of the same length !");
    // A default graph_options carries no name, and the constructor refuses it.
    graph_options unnamed;
    try {
        Scale_Graph nameless(unnamed);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Name for Scale_Graph should be declared...!");
    }
}

}  // namespace
}  // namespace tarvic
