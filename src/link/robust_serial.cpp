/*
 * Implements the port wrapper. read, write and bytes_waiting first run open_check, which gets a
 * port through connect_ when there is none or it is closed. The operation then runs inside
 * error_check, which on a port_error calls reconnect and repeats the operation once. adopt
 * installs each port that comes from open_check or reconnect, records its name and gives it the
 * remembered time-outs. released_ stops any reopening between release_port and reclaim_port.
 */
#include "link/robust_serial.h"

#include "core/console.h"
#include "link/link_errors.h"

namespace tarvic {
namespace {

constexpr const char* logger = "board_io.portable_tramlet_api";

void debug(std::string_view text) {
    console::log(logger, console::level::debug, text);
}

void check_timeout(port_timeout t) {
    // An empty time-out is refused along with a negative one, so no time-out set through the
    // wrapper can block without limit.
    if (!t || t->count() < 0)
        throw assertion_failure("a time-out must be a number of seconds >= 0");
}

}  // namespace

robust_serial::robust_serial(connect_function connect, std::shared_ptr<serial_port> serial_object)
    : connect_(std::move(connect)), serial_object_(std::move(serial_object)) {
    if (!connect_)
        throw assertion_failure("connect_function must be a function or method");
    // A supplied port is used as it is; no time-out is remembered until a setter runs.
    if (serial_object_)
        return;
    try {
        // The result bypasses adopt, so port_name_ stays empty until the first open check.
        serial_object_ = connect_(nullptr);
    } catch (const port_error& e) {
        debug(std::string("Caught exception while trying to create initial serial_object\n  ") +
              e.kind() + "(" + e.what() + ")");
    }
}

bool robust_serial::is_open() const {
    return serial_object_ && serial_object_->is_open();
}

// A port from the connect function gets the remembered time-outs, so that no port of the link
// can block its caller for ever.
void robust_serial::adopt(std::shared_ptr<serial_port> port) {
    serial_object_ = std::move(port);
    if (!serial_object_)
        return;
    port_name_ = serial_object_->name();
    // Only a remembered time-out is applied; otherwise the port keeps its own.
    if (remembered_write_ && serial_object_->write_timeout() != remembered_write_)
        serial_object_->set_write_timeout(remembered_write_);
    if (remembered_read_ && serial_object_->read_timeout() != remembered_read_)
        serial_object_->set_read_timeout(remembered_read_);
}

void robust_serial::open_check() {
    debug("open_check");
    // Checked first, so a lent port is never reopened here.
    if (released_)
        throw no_serial_object("The board's port is lent to its firmware programming tool");
    if (!is_open()) {
        // The connect function receives the current port, which may be closed or null; a null
        // result ends in no_serial_object.
        adopt(connect_(serial_object_));
        if (!serial_object_)
            throw no_serial_object("No serial connection");
    }
    port_name_ = serial_object_->name();
}

template <typename Op>
auto robust_serial::error_check(const char* accessor, Op op) -> decltype(op()) {
    debug("error_check");
    debug(std::string(":::::: ") + accessor);
    try {
        return op();
    } catch (const port_error& e) {
        debug(std::string(e.kind()) + ": " + e.what());
        // When reconnecting fails, the original port_error is rethrown; when it succeeds, control
        // falls through to the retry below.
        if (!reconnect())
            throw;
    } catch (const std::exception& e) {
        // The cast lets the log name the link's own error kind; a plain std::exception is logged
        // as "exception".
        const auto* known = dynamic_cast<const error*>(&e);
        debug(std::string("*** Caught unexpected exception ") +
              (known ? known->kind() : "exception"));
        debug(std::string("*** ") + e.what());
        throw;
    }
    // The second attempt runs outside the try, so its failure goes straight to the caller.
    return op();
}

std::vector<std::uint8_t> robust_serial::read(std::size_t n) {
    open_check();
    return error_check("read", [&] { return serial_object_->read(n); });
}

std::size_t robust_serial::write(std::span<const std::uint8_t> bytes) {
    open_check();
    return error_check("write", [&] { return serial_object_->write(bytes); });
}

std::size_t robust_serial::bytes_waiting() {
    open_check();
    return error_check("in_waiting_getter", [&] { return serial_object_->bytes_waiting(); });
}

port_timeout robust_serial::read_timeout() const {
    return serial_object_ ? serial_object_->read_timeout() : remembered_read_;
}

port_timeout robust_serial::write_timeout() const {
    return serial_object_ ? serial_object_->write_timeout() : remembered_write_;
}

void robust_serial::set_read_timeout(port_timeout t) {
    check_timeout(t);
    // Setters skip open_check: without a port only the remembered value changes, and adopt applies
    // it to the next port.
    error_check("timeout_setter", [&] {
        if (serial_object_)
            serial_object_->set_read_timeout(t);
        remembered_read_ = t;
    });
}

void robust_serial::set_write_timeout(port_timeout t) {
    check_timeout(t);
    error_check("write_timeout_setter", [&] {
        if (serial_object_)
            serial_object_->set_write_timeout(t);
        remembered_write_ = t;
    });
}

void robust_serial::close() {
    // close does not try to get a port first; with none it throws no_serial_object.
    error_check("close", [&] {
        if (!serial_object_)
            throw no_serial_object("No serial connection");
        serial_object_->close();
    });
}

bool robust_serial::reconnect() {
    if (released_)
        return false;
    // The current port is closed before the connect function is asked for another one.
    if (serial_object_ && serial_object_->is_open())
        serial_object_->close();
    auto port = connect_(serial_object_);
    if (!port)
        return false;
    adopt(std::move(port));
    // True only when the new port is actually open.
    return serial_object_->is_open();
}

void robust_serial::release_port() {
    // While the flag is set, open_check throws and reconnect returns false.
    released_ = true;
    if (serial_object_)
        serial_object_->close();
}

void robust_serial::reclaim_port() {
    // Only the flag is cleared; the port is reopened by the next open check.
    released_ = false;
}

}  // namespace tarvic
