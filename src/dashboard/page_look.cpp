/*
 * Sizes the pages' widgets by measuring text in the font actually in use. font_fitting shrinks a
 * font until a text fits a width. text_room and widen_to_fit grow a fixed-width line edit until a
 * text fits in it. widest_number and widest_field_text build the widest text a numeric range can
 * produce, for these measurements to use.
 */
#include "dashboard/page_look.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

#include "engine/tarvic.h"
#include "shell/field_formatter.h"

namespace tarvic {

namespace {

// The margin a line edit keeps between its contents and its text, on either side.
constexpr int line_edit_margin = 2;
// The loop stops once the size is at or below this, so a text that is still too wide comes back at
// that size and overflows.
constexpr double smallest_fitted_points = 5;

}  // namespace

QFont page_font(const QString& family, int point_size, bool bold) {
    return QFont(family, point_size, bold ? QFont::Bold : QFont::Normal);
}

QFont font_fitting(QFont font, const QString& text, int width) {
    while (font.pointSizeF() > smallest_fitted_points &&
           QFontMetrics(font).horizontalAdvance(text) > width) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    return font;
}

// The same geometry the line edit lays its text out in when it paints.
int text_room(const QLineEdit& entry) {
    QStyleOptionFrame option;
    option.initFrom(&entry);
    option.rect = entry.contentsRect();
    option.lineWidth =
        entry.hasFrame() ? entry.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &entry)
                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        entry.style()->subElementRect(QStyle::SE_LineEditContents, &option, &entry);
    const QMargins margins = entry.textMargins();
    const int cursor = entry.style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, &entry);
    // Example: a 100-pixel contents rectangle with no text margins and a 1-pixel cursor leaves 100
    // - 4 - 1 - 1 = 94 pixels of room.
    return contents.width() - margins.left() - margins.right() - 2 * line_edit_margin - 1 - cursor;
}

void widen_to_fit(QLineEdit& entry, const QString& text) {
    const int missing = QFontMetrics(entry.font()).horizontalAdvance(text) - text_room(entry);
    if (missing > 0) {
        // Only a shortfall widens the entry: 80 pixels of text in 74 pixels of room adds 6 to the
        // current width, and the fixed width keeps layouts from shrinking it again.
        entry.setFixedWidth(entry.width() + missing);
    }
}

QString widest_number(const QFont& font, double low, double high, int decimals) {
    const QFontMetrics metrics(font);
    QChar widest = '0';
    // Only a strictly wider digit replaces the current one, so '0' wins any tie.
    for (QChar digit = '1'; digit <= '9'; digit = QChar(digit.unicode() + 1)) {
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest)) {
            widest = digit;
        }
    }
    const double scale = std::pow(10.0, decimals);
    // The larger bound is rounded at the given decimals first. For example, -5 to 12.5 with 1
    // decimal and '8' as the widest digit gives "-88.8", while 9.96 at 1 decimal counts as 10.0
    // and so gets two whole digits.
    const double larger = std::round(std::max(std::fabs(low), std::fabs(high)) * scale) / scale;
    const qsizetype whole_digits = QString::number(std::floor(larger), 'f', 0).size();
    QString text = low < 0 ? "-" : "";
    text += QString(whole_digits, widest);
    if (decimals > 0) {
        text += "." + QString(decimals, widest);
    }
    return text;
}

QString widest_field_text(const Tarvic& chip, const std::string& field, const QFont& font,
                          int decimals, double scale) {
    // A field missing from the chip's map yields an empty text and never reaches field_formatter.
    if (!chip.module().has_entry(field)) {
        return {};
    }
    const auto range = field_formatter(chip, field).shown_range();
    return range ? widest_number(font, range->first * scale, range->second * scale, decimals)
                 : QString();
}

}  // namespace tarvic
