#pragma once
// A failed write as the user reads it on the status line and in the write dialog: what happened,
// in words ("the chip refused the write (NACK)"). The console keeps the failure's kind and the
// link's own text, which tell an engineer more.

#include <exception>
#include <string>

namespace tarvic {

// The reason a write failed, for every kind of failure the board link, the serial port and the
// chip object raise while writing; a failure of another kind by its own text.
std::string write_failure_words(const std::exception& failure);

}  // namespace tarvic
