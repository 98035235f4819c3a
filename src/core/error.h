#pragma once
// The one base of every failure the system raises (board link, serial ports, chip engine), and
// the error object that results carry in place of a value.

#include <memory>
#include <stdexcept>
#include <string>

namespace tarvic {

class error;
using error_ptr = std::shared_ptr<const error>;

class error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The exact kind's name as the system's texts use it ("i2c_error", "receive_timeout").
    virtual const char* kind() const noexcept = 0;
    // An immutable copy of this error, of its exact kind, to stand in a result.
    virtual error_ptr clone() const = 0;
};

// Defines the two overrides of a concrete error class: TARVIC_ERROR_KIND(i2c_error).
#define TARVIC_ERROR_KIND(cls)                                                 \
    const char* kind() const noexcept override { return #cls; }               \
    ::tarvic::error_ptr clone() const override { return std::make_shared<cls>(*this); }

}  // namespace tarvic
