// The pixmap cache, once off, keeps no pixmap and so no name: what the programs rely on to paint
// style-sheeted buttons all day without growing.
#include <gtest/gtest.h>
#include <QPixmap>
#include <QPixmapCache>

#include "browser/pixmap_cache.h"

TEST(PixmapCache, OnceOffItKeepsNoPixmapUnderAnyName) {
    tarvic::turn_off_pixmap_cache();
    QPixmap painted(8, 8);
    painted.fill(Qt::red);
    EXPECT_FALSE(QPixmapCache::insert("painted", painted));
    QPixmap found;
    EXPECT_FALSE(QPixmapCache::find("painted", &found));
}
