/*
 * Gives every SMBus operation a default body that throws not_implemented_error naming that
 * operation. A bus client overrides only the operations it offers, and a call to any other one
 * fails with a clear error instead of returning a made-up result.
 */
#include "link/smbus_interface.h"

#include <string>

#include "link/link_errors.h"

namespace tarvic {
namespace {

// [[noreturn]] lets each default body end in this call without a return statement of its own.
[[noreturn]] void not_offered(const char* operation) {
    throw not_implemented_error(std::string(operation) +
                                " is not implemented by this SMBus client");
}

}  // namespace

std::optional<int> SMBus_interface::alert_response(std::optional<bool>) {
    not_offered("alert_response");
}

bool SMBus_interface::read_smbalert() {
    not_offered("read_smbalert");
}

int SMBus_interface::read_byte(int, int, std::optional<bool>) {
    not_offered("read_byte");
}

int SMBus_interface::read_word(int, int, std::optional<bool>) {
    not_offered("read_word");
}

int SMBus_interface::receive_byte(int, std::optional<bool>) {
    not_offered("receive_byte");
}

bool SMBus_interface::send_byte(int, int, std::optional<bool>) {
    not_offered("send_byte");
}

int SMBus_interface::write_byte(int, int, int, std::optional<bool>) {
    not_offered("write_byte");
}

int SMBus_interface::write_word(int, int, int, std::optional<bool>) {
    not_offered("write_word");
}

}  // namespace tarvic
