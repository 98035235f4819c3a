/*
 * Builds the pages' fixed-size widgets. Each factory first refuses options without a name, then
 * creates its Qt widget under the given parent. One shared step gives it the name, size and style
 * sheet, and the tooltip when there is one. After that, each factory adds only what its kind
 * needs: font, alignment, frame or click handler. VLabel is the one widget drawn here by hand: it
 * paints its text turned a quarter turn, and Widget_VLabel wraps it in a plain label so that it is
 * placed like the other labels.
 */
#include "shell/widget_factories.h"

#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace tarvic {

namespace {

// Throws std::invalid_argument naming the factory; nothing is built for options whose name is
// empty.
void require_name(const widget_options& options, const char* factory) {
    if (options.name.isEmpty()) {
        throw std::invalid_argument(std::string(factory) + " - 'Name' should be declared...!");
    }
}

// Object name, fixed size, style sheet and tooltip: what every factory sets.
template <typename W>
W* made(W* widget, const widget_options& options) {
    widget->setObjectName(options.name);
    // Width and height default to zero, so options that leave them out give a widget of no size.
    widget->setFixedSize(options.width, options.height);
    widget->setStyleSheet(options.style_sheet);
    if (!options.tooltip.isEmpty()) {
        widget->setToolTip(options.tooltip);
    }
    return widget;
}

void set_font_and_alignment(QLabel* label, const widget_options& options) {
    if (options.font) {
        label->setFont(*options.font);
    }
    if (options.alignment) {
        label->setAlignment(*options.alignment);
    }
}

// Labels and group boxes draw no background of their own.
void transparent(QWidget* widget) {
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(false);
}

}  // namespace

VLabel::VLabel(const QString& text, int width, int height, const QFont& font, QWidget* parent)
    : QWidget(parent), text_(text) {
    setFixedWidth(width);
    setFixedHeight(height);
    setFont(font);
    // Only this exact text is moved: its start shifts 15 pixels along the rotated baseline, and
    // the baseline lies a third of the width in, e.g. 15 for a width of 45. Every other text is
    // drawn at 0, 0.
    if (text == "CHARGER OFF") {
        text_offset_ = 15;
        baseline_offset_ = width / 3;
    }
}

void VLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    // Moving the origin to the bottom-left corner and turning by -90 degrees makes x run up the
    // widget and y run to the right, so the text reads from bottom to top.
    painter.translate(0, height() - 1);
    painter.rotate(-90);
    if (!text_.isEmpty()) {
        painter.drawText(text_offset_, baseline_offset_, text_);
    }
}

QWidget* Widget_Layer(const widget_options& options, QWidget* parent) {
    require_name(options, "Widget_Layer");
    return made(new QWidget(parent), options);
}

QLabel* Widget_Label(const widget_options& options, QWidget* parent) {
    require_name(options, "Widget_Label");
    auto* label = made(new QLabel(options.text, parent), options);
    set_font_and_alignment(label, options);
    label->setFrameShape(QFrame::NoFrame);
    transparent(label);
    return label;
}

QLabel* Widget_VLabel(const widget_options& options, QWidget* parent) {
    require_name(options, "Widget_VLabel");
    auto* label = made(new QLabel(parent), options);
    auto* layout = new QVBoxLayout(label);
    // Without a font in the options, the VLabel gets a default-constructed QFont.
    layout->addWidget(new VLabel(options.text, options.width, options.height,
                                 options.font.value_or(QFont()), label));
    if (options.alignment) {
        label->setAlignment(*options.alignment);
    }
    label->setFrameShape(QFrame::NoFrame);
    transparent(label);
    return label;
}

QLineEdit* Widget_TextEdit(const widget_options& options, QWidget* parent) {
    require_name(options, "Widget_TextEdit");
    auto* edit = made(new QLineEdit(options.text, parent), options);
    if (options.font) {
        edit->setFont(*options.font);
    }
    if (options.alignment) {
        edit->setAlignment(*options.alignment);
    }
    edit->setFrame(true);
    return edit;
}

QLCDNumber* Widget_LCD(const widget_options& options, int digit_count, QWidget* parent) {
    require_name(options, "Widget_LCD");
    auto* lcd = made(new QLCDNumber(digit_count, parent), options);
    lcd->setSegmentStyle(QLCDNumber::Flat);
    lcd->setFrameShape(QFrame::Panel);
    lcd->setFrameShadow(QFrame::Raised);
    return lcd;
}

QPushButton* Widget_PushButton(const widget_options& options, std::function<void()> handler,
                               QWidget* parent) {
    require_name(options, "Widget_PushButton");
    auto* button = made(new QPushButton(options.text, parent), options);
    if (options.font) {
        button->setFont(*options.font);
    }
    if (handler) {
        // The button is the connection's context, so the connection ends when the button is
        // deleted; an empty handler leaves the button unconnected.
        QObject::connect(button, &QPushButton::clicked, button, [handler] { handler(); });
    }
    return button;
}

QGroupBox* Widget_GroupBox(const widget_options& options, QWidget* parent) {
    require_name(options, "Widget_GroupBox");
    auto* box = made(new QGroupBox(options.text, parent), options);
    if (options.font) {
        box->setFont(*options.font);
    }
    if (options.alignment) {
        box->setAlignment(*options.alignment);
    }
    transparent(box);
    return box;
}

QFrame* Widget_Frame(const widget_options& options, int line_width, int mid_line_width,
                     QFrame::Shape shape, QFrame::Shadow shadow, QWidget* parent) {
    require_name(options, "Widget_Frame");
    auto* frame = made(new QFrame(parent), options);
    frame->setLineWidth(line_width);
    frame->setMidLineWidth(mid_line_width);
    frame->setFrameShape(shape);
    frame->setFrameShadow(shadow);
    return frame;
}

}  // namespace tarvic
