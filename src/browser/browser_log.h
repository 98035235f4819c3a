#pragma once
// The register browser's own logger.

#include <string_view>

#include "core/console.h"

namespace tarvic::browser_log {

inline void info(std::string_view text) {
    console::log("board_io.customer_lab_gui", console::level::info, text);
}

}  // namespace tarvic::browser_log
