#include "dashboard/page_look.h"

#include <QFontMetrics>

namespace tarvic {

namespace {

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

}  // namespace tarvic
