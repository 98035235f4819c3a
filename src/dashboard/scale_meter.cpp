#include "dashboard/scale_meter.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTransform>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "dashboard/page_look.h"
#include "shell/custom_widgets.h"

namespace tarvic {

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

double round_to(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

QUrl scene_url(const QString& qmlfile) {
    const QString path =
        QDir::cleanPath(QDir::isAbsolutePath(qmlfile) ? qmlfile : get_resource_path(qmlfile));
    return path.startsWith(":/") ? QUrl("qrc" + path) : QUrl::fromLocalFile(path);
}

// One engine for every meter of the process, owned by the application object: a meter with an
// engine of its own would start a loader thread and compile the scenes again for itself, and take
// all of that down again at the end of every pass of the start-up loop.
QQmlEngine* scene_engine() {
    static QPointer<QQmlEngine> engine;
    if (!engine) {
        engine = new QQmlEngine(QCoreApplication::instance());
    }
    return engine;
}

QString error_texts(const QList<QQmlError>& errors) {
    QStringList texts;
    for (const QQmlError& error : errors) {
        texts << error.toString();
    }
    return texts.join("; ");
}

}  // namespace

Scale_Meter::Scale_Meter(const meter_options& o, QWidget* parent)
    : QQuickWidget(scene_engine(), parent),
      min_(o.min),
      max_(o.max),
      numPoints_(o.numPoints),
      radius_(o.radius),
      spread_(o.spread),
      angledNumbers_(o.angledNumbers),
      fnt_sz_(o.fnt_sz),
      label_(o.label),
      unit_(o.unit),
      width_(o.width),
      height_(o.height) {
    if (o.name.isEmpty()) {
        throw std::invalid_argument("Name for Scale_Meter should be declared...!");
    }
    // Numbers are spaced by (max - min) / (numPoints - 1) and flags by (v - min) / (max - min).
    if (o.numPoints < 2) {
        throw std::invalid_argument("Scale_Meter - numPoints should be at least 2...!");
    }
    if (!(o.max > o.min)) {
        throw std::invalid_argument("Scale_Meter - max should be greater than min...!");
    }
    setObjectName(o.name);
    setStyleSheet("QQuickWidget { background-color: transparent; background-repeat: no-repeat;}");
    setBackgroundRole(QPalette::Window);
    if (spread_ == 0.25) {
        setFixedSize(width_, height_ / 2);
    } else if (spread_ == 0.75) {
        setFixedSize(width_, height_);
    }
    value_ = min_;
    notification_.value = min_;
    low_.value = min_;
    high_.value = max_;

    if (o.qmlfile.isEmpty()) {
        throw std::invalid_argument("QML File name is required to build meter base...!");
    }
    setSource(scene_url(o.qmlfile));
    if (qobject_cast<QQuickItem*>(rootObject()) == nullptr) {
        throw std::runtime_error(("Scale_Meter - cannot load the scene " + o.qmlfile + ": " +
                                  error_texts(errors()))
                                     .toStdString());
    }
    drawMeter();
}

// Qt's software renderer frees the textures it made of a scene's images, and the scene's nodes,
// only while it syncs the scene, and the view leaves out that last sync when it goes: each pass of
// the start-up loop would leave its meters' images behind. So the scene goes first (its images are
// loaded uncached, so they go with it) and one more sync frees what it leaves.
Scale_Meter::~Scale_Meter() {
    if (quickWindow()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        setSource(QUrl());
        grabFramebuffer();
    }
}

// Moving the widget into another window can make the view build its scene anew (with OpenGL,
// unless the application shares its contexts), with a new background colour; the new scene is
// drawn before it is shown.
void Scale_Meter::showEvent(QShowEvent* event) {
    QQuickWidget::showEvent(event);
    // Around its face the scene shows the window's own colour. (A transparent view would have
    // to stack on top of everything, its own flags included.)
    setClearColor(window()->palette().color(QPalette::Window));
    if (rootObject() != drawn_scene_) {
        drawMeter();
        needle_moved_ = false;  // a new scene has no needle position yet
        set_value(value_);
    }
}

QVariant Scale_Meter::call_scene(const char* function, const QVariantList& arguments) {
    QVariant result;
    QGenericArgument args[4];
    for (qsizetype i = 0; i < arguments.size() && i < 4; ++i) {
        args[i] = Q_ARG(QVariant, arguments[i]);
    }
    const bool called =
        QMetaObject::invokeMethod(rootObject(), function, Q_RETURN_ARG(QVariant, result), args[0],
                                  args[1], args[2], args[3]);
    if (!called) {
        throw std::runtime_error(std::string("Scale_Meter - the scene offers no ") + function);
    }
    return result;
}

void Scale_Meter::drawMeter() {
    auto* scene = qobject_cast<QQuickItem*>(rootObject());
    // The scene takes the constructor's size, around whose middle the flags are placed: the
    // dial fills the widget, the scale is twice as high as the widget, which shows its top half.
    if (width_ > 0 && height_ > 0) {
        scene->setSize(QSizeF(width_, height_));
    }
    drawn_scene_ = scene;
    if (!label_.isEmpty()) {
        call_scene("setLabel", {label_});
    }
    if (!unit_.isEmpty()) {
        call_scene("setUnit", {unit_});
    }
    const double scene_width = call_scene("getQMLwidth", {}).toDouble();
    const double scene_height = call_scene("getQMLheight", {}).toDouble();

    half_spread_ = spread_ * 180;
    const double step = 2 * half_spread_ / (numPoints_ - 1);
    const double cx = scene_width / 2 - 2;
    const double cy = scene_height / 2 - 2;

    call_scene("configNeedleAngle", {half_spread_, min_, max_});
    call_scene("construct_TextBoxes", {numPoints_});
    for (int i = 0; i < numPoints_; ++i) {
        const double angle = -half_spread_ + i * step;
        const double x = cx + radius_ * std::sin(radians(angle));
        const double y = cy - radius_ * std::cos(radians(angle));
        const double number = round_to(min_ + (max_ - min_) / (numPoints_ - 1) * i, 1);
        call_scene("setText", {i, number});
        call_scene("setTextPosition", {i, x, y - 2});
        call_scene("setFontScale", {i, fnt_sz_});
        // Upright numbers when they are not turned along the scale.
        call_scene("setTextAngle", {i, angledNumbers_ ? angle : 0.0});
    }
    for (int j = 0; j + 1 < numPoints_; ++j) {
        const double angle = -half_spread_ + (j + 0.5) * step;
        const double x = cx + (radius_ - 10) * std::sin(radians(angle));
        const double y = cy - (radius_ - 10) * std::cos(radians(angle));
        call_scene("setMarkPosition", {j, x, y - 2});
        // A tick always points at the centre, turned or not.
        call_scene("setMarkAngle", {j, angle});
    }
}

// The scene eases the needle over a few frames at every move; a move too small to see (under a
// pixel where the scale's numbers stand) keeps the value but spares the scene those frames.
void Scale_Meter::set_value(double v) {
    value_ = v;
    const double degrees = std::abs(v - needle_value_) / (max_ - min_) * 360.0 * spread_;
    const double one_pixel = radius_ > 0 ? 180.0 / std::numbers::pi / radius_ : 0.0;
    if (needle_moved_ && degrees < one_pixel) {
        return;
    }
    needle_moved_ = true;
    needle_value_ = v;
    call_scene("updateMessage", {value_});
}

void Scale_Meter::make_flag(flag& f, const QString& image, QSize size) {
    if (image.isEmpty()) {
        throw std::invalid_argument("Image File name is required to construct meter flag...!");
    }
    f.source = QImage(image);  // an unreadable file gives an empty flag
    delete f.label;
    f.label = new QLabel(this);
    f.drawn.reset();
    f.label->setFixedSize(size);
    f.label->setAlignment(Qt::AlignCenter);
    f.label->setStyleSheet(flag_caption_style);
    f.label->setPixmap(QPixmap::fromImage(f.source));
    f.label->hide();
}

void Scale_Meter::set_Notification_Flag(const QString& image) {
    make_flag(notification_, image, QSize(60, 50));
}

void Scale_Meter::set_Threshold_Low_Flag(const QString& image) {
    make_flag(low_, image, QSize(50, 50));
}

void Scale_Meter::set_Threshold_High_Flag(const QString& image) {
    make_flag(high_, image, QSize(50, 50));
}

Scale_Meter::flag* Scale_Meter::flag_of(QLabel* label) {
    if (label == nullptr) {
        throw std::invalid_argument("Define Flag object...!");
    }
    for (flag* f : {&notification_, &low_, &high_}) {
        if (f->label == label) {
            return f;
        }
    }
    throw std::invalid_argument(
        ("Unknown Object ! - QLabel(\"" + label->objectName() + "\")").toStdString());
}

double Scale_Meter::on_scale(const flag& f) const {
    return f.kind == flag_kind::notification ? f.value : f.value * threshold_factor_;
}

void Scale_Meter::drawFlag(QLabel* label) {
    flag& f = *flag_of(label);
    const double angle =
        std::clamp((on_scale(f) - min_) / (max_ - min_) * 2 * half_spread_ - half_spread_,
                   -half_spread_, half_spread_);

    double radius = 0;
    double cx = 0;
    double cy = 0;
    if (f.kind == flag_kind::notification) {
        radius = radius_ + 28;
        cx = width_ / 2;
        cy = height_ / 2;
    } else if (spread_ == 0.25) {
        radius = radius_ + 20;
        cx = width_ / 2 - 2;
        cy = height_ / 2 - 2;
    } else {
        radius = radius_ + 15;
        cx = width_ / 2 - 2;
        cy = height_ / 2 - 4;
    }
    const QSize size = f.label->size();
    const int x = static_cast<int>(cx + radius * std::sin(radians(angle)) - size.width() / 2);
    const int y = static_cast<int>(cy - radius * std::cos(radians(angle)) - size.height() / 2);
    f.label->move(x, y);
    // Each turn starts from the source image, so turning never blurs it.
    f.label->setPixmap(QPixmap::fromImage(
        f.source.transformed(QTransform().rotate(angle), Qt::SmoothTransformation)));
    update();
}

void Scale_Meter::apply_flag_rule(flag& f) {
    if (f.label == nullptr) {
        return;  // the owner made no such flag
    }
    const double place = on_scale(f);
    if (f.drawn == std::pair{f.on, place}) {
        return;  // every batch repeats the settings; only a change moves the flag
    }
    f.drawn = std::pair{f.on, place};
    const bool inside = round_to(min_, 3) - 0.001 < place && place < round_to(max_, 3) + 0.001;
    f.label->setVisible(f.on && inside);
    if (f.on) {
        drawFlag(f.label);
    }
}

void Scale_Meter::show_threshold(const QPointer<alert_box>& box, double threshold) {
    if (box) {
        box->show_limit(decimal_text(threshold));
    }
}

void Scale_Meter::update_Message_Notification(double val) {
    notification_.value = round_to(val, 2);
    apply_flag_rule(notification_);
}

void Scale_Meter::update_Message_Threshold_L(double val) {
    low_.value = round_to(val, 2);
    apply_flag_rule(low_);
    show_threshold(alerts_LO, low_.value);
}

void Scale_Meter::update_Message_Threshold_H(double val) {
    high_.value = round_to(val, 2);
    apply_flag_rule(high_);
    show_threshold(alerts_HI, high_.value);
}

void Scale_Meter::set_threshold_factor(double factor) {
    if (factor == threshold_factor_) {
        return;
    }
    threshold_factor_ = factor;
    apply_flag_rule(low_);
    apply_flag_rule(high_);
}

void Scale_Meter::display_Notification(bool on) {
    notification_.on = on;
    update_Message_Notification(notification_.value);
}

void Scale_Meter::display_Threshold_L(bool on) {
    low_.on = on;
    update_Message_Threshold_L(low_.value);
}

void Scale_Meter::display_Threshold_H(bool on) {
    high_.on = on;
    update_Message_Threshold_H(high_.value);
}

void Scale_Meter::update_ToolTip_internal(const std::string& field, const QString& text) {
    if (field == "input_undervoltage_setting" || field == "iin_limit_target") {
        if (notification_.label != nullptr) {
            notification_.label->setToolTip(text);
        }
        return;
    }
    const std::string name = objectName().toStdString();
    if (tooltips_.apply(name, field, text, low_.label, high_.label)) {
        return;
    }
    if (field == name) {
        setToolTip(text);
    }
}

QString Scale_Meter::decimal_text(double v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    std::string text(buffer, end);
    if (text.find_first_of(".en") == std::string::npos) {
        text += ".0";
    }
    return QString::fromStdString(text);
}

}  // namespace tarvic
