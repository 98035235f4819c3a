#pragma once
// The register browser as the main window's Engineering tab: a tab group on the chip object of
// the pass, with the operations through which the session feeds it and switches its active view.

#include "shell/engineering_tab.h"

namespace tarvic {

class Tarvic;

// Builds the tab group; its parent is set when the window places it in its "Engineering" widget.
engineering_tab register_browser_tab(const Tarvic& chip);

}  // namespace tarvic
