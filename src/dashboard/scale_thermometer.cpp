#include "dashboard/scale_thermometer.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dashboard/dashboard_rules.h"
#include "dashboard/page_look.h"

namespace tarvic {

namespace {

// Drawing units: the tube's axis is x = 0; the column stands on y = 262.
constexpr double X_OFFSET = 10;         // x of the scale numbers
constexpr double HEIGHT_OFFSET = 17;    // column height at the scale minimum
constexpr double Y_OFFSET = 46;         // with SCALE_HEIGHT, puts the column's bottom at 262
constexpr double SCALE_HEIGHT = 216;    // column height added from minimum to maximum
// Widget pixels: where the flags stand.
constexpr int FLAG_CNTR = 20;           // half a flag's height
constexpr int FLAG_SCALE_MIN = 137;     // flag centre for the scale minimum
constexpr int FLAG_SCALE_MAX = 8;       // flag centre for the scale maximum
constexpr int FLAG_SCALE = FLAG_SCALE_MIN - FLAG_SCALE_MAX;
constexpr QSize FLAG_SIZE(32, 2 * FLAG_CNTR);

// The flags' numbers in the colours of their arrows (the thermometer threshold images), so that
// each is told by its colour wherever it stands.
const QString low_number_style = "QWidget { color: #1E5BC6; background-color: transparent; }";
const QString high_number_style = "QWidget { color: #D32F2F; background-color: transparent; }";

// A whole pixel count from a real one, the fraction dropped; limits far off the widget stay
// far off without overflowing.
int whole_pixels(double v) {
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e6, 1.0e6));
}

// The whole part of a real, fraction dropped toward zero (never a negative zero).
double whole(double v) {
    return std::trunc(v) + 0.0;
}

QColor paler(const QColor& colour) {
    return QColor::fromHsv(colour.hsvHue(), std::max(0, colour.hsvSaturation() - 200),
                           colour.value());
}

}  // namespace

Scale_Thermometer::Scale_Thermometer(const thermometer_options& o, QWidget* parent)
    : QWidget(parent),
      value_(o.min),
      min_(o.min),
      max_(o.max),
      numPoints_(o.numPoints),
      fnt_sz_(o.fnt_sz) {
    if (o.name.isEmpty()) {
        throw std::invalid_argument("Name for Scale_Thermometer should be declared...!");
    }
    // The column grows by (value - min) / (max - min); the ticks divide by numPoints - 1.
    if (o.numPoints < 2) {
        throw std::invalid_argument("Scale_Thermometer - numPoints should be at least 2...!");
    }
    if (o.max <= o.min) {
        throw std::invalid_argument("Scale_Thermometer - max should be greater than min...!");
    }
    setObjectName(o.name);
    setStyleSheet("QWidget { background-color: transparent; background-repeat: no-repeat; }");
    setBackgroundRole(QPalette::Window);
    setFixedSize(150, 180);
    low_.threshold = min_;
    high_.threshold = max_;
}

void Scale_Thermometer::set_value(std::optional<int> v) {
    if (v != value_) {
        value_ = v;
        update();
    }
}

// A flag is its arrow, in its lower half with the tip at the threshold's height, and its number,
// a widget of its own beside it: above the arrow, or below it where the other flag stands too
// close (place_flags).
void Scale_Thermometer::make_flag(flag& f, const QString& image, const QString& number_style) {
    if (image.isEmpty()) {
        throw std::invalid_argument("Image File name is required to construct meter flag...!");
    }
    delete f.widget;
    delete f.text;
    f.widget = new QWidget(this);
    f.drawn.reset();
    f.widget->setFixedSize(FLAG_SIZE);
    f.widget->setStyleSheet(flag_caption_style);
    f.image = new QLabel(f.widget);
    f.image->setPixmap(QPixmap::fromImage(QImage(image)));  // unreadable: no image
    f.image->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f.image->setGeometry(0, FLAG_CNTR, FLAG_SIZE.width(), FLAG_CNTR);
    f.text = new QLabel("0", this);
    f.text->setStyleSheet(number_style);
    QFont font = f.text->font();
    font.setBold(true);
    f.text->setFont(font);
    f.text->resize(FLAG_SIZE.width(), FLAG_CNTR);
    f.widget->hide();
    f.text->hide();
}

void Scale_Thermometer::set_Threshold_Low_Flag(const QString& image) {
    make_flag(low_, image, low_number_style);
}

void Scale_Thermometer::set_Threshold_High_Flag(const QString& image) {
    make_flag(high_, image, high_number_style);
}

bool Scale_Thermometer::shown(const flag& f) const {
    return f.widget != nullptr && f.on && min_ <= f.threshold && f.threshold <= max_;
}

// Where the flag's top stands so that its arrow points at the threshold on the scale.
int Scale_Thermometer::flag_top(const flag& f) const {
    const int offset =
        whole_pixels((static_cast<double>(f.threshold) - min_) * FLAG_SCALE / (max_ - min_));
    return FLAG_SCALE_MIN - offset - FLAG_CNTR;
}

