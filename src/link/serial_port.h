#pragma once
// The serial-port layer: a blocking port that whichever thread holds the link may call, the
// port enumeration, and the two error kinds that the board link relies on.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/error.h"

namespace tarvic {

// Time-outs are in seconds; sub-millisecond values are meaningful. No time-out means blocking.
using port_duration = std::chrono::duration<double>;
using port_timeout = std::optional<port_duration>;

// The port is absent, busy, gone or not permitted.
class port_error : public error {
  public:
    using error::error;
    port_error(std::string device, const std::string& text)
        : error(text), device_(std::move(device)) {}
    // The port's name as it was asked for; empty when the failure does not name it.
    const std::string& device() const noexcept { return device_; }
    TARVIC_ERROR_KIND(port_error)

  private:
    std::string device_;
};

// The port exists but another program holds it (or another open of it in this one).
class port_busy : public port_error {
  public:
    using port_error::port_error;
    TARVIC_ERROR_KIND(port_busy)
};

// No port of that name exists (a listed port whose device is gone).
class no_such_port : public port_error {
  public:
    using port_error::port_error;
    TARVIC_ERROR_KIND(no_such_port)
};

// A write did not complete within the write time-out.
class write_timeout_error : public port_error {
  public:
    using port_error::port_error;
    TARVIC_ERROR_KIND(write_timeout_error)
};

struct port_timeouts {
    port_timeout read{};
    port_timeout write{};
};

class serial_port {
  public:
    virtual ~serial_port() = default;

    virtual void close() = 0;  // closing twice is harmless
    virtual bool is_open() const = 0;
    virtual std::string name() const = 0;

    // Returns up to n bytes: fewer only when the read time-out ran out first.
    virtual std::vector<std::uint8_t> read(std::size_t n) = 0;
    // Returns the count written; throws write_timeout_error when the write time-out runs out.
    virtual std::size_t write(std::span<const std::uint8_t> bytes) = 0;
    virtual std::size_t bytes_waiting() = 0;

    virtual port_timeout read_timeout() const = 0;
    virtual void set_read_timeout(port_timeout t) = 0;
    virtual port_timeout write_timeout() const = 0;
    virtual void set_write_timeout(port_timeout t) = 0;
};

// A listed port; an id that the port does not report is 0 (no USB device carries 0).
struct port_info {
    std::string device;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    bool operator==(const port_info&) const = default;
};

// Where ports come from: the operating system, or an in-process simulated board in tests.
class port_system {
  public:
    virtual ~port_system() = default;
    // The ports that report a USB vendor id or product id.
    virtual std::vector<port_info> list_ports() = 0;
    // Throws port_error when the port is absent, busy or not permitted.
    virtual std::unique_ptr<serial_port> open(const std::string& device,
                                              port_timeouts timeouts = {}) = 0;
};

// The native ports of this machine: termios on POSIX, the comm API on Windows.
std::unique_ptr<serial_port> open_native_port(const std::string& device,
                                              port_timeouts timeouts = {});

// Parses TARVIC_EXTRA_PORTS items "PATH=VID:PID" (hex, separated by ';'). Malformed items are
// returned in `rejected` so that the caller can report them.
std::vector<port_info> parse_extra_ports(const std::string& text,
                                         std::vector<std::string>* rejected = nullptr);

// The machine's USB serial ports plus those that TARVIC_EXTRA_PORTS declares.
class native_port_system : public port_system {
  public:
    std::vector<port_info> list_ports() override;
    std::unique_ptr<serial_port> open(const std::string& device,
                                      port_timeouts timeouts = {}) override;
};

}  // namespace tarvic
