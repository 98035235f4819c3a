/*
 * Shows Scale_Graph in its own window: a caption above one chart with a temperature axis, voltage
 * and current axes and three curves drawn at construction. run_JEITA_steps then draws the JEITA
 * current staircase, voltage staircase and temperature marker on the same chart, printing a
 * heading on the console before each. It uses graph_, so it works only once the constructor has
 * built the chart.
 */
#include "dashboard/demo/demo_scale_graph.h"

#include <QLabel>
#include <QVBoxLayout>

#include "browser/window_place.h"
#include "core/console.h"
#include "dashboard/scale_graph.h"

namespace tarvic {

namespace {

// The degree sign followed by C, used as the x-axis unit in both the options and the bottom label.
const QString degrees_celsius = QString(QChar(0x00B0)) + "C";

}  // namespace

Test_Scale_Graph::Test_Scale_Graph(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Scale Graph");

    // The x axis runs from -10 to 70, the left axis from 0 to 20 and the right axis from 0 to 10.
    graph_ = new Scale_Graph({.name = "Scale_Graph",
                              .label = "Scale Graph",
                              .x_range = {-10, 70},
                              .y_left_range = {0, 20},
                              .y_right_range = {0, 10},
                              .x_label = {"Temperature", degrees_celsius},
                              .y_left_label = {"Voltage", "V"},
                              .y_right_label = {"Current", "A"},
                              .fnt_sz = 8,
                              .width = 1000,
                              .height = 500,
                              .frame = QFrame::Box});
    // The chart asks for 1000 x 500; on a screen with less room (a 1024 x 768 laptop) it takes
    // the room there is.
    graph_->setMinimumSize(Scale_Graph::smallest_readable);
    graph_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    graph_->drawGraphLabel(Scale_Graph::axis::bottom, "Temperature", degrees_celsius,
                           QColor("#006600"), 12);
    graph_->drawGraphLabel(Scale_Graph::axis::left, "Voltage", "V", QColor("#FF0000"), 12);
    graph_->drawGraphLabel(Scale_Graph::axis::right, "Current", "A", QColor("#0000FF"), 12);
    // The x and y lists pair up point by point, each with 10 values, and repeated x values make
    // vertical edges. The points (-10,0), (0,0), (0,4), (20,4) give a step up to 4 at 0.
    graph_->drawGraphCurve({-10, 0, 0, 20, 20, 40, 40, 60, 60, 70},
                           {0, 0, 4, 4, 8, 8, 1, 1, 0, 0}, "FF0000", 5);
    graph_->drawGraphCurve_ViewBox({-10, 0, 0, 50, 50, 60, 60, 70}, {0, 0, 8, 8, 2, 2, 0, 0},
                                   "00FFFF", 3);
    // A vertical line at x = 10, from 0 up to 16.
    graph_->drawGraphCurve({10, 10}, {0, 16}, "FF8000", 5);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Test Example"));
    layout->addWidget(graph_);
    // Where the screen has room for it, once its layout says what it needs.
    place_window(*this, QRect(300, 100, 1200, 600));
}

void Test_Scale_Graph::run_JEITA_steps() {
    console::print("");
    console::print("JEITA charge current:");
    graph_->draw_JEITA_Charge_Current_Curve({0, 10, 10, 20, 40, 45, 50, 60},
                                            {1.6, 1.6, 3.2, 3.2, 3.2, 1.6, 1.6}, "0000FF", 5);
    console::print("");
    console::print("JEITA charge voltage:");
    graph_->draw_JEITA_Charge_Voltage_Curve({0, 10, 40, 45, 50, 60}, {4.2, 4.2, 4.1, 4.1, 4.05},
                                            "FF0000", 3);
    console::print("");
    console::print("JEITA temperature:");
    // A marker at 20, from 0 to 16, like the vertical line drawn in the constructor.
    graph_->draw_JEITA_Current_Temperature(20, {0, 16}, "00FF00", 3);
}

}  // namespace tarvic
