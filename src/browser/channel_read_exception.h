#pragma once
// A failed read of the register browser's channels, as a kind of its own, for code that wants to
// tell such a failure from the link's own errors.

#include "core/error.h"

namespace tarvic {

class ChannelReadException : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(ChannelReadException)
};

}  // namespace tarvic
