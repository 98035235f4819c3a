#pragma once
// What a thermometer shows of its column, read off its picture.

#include <QColor>
#include <QImage>
#include <QRect>

#include "dashboard/scale_thermometer.h"

namespace tarvic::testing {

// The thermometer as painted on white.
inline QImage picture(Scale_Thermometer& t) {
    QImage image(t.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    t.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The column runs down the tube's axis (x = 37.5 pixels); sample just left of it, clear of the
// short ticks.
constexpr int column_x = 37;

enum class hue { none, red, green, blue };

inline hue hue_of(const QColor& c) {
    if (c.red() > c.green() + 40 && c.red() > c.blue() + 40) {
        return hue::red;
    }
    if (c.green() > c.red() + 40 && c.green() > c.blue() + 40) {
        return hue::green;
    }
    if (c.blue() > c.red() + 40 && c.blue() > c.green() + 40) {
        return hue::blue;
    }
    return hue::none;
}

inline hue hue_at(const QImage& image, int y) {
    return hue_of(image.pixelColor(column_x, y));
}

// How many pixels of the hue stand within the rectangle.
inline int pixels_of(const QImage& image, const QRect& area, hue wanted) {
    int found = 0;
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            found += hue_of(image.pixelColor(x, y)) == wanted ? 1 : 0;
        }
    }
    return found;
}

// The first pixel row from the top where the column (or the bulb) shows; -1 where the tube is
// empty.
inline int column_top(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        if (hue_at(image, y) != hue::none) {
            return y;
        }
    }
    return -1;
}

}  // namespace tarvic::testing
