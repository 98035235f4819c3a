#pragma once
// Qt's pixmap cache, which these programs leave off.
//
// Qt's styles cache what they paint under names made of the widget's palette, and a style sheet
// gives each paint of a push button (the alert boxes' CLR, the Dashboard's Clear) a palette of
// its own, so each paint adds a name. The Qt of Debian 12 (6.4) keeps a name for ever once its
// pixmap has left the cache, evicted or cleared, so a window left open all day would grow without
// end. Without the cache the styles paint the same pixels, only anew each time.

namespace tarvic {

// Call once the application object exists, before any window paints.
void turn_off_pixmap_cache();

}  // namespace tarvic
