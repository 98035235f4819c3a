#pragma once
// The start check of the serial-port library that lists the ports (Qt Serial Port). Every program
// that opens the board link runs it before anything else, so that a library without the USB
// port listing with vendor and product ids stops the start with a clear message.

#include <optional>
#include <string>

#include "core/error.h"

namespace tarvic {

// The serial-port library is missing or too old for the board link.
class serial_library_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(serial_library_error)
};

namespace serial_library {
// The first version that offers what the link uses of it: the port listing with USB vendor and
// product ids (Qt Serial Port came to Qt 6 with 6.2).
inline constexpr const char* usable_version = "6.2";
// The version the link is built and tested with; older usable ones earn a warning.
inline constexpr const char* preferred_version = "6.4";
}  // namespace serial_library

// Checks the library of the version given (none: the library was not found). Silent from the
// preferred version on; prints a warning for a usable older one; otherwise prints or raises the
// reason as a serial_library_error.
void check_serial_library(const std::optional<std::string>& version_found);

// The same check on the library this process runs with.
void check_serial_library();

}  // namespace tarvic
