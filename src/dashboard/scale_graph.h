#pragma once
// The JEITA chart: temperature along the bottom, voltage on the left axis and current on the
// right axis, both over the same plot area. It draws the charge-voltage staircase over the six
// JEITA temperatures, the charge-current staircase across the whole temperature range, and a
// vertical marker at the present temperature. Ranges never follow the data: what lies outside
// them is cut off at the plot's edge.

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <optional>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace tarvic {

struct axis_range {
    double low = 0;
    double high = 1;
};

struct axis_title {
    QString name{};
    QString unit{};
};

struct graph_options {
    QString name{};  // required
    QString label{};  // the chart's title
    axis_range x_range{};
    axis_range y_left_range{};
    axis_range y_right_range{};
    axis_title x_label{};
    axis_title y_left_label{};
    axis_title y_right_label{};
    int fnt_sz = 8;  // kept, not used for drawing
    int width = 0;
    int height = 0;
    std::optional<QFrame::Shape> frame{};
};

class Scale_Graph : public QLabel {
    Q_OBJECT
  public:
    enum class axis { bottom, left, right };

    // The smallest size at which the titles and axes still read: a chart that its owner lets give
    // way where there is less room than it asks for gives way no further.
    static constexpr QSize smallest_readable{600, 350};

    explicit Scale_Graph(const graph_options& options, QWidget* parent = nullptr);

    const axis_range& x_range() const { return options_.x_range; }
    const axis_range& y_left_range() const { return options_.y_left_range; }
    const axis_range& y_right_range() const { return options_.y_right_range; }

    // Colours are hex texts, with or without the leading "#"; widths are in pixels.
    // A polyline through the points on the left axis, or on the right axis (_ViewBox).
    void drawGraphCurve(const QList<double>& x, const QList<double>& y, const QString& colour,
                        double width);
    void drawGraphCurve_ViewBox(const QList<double>& x, const QList<double>& y,
                                const QString& colour, double width);
    // Removes every curve (and the marker) of the left axis, or of the right axis.
    void clearGraphCurve();
    void clearGraphCurve_ViewBox();
    // Sets an axis title: the name with its unit, in the colour and point size given.
    void drawGraphLabel(axis which, const QString& name, const QString& unit,
                        const QColor& colour, int point_size);

    // Clears the left axis, then draws the voltage staircase: 6 temperatures, 5 voltages.
    void draw_JEITA_Charge_Voltage_Curve(const QList<double>& temperatures,
                                         const QList<double>& voltages, const QString& colour,
                                         double width);
    // Clears the right axis, then draws the current staircase: the x range's left end, the six
    // JEITA temperatures and its right end; 0, the five currents and 0.
    void draw_JEITA_Charge_Current_Curve(const QList<double>& temperatures,
                                         const QList<double>& currents, const QString& colour,
                                         double width);
    // The vertical marker at one temperature, from voltages[0] to voltages[1], on the left
    // axis; nothing is cleared (a voltage staircase drawn later removes it).
    void draw_JEITA_Current_Temperature(double temperature, const QList<double>& voltages,
                                        const QString& colour, double width);

    // The staircase through k temperatures and k - 1 values: value j holds from x[j] to
    // x[j + 1]; a step between unequal neighbours is vertical, equal neighbours give one point.
    // Fails (std::invalid_argument) on fewer than 2 temperatures or a count of values other
    // than one fewer.
    static QList<QPointF> staircase(const QList<double>& x, const QList<double>& y);

    QChart* chart() const { return chart_; }
    // What each axis holds now, in drawing order (the last is the last curve drawn).
    const QList<QLineSeries*>& left_curves() const { return left_curves_; }
    const QList<QLineSeries*>& right_curves() const { return right_curves_; }

  private:
    QLineSeries* add_curve(const QList<QPointF>& points, const QColor& colour, double width,
                           QValueAxis* y_axis);
    void clear(QList<QLineSeries*>& curves);
    // Clears one axis's curves, then draws the staircase through x and y on that axis.
    void redraw_staircase(QList<QLineSeries*>& curves, QValueAxis* y_axis, const QList<double>& x,
                          const QList<double>& y, const QString& colour, double width);
    void drawRightAxis();

    graph_options options_;
    QChartView* view_ = nullptr;
    QChart* chart_ = nullptr;
    QValueAxis* x_axis_ = nullptr;
    QValueAxis* left_axis_ = nullptr;
    QValueAxis* right_axis_ = nullptr;
    QList<QLineSeries*> left_curves_;
    QList<QLineSeries*> right_curves_;
};

}  // namespace tarvic
