/*
 * Builds a fixed-size chart widget on Qt Charts, with a bottom temperature axis and separate left
 * and right value axes over one plot area. The ranges and tick steps of all three axes are set
 * once from graph_options and never refit to the data. Curves are tracked per side in left_curves_
 * and right_curves_, so each axis can be cleared on its own. The JEITA methods check their list
 * lengths, clear their axis and draw a staircase built by staircase(). The chart is shown through
 * a disabled QChartView laid out inside the label.
 */
#include "dashboard/scale_graph.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace tarvic {

namespace {

// A tick step of 1, 2 or 5 times a power of ten that gives at most ten intervals.
double tick_interval(const axis_range& range) {
    const double span = range.high - range.low;
    // An empty, inverted or NaN span gets a step of 1, since the logarithm below needs a positive
    // span.
    if (!(span > 0)) {
        return 1;
    }
    // Example: -20 to 80 gives a span of 100 and a power of 10, and factor 1 already gives 10
    // intervals, so the step is 10. For 0.1 to 3.2 the power is 0.1; factors 1 and 2 give 31 and
    // 15.5 intervals, and factor 5 gives 6.2, so the step is 0.5.
    const double power = std::pow(10.0, std::floor(std::log10(span / 10)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (span / (factor * power) <= 10) {
            return factor * power;
        }
    }
    // A fallback for spans the loop does not settle.
    return 10 * power;
}

void fix_range(QValueAxis* axis, const axis_range& range) {
    axis->setRange(range.low, range.high);
    axis->setTickType(QValueAxis::TicksDynamic);
    // Anchoring at 0 puts the ticks on multiples of the step, such as -20, -10, 0 up to 80, rather
    // than counting from the range's low end.
    axis->setTickAnchor(0);
    axis->setTickInterval(tick_interval(range));
    axis->setLabelFormat("%g");
}

QColor colour_of(const QString& text) {
    // Accepts both "FF0000" and "#FF0000"; a text QColor cannot parse throws here, before any
    // curve is touched.
    const QColor colour(text.startsWith('#') ? text : "#" + text);
    if (!colour.isValid()) {
        throw std::invalid_argument(("Scale_Graph: '" + text + "' is no colour !").toStdString());
    }
    return colour;
}

void require_length(const QList<double>& list, qsizetype length, const char* message) {
    if (list.size() != length) {
        throw std::invalid_argument(message);
    }
}

}  // namespace

Scale_Graph::Scale_Graph(const graph_options& o, QWidget* parent) : QLabel(parent), options_(o) {
    // An empty name throws before any setup; otherwise the name becomes the widget's object name.
    if (o.name.isEmpty()) {
        throw std::invalid_argument("Name for Scale_Graph should be declared...!");
    }
    setObjectName(o.name);
    setStyleSheet("QWidget { background-color: transparent; background-repeat: no-repeat;}");
    setBackgroundRole(QPalette::Window);
    setFixedSize(o.width, o.height);
    if (o.frame) {
        setFrameShape(*o.frame);
    }

    chart_ = new QChart;
    chart_->setBackgroundBrush(Qt::white);
    chart_->legend()->hide();
    chart_->setTitle(o.label);
    chart_->setTitleBrush(QColor("#000000"));
    QFont title_font = chart_->titleFont();
    title_font.setPointSize(16);
    title_font.setBold(true);
    chart_->setTitleFont(title_font);

    x_axis_ = new QValueAxis;
    left_axis_ = new QValueAxis;
    chart_->addAxis(x_axis_, Qt::AlignBottom);
    chart_->addAxis(left_axis_, Qt::AlignLeft);
    // The right axis must exist before the ranges are fixed, because fix_range below uses
    // right_axis_.
    drawRightAxis();
    fix_range(x_axis_, o.x_range);
    fix_range(left_axis_, o.y_left_range);
    fix_range(right_axis_, o.y_right_range);
    drawGraphLabel(axis::bottom, o.x_label.name, o.x_label.unit, QColor("#006600"), 12);
    drawGraphLabel(axis::left, o.y_left_label.name, o.y_left_label.unit, QColor("#FF0000"), 12);
    drawGraphLabel(axis::right, o.y_right_label.name, o.y_right_label.unit, QColor("#0000FF"), 12);

    // The view takes ownership of the chart, and the layout makes the view a child of this label,
    // so both are destroyed with it.
    view_ = new QChartView(chart_);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setEnabled(false);  // a picture: no mouse or keyboard input
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
}

// The right axis shares the plot area and the x axis; its grid stays off so that only the left
// axis's grid lines cross the plot.
void Scale_Graph::drawRightAxis() {
    right_axis_ = new QValueAxis;
    right_axis_->setGridLineVisible(false);
    right_axis_->setLinePenColor(QColor(160, 160, 160));
    chart_->addAxis(right_axis_, Qt::AlignRight);
}

void Scale_Graph::drawGraphLabel(axis which, const QString& name, const QString& unit,
                                 const QColor& colour, int point_size) {
    // Any axis other than bottom or left falls through to the right axis.
    QValueAxis* target = which == axis::bottom ? x_axis_
                         : which == axis::left ? left_axis_
                                               : right_axis_;
    // For example, name "Voltage" with unit "V" gives "Voltage (V)"; an empty unit leaves the name
    // alone.
    target->setTitleText(unit.isEmpty() ? name : name + " (" + unit + ")");
    target->setTitleBrush(colour);
    QFont font = target->titleFont();
    font.setPointSize(point_size);
    target->setTitleFont(font);
}

QLineSeries* Scale_Graph::add_curve(const QList<QPointF>& points, const QColor& colour,
                                    double width, QValueAxis* y_axis) {
    QPen pen(colour);
    pen.setWidthF(width);
    auto* series = new QLineSeries;
    series->append(points);
    series->setPen(pen);
    // The series is added to the chart first, because attachAxis needs the series and the axis in
    // the same chart.
    chart_->addSeries(series);
    series->attachAxis(x_axis_);
    series->attachAxis(y_axis);
    return series;
}

namespace {

QList<QPointF> points_of(const QList<double>& x, const QList<double>& y, const char* operation) {
    // Mismatched lengths throw before any series exists, so a failed call leaves the axis's curves
    // as they were.
    if (x.size() != y.size()) {
        throw std::invalid_argument(std::string("Scale_Graph: ") + operation +
                                    " - x and y lists should be of the same length !");
    }
    QList<QPointF> points;
    for (qsizetype i = 0; i < x.size(); ++i) {
        points.append(QPointF(x[i], y[i]));
    }
    return points;
}

}  // namespace

void Scale_Graph::drawGraphCurve(const QList<double>& x, const QList<double>& y,
                                 const QString& colour, double width) {
    const QList<QPointF> points = points_of(x, y, "drawGraphCurve");
    left_curves_.append(add_curve(points, colour_of(colour), width, left_axis_));
}

void Scale_Graph::drawGraphCurve_ViewBox(const QList<double>& x, const QList<double>& y,
                                         const QString& colour, double width) {
    const QList<QPointF> points = points_of(x, y, "drawGraphCurve_ViewBox");
    right_curves_.append(add_curve(points, colour_of(colour), width, right_axis_));
}

void Scale_Graph::clear(QList<QLineSeries*>& curves) {
    // std::exchange empties the member list before the loop. removeSeries hands ownership of each
    // series back to the caller, which is why each one is then deleted.
    for (QLineSeries* series : std::exchange(curves, {})) {
        chart_->removeSeries(series);
        delete series;
    }
}

void Scale_Graph::clearGraphCurve() {
    clear(left_curves_);
}

void Scale_Graph::clearGraphCurve_ViewBox() {
    clear(right_curves_);
}

void Scale_Graph::redraw_staircase(QList<QLineSeries*>& curves, QValueAxis* y_axis,
                                   const QList<double>& x, const QList<double>& y,
                                   const QString& colour, double width) {
    const QColor pen_colour = colour_of(colour);  // checked before anything is cleared
    clear(curves);
    curves.append(add_curve(staircase(x, y), pen_colour, width, y_axis));
}

QList<QPointF> Scale_Graph::staircase(const QList<double>& x, const QList<double>& y) {
    if (x.size() < 2 || y.size() != x.size() - 1) {
        throw std::invalid_argument(
            "Scale_Graph: a staircase needs at least 2 temperatures and "
            "one value fewer; got " +
            std::to_string(x.size()) + " and " + std::to_string(y.size()));
    }
    // Example: x {0, 10, 20, 30} with y {4.1, 4.2, 4.2} gives (0, 4.1); then (10, 4.1) and (10,
    // 4.2) because the values differ at 10; then only (20, 4.2) because they are equal; then (30,
    // 4.2).
    QList<QPointF> points{QPointF(x[0], y[0])};
    for (qsizetype i = 1; i + 1 < x.size(); ++i) {
        if (y[i] != y[i - 1]) {
            points.append(QPointF(x[i], y[i - 1]));
        }
        points.append(QPointF(x[i], y[i]));
    }
    // The last value runs on to the last temperature, which closes the final step.
    points.append(QPointF(x.back(), y.back()));
    return points;
}

void Scale_Graph::draw_JEITA_Charge_Voltage_Curve(const QList<double>& temperatures,
                                                  const QList<double>& voltages,
                                                  const QString& colour, double width) {
    // Six thresholds bound five regions with one voltage each; both lengths are checked before the
    // left axis is cleared.
    require_length(temperatures, 6,
                   "Scale_Graph: draw_JEITA_Charge_Voltage_Curve - JEITA Temperature should be in "
                   "range (jeita_t1 to jeita_t6) !");
    require_length(voltages, 5,
                   "Scale_Graph: draw_JEITA_Charge_Voltage_Curve - Charge Voltage should be in "
                   "range (charge_voltage_2 to charge_voltage_6) !");
    redraw_staircase(left_curves_, left_axis_, temperatures, voltages, colour, width);
}

void Scale_Graph::draw_JEITA_Charge_Current_Curve(const QList<double>& temperatures,
                                                  const QList<double>& currents,
                                                  const QString& colour, double width) {
    // Eight temperatures and seven currents: the outer two steps carry the zeros at either end of
    // the range, and the middle five carry the region currents.
    require_length(temperatures, 8,
                   "Scale_Graph: draw_JEITA_Charge_Current_Curve - JEITA Temperature should be in "
                   "range (jeita_t1 to jeita_t6) !");
    require_length(currents, 7,
                   "Scale_Graph: draw_JEITA_Charge_Current_Curve - Charge Current should be in "
                   "range (0, charge_current_2 to charge_current_6, 0) !");
    redraw_staircase(right_curves_, right_axis_, temperatures, currents, colour, width);
}

void Scale_Graph::draw_JEITA_Current_Temperature(double temperature,
                                                 const QList<double>& voltages,
                                                 const QString& colour, double width) {
    // The two voltages are the marker's bottom and top ends.
    require_length(voltages, 2,
                   "Scale_Graph: draw_JEITA_Current_Temperature - Voltage should be in range "
                   "(low end, high end) !");
    // Repeating one temperature makes a vertical segment. It goes into left_curves_ through
    // drawGraphCurve, so the next voltage staircase's clear removes it as well.
    drawGraphCurve({temperature, temperature}, voltages, colour, width);
}

}  // namespace tarvic