// Each flag that is on and within the scale stands beside its threshold with its number above
// its arrow. Where the two flags come so close that the lower one's number would stand on the
// upper one's number or beside its arrow, that number goes below its own arrow; each number's
// colour tells whose it is.
void Scale_Thermometer::place_flags() {
    for (flag* f : {&low_, &high_}) {
        if (f->widget == nullptr) {
            continue;
        }
        f->widget->setVisible(shown(*f));
        f->text->setVisible(shown(*f));
        f->text->setText(QString::number(f->threshold));
        f->widget->move(0, flag_top(*f));
        f->text->move(0, flag_top(*f));
        f->text->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    }
    if (!shown(low_) || !shown(high_)) {
        return;
    }
    const bool high_above = flag_top(high_) <= flag_top(low_);
    const flag& upper = high_above ? high_ : low_;
    flag& lower = high_above ? low_ : high_;
    if (flag_top(lower) < flag_top(upper) + FLAG_SIZE.height()) {
        lower.text->move(0, flag_top(lower) + FLAG_SIZE.height());
        lower.text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
}

void Scale_Thermometer::apply_threshold(flag& f, const QPointer<alert_box>& box) {
    if (box) {
        box->show_limit(QString::number(f.threshold));
    }
    if (f.drawn == std::pair{f.on, f.threshold}) {
        return;  // every batch repeats the settings; only a change moves the flags
    }
    f.drawn = std::pair{f.on, f.threshold};
    place_flags();
    update();  // the column's colour follows the limits of the flags that are on
}

void Scale_Thermometer::update_Message_Threshold_L(double val) {
    low_.threshold = whole_degrees(val);
    apply_threshold(low_, alerts_LO);
}

void Scale_Thermometer::update_Message_Threshold_H(double val) {
    high_.threshold = whole_degrees(val);
    apply_threshold(high_, alerts_HI);
}

void Scale_Thermometer::display_Threshold_L(bool on) {
    low_.on = on;
    update_Message_Threshold_L(low_.threshold);
}

void Scale_Thermometer::display_Threshold_H(bool on) {
    high_.on = on;
    update_Message_Threshold_H(high_.threshold);
}

void Scale_Thermometer::update_ToolTip_internal(const std::string& field, const QString& text) {
    const std::string name = objectName().toStdString();
    if (const auto tooltip = tooltips_.update(name, field, text)) {
        const flag& f = tooltip->flag == threshold_tooltips::side::low ? low_ : high_;
        if (f.widget != nullptr) {
            f.widget->setToolTip(tooltip->text);
            f.text->setToolTip(tooltip->text);
        }
        return;
    }
    if (field == name) {
        setToolTip(text);
    }
}

QColor Scale_Thermometer::column_colour(int value) const {
    if (high_.on && value >= high_.threshold) {
        return QColor(255, 0, 0);
    }
    if (low_.on && value < low_.threshold) {
        return QColor(0, 0, 255);
    }
    return QColor(0, 200, 0);
}

// The column and the bulb, in the colour of the limits the temperature has reached.
void Scale_Thermometer::paint_column(QPainter& painter, int value) const {
    const QColor colour = column_colour(value);
    const QColor pale = paler(colour);
    const double shown = std::clamp(value, min_, max_);
    const double h = (shown - min_) / (max_ - min_) * SCALE_HEIGHT + HEIGHT_OFFSET;
    QLinearGradient column_fill(0, 0, 5, 0);
    column_fill.setSpread(QGradient::ReflectSpread);
    column_fill.setColorAt(0, pale);
    column_fill.setColorAt(1, colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(column_fill);
    painter.drawRect(QRectF(-5, std::trunc(Y_OFFSET + (SCALE_HEIGHT - h)), 10, std::trunc(h)));
    QRadialGradient bulb_fill(QPointF(0, 267), 10, QPointF(-5, 262));
    bulb_fill.setSpread(QGradient::ReflectSpread);
    bulb_fill.setColorAt(0, pale);
    bulb_fill.setColorAt(1, colour);
    painter.setBrush(bulb_fill);
    painter.drawEllipse(QRectF(-10, 258, 20, 20));
}

void Scale_Thermometer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 4.0, 0);
    painter.scale(height() / 300.0, height() / 300.0);

    if (value_) {
        paint_column(painter, *value_);
    }
    // The glass.
    QPainterPath tube;
    tube.moveTo(-7.5, 257);
    tube.quadTo(-12.5, 263, -12.5, 267.5);
    tube.quadTo(-12.5, 278, 0, 280);
    tube.quadTo(12.5, 278, 12.5, 267.5);
    tube.moveTo(12.5, 267.5);
    tube.quadTo(12.5, 263, 7.5, 257);
    tube.lineTo(7.5, 25);
    tube.quadTo(7.5, 12.5, 0, 12.5);
    tube.quadTo(-7.5, 12.5, -7.5, 25);
    tube.lineTo(-7.5, 257);
    QLinearGradient glass(-2, 0, 12.5, 0);
    glass.setSpread(QGradient::ReflectSpread);
    glass.setColorAt(0, QColor(255, 255, 255, 0));
    glass.setColorAt(1, QColor(0, 255, 150, 170));
    painter.setPen(Qt::black);
    painter.setBrush(glass);
    painter.drawPath(tube);

    // Ticks, and a number at every fourth.
    const int ticks = 4 * (numPoints_ - 1);
    const int spacing = 212 / ticks + 1;
    QFont font("Arial", fnt_sz_);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    for (int i = 0; i <= ticks; ++i) {
        const double y = 30 + i * spacing;
        double length = 6;
        double pen_width = 0.6;
        if (i % 4 == 0) {
            length = 12;
            pen_width = 1.0;
        } else if (i % 2 == 0) {
            length = 8;
            pen_width = 0.8;
        }
        painter.setPen(QPen(Qt::black, pen_width));
        painter.drawLine(QPointF(-7, y), QPointF(-7 + length, y));
        if (i % 4 == 0) {
            const double number = max_ - static_cast<double>(i / 4) * (max_ - min_) / (numPoints_ - 1);
            painter.drawText(QPointF(X_OFFSET, y), QString::number(whole(number), 'f', 0));
        }
    }
}

}  // namespace tarvic
