#include "browser/pixmap_cache.h"

#include <QPixmapCache>

namespace tarvic {

void turn_off_pixmap_cache() {
    // A cache that holds nothing takes no pixmap, and so no name either.
    QPixmapCache::setCacheLimit(0);
}

}  // namespace tarvic
