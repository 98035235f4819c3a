#pragma once
// The painted thermometer of the Dashboard (150 x 180): a glass tube with a bulb, a scale of
// ticks and numbers, and a column whose colour tells whether the temperature has reached an
// alert limit. A low and a high threshold flag (an arrow with its limit in the arrow's colour)
// stand beside the tube. It repaints when what it shows changes.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>

#include "dashboard/alert_box.h"
#include "dashboard/threshold_tooltips.h"

class QLabel;
class QPainter;

namespace tarvic {

struct thermometer_options {
    QString name{};  // the bit-field name the thermometer shows; required
    int min = 0;
    int max = 100;
    int numPoints = 6;  // scale numbers, at least 2
    int fnt_sz = 10;
};

class Scale_Thermometer : public QWidget {
    Q_OBJECT
  public:
    explicit Scale_Thermometer(const thermometer_options& options, QWidget* parent = nullptr);

    // Make a threshold flag from an image file (once each; the flag starts off and hidden).
    void set_Threshold_Low_Flag(const QString& image);
    void set_Threshold_High_Flag(const QString& image);

    // The temperature shown, in whole degrees; none leaves the tube empty (no temperature known).
    std::optional<int> value() const { return value_; }
    void set_value(std::optional<int> v);

    // Keep the limit to the nearest whole degree, show or hide the flag (on and within the
    // scale), and copy the limit into the alert box's limit entry unless the user is typing there.
    void update_Message_Threshold_L(double val);
    void update_Message_Threshold_H(double val);
    // Turn a flag on or off and apply its stored threshold.
    void display_Threshold_L(bool on);
    void display_Threshold_H(bool on);
    // The help text of one of the thermometer's fields: the flags' tooltips and its own.
    void update_ToolTip_internal(const std::string& field, const QString& text);

    // The owner's alert boxes (absent until set); only their limit entry is used.
    QPointer<alert_box> alerts_LO;
    QPointer<alert_box> alerts_HI;

    QWidget* threshold_low_flag() const { return low_.widget; }
    QWidget* threshold_high_flag() const { return high_.widget; }
    QLabel* threshold_low_number() const { return low_.text; }
    QLabel* threshold_high_number() const { return high_.text; }
    int threshold_low() const { return low_.threshold; }
    int threshold_high() const { return high_.threshold; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct flag {
        QWidget* widget = nullptr;  // the arrow's
        QLabel* text = nullptr;     // the number, beside the arrow
        QLabel* image = nullptr;
        bool on = false;
        int threshold = 0;                            // whole degrees
        std::optional<std::pair<bool, int>> drawn{};  // on and threshold as last applied
    };

    void make_flag(flag& f, const QString& image, const QString& number_style);
    void apply_threshold(flag& f, const QPointer<alert_box>& box);
    bool shown(const flag& f) const;
    int flag_top(const flag& f) const;
    void place_flags();
    QColor column_colour(int value) const;
    void paint_column(QPainter& painter, int value) const;

    std::optional<int> value_;
    int min_;
    int max_;
    int numPoints_;
    int fnt_sz_;
    flag low_;
    flag high_;
    threshold_tooltips tooltips_;
};

}  // namespace tarvic
