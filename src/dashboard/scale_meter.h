#pragma once
// The analog meter of the Dashboard: a Qt Quick scene (a quarter-turn scale or a round dial)
// that draws the face, needle, numbers and ticks, driven through its root object's functions.
// The meter works out where every number and tick goes, and carries up to three flags of its
// own over the scene: a notification flag (a setting) and a low and a high threshold flag (the
// alert limits). Angles are degrees clockwise from straight up.

#include <QImage>
#include <QPointer>
#include <QQuickWidget>
#include <QString>
#include <QVariant>
#include <optional>
#include <string>
#include <utility>

#include "dashboard/alert_box.h"
#include "dashboard/threshold_tooltips.h"

class QLabel;

namespace tarvic {

struct meter_options {
    QString name{};  // the bit-field name the meter shows; required
    double min = 0;
    double max = 35;
    int numPoints = 8;  // scale numbers, at least 2
    double radius = 0;  // of the scale numbers, in scene pixels
    double spread = 0.25;  // of a full turn: 0.25 for the scale scene, 0.75 for the dial
    bool angledNumbers = false;
    double fnt_sz = 8;
    QString label{};  // may hold a line break
    QString unit{};
    int width = 0;
    int height = 0;
    // The scene, relative to the resource folder ("./qml/dialcontrol/dialcontrol.qml") or an
    // absolute path; required.
    QString qmlfile{};
};

class Scale_Meter : public QQuickWidget {
    Q_OBJECT
  public:
    explicit Scale_Meter(const meter_options& options, QWidget* parent = nullptr);
    ~Scale_Meter() override;

    // Make a flag from an image file (called once each, after construction; a meter has only
    // the flags that were made). The flag starts off and hidden.
    void set_Notification_Flag(const QString& image);
    void set_Threshold_Low_Flag(const QString& image);
    void set_Threshold_High_Flag(const QString& image);

    double value() const { return value_; }
    // Keeps the value and moves the needle to it (the scene's updateMessage).
    void set_value(double v);

    // Set a flag's value (rounded to 2 decimals) and show, hide and place it by the flag rule;
    // the thresholds also go into the alert box's limit entry unless the user is typing there.
    void update_Message_Notification(double val);
    void update_Message_Threshold_L(double val);
    void update_Message_Threshold_H(double val);
    // The factor by which the threshold flags stand on the scale, for a needle that shows a
    // multiple of what the limits hold (a whole battery against limits per cell); 1 at first.
    // The limit entries keep the thresholds as they are.
    void set_threshold_factor(double factor);
    // Turn a flag on or off and apply the flag rule with its stored value.
    void display_Notification(bool on);
    void display_Threshold_L(bool on);
    void display_Threshold_H(bool on);
    // The help text of one of the meter's fields: the flags' tooltips and the meter's own.
    void update_ToolTip_internal(const std::string& field, const QString& text);

    // Places one of the meter's flag labels at its value's angle and turns its image.
    void drawFlag(QLabel* flag);

    // The owner's alert boxes (absent until set); only their limit entry is used.
    QPointer<alert_box> alerts_LO;
    QPointer<alert_box> alerts_HI;

    QLabel* notification_flag() const { return notification_.label; }
    QLabel* threshold_low_flag() const { return low_.label; }
    QLabel* threshold_high_flag() const { return high_.label; }
    bool notification_on() const { return notification_.on; }
    bool threshold_low_on() const { return low_.on; }
    bool threshold_high_on() const { return high_.on; }
    double notification_value() const { return notification_.value; }
    double threshold_low_value() const { return low_.value; }
    double threshold_high_value() const { return high_.value; }
    // Where a threshold flag stands on the scale: its value times the threshold factor.
    double threshold_low_on_scale() const { return on_scale(low_); }
    double threshold_high_on_scale() const { return on_scale(high_); }

    // The text a threshold shows in a limit entry: the shortest decimal form with at least one
    // digit after the point (35.0, 4.25).
    static QString decimal_text(double v);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    enum class flag_kind { notification, low, high };
    struct flag {
        flag_kind kind;
        QLabel* label = nullptr;
        QImage source{};
        bool on = false;
        double value = 0;
        std::optional<std::pair<bool, double>> drawn{};  // on and place on the scale as last drawn
    };

    void drawMeter();
    QVariant call_scene(const char* function, const QVariantList& arguments);
    void make_flag(flag& f, const QString& image, QSize size);
    flag* flag_of(QLabel* label);
    void apply_flag_rule(flag& f);
    double on_scale(const flag& f) const;
    void show_threshold(const QPointer<alert_box>& box, double threshold);

    double value_ = 0;
    double needle_value_ = 0;  // the value the scene was last told
    bool needle_moved_ = false;
    double min_;
    double max_;
    int numPoints_;
    double radius_;
    double spread_;
    bool angledNumbers_;
    double fnt_sz_;
    QString label_;
    QString unit_;
    int width_;
    int height_;
    double half_spread_ = 0;
    double threshold_factor_ = 1;
    QObject* drawn_scene_ = nullptr;  // the scene object the scale was drawn on

    flag notification_{flag_kind::notification};
    flag low_{flag_kind::low};
    flag high_{flag_kind::high};
    threshold_tooltips tooltips_;
};

}  // namespace tarvic
