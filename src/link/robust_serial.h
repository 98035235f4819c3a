#pragma once
// The port wrapper: stands in for the board's serial port. It obtains a port through its
// owner's connect function, reopens a port that is missing or closed before each read or write,
// and after a port error reconnects and repeats the failed operation once.

#include <functional>
#include <memory>
#include <string>

#include "link/serial_port.h"

namespace tarvic {

class robust_serial : public serial_port {
  public:
    // Called with the current port object (or null); returns an open port or null, and may
    // throw port_error.
    using connect_function =
        std::function<std::shared_ptr<serial_port>(std::shared_ptr<serial_port> current)>;

    // Without a port object the connect function runs at once; a port error from it leaves the
    // wrapper without a port until the next operation.
    explicit robust_serial(connect_function connect,
                           std::shared_ptr<serial_port> serial_object = nullptr);

    // The name of the port recorded by the last open check or reconnect; empty before.
    std::string port() const { return port_name_; }
    std::string name() const override { return port_name_; }
    bool is_open() const override;

    // Open check (no_serial_object "No serial connection" when no port can be had), then the
    // operation with one reconnect and retry after a port error.
    std::vector<std::uint8_t> read(std::size_t n) override;
    std::size_t write(std::span<const std::uint8_t> bytes) override;
    std::size_t bytes_waiting() override;

    // The port's time-outs, or the remembered ones when there is no port. Setting one remembers
    // it for every later port; a time-out must be set and not negative (assertion_failure).
    port_timeout read_timeout() const override;
    void set_read_timeout(port_timeout t) override;
    port_timeout write_timeout() const override;
    void set_write_timeout(port_timeout t) override;

    void close() override;
    // Closes the current port, asks the connect function for a new one and gives it the
    // remembered time-outs; true when a port was obtained and is open. False while released.
    bool reconnect();

    // Lends the board to another program (its firmware programming tool): closes the port, and
    // until reclaim_port no operation opens one again; they fail with no_serial_object instead.
    void release_port();
    // Ends the loan: the next operation opens the port again through the connect function.
    void reclaim_port();
    bool released() const { return released_; }

    std::shared_ptr<serial_port> serial_object() const { return serial_object_; }

  private:
    void open_check();
    template <typename Op>
    auto error_check(const char* accessor, Op op) -> decltype(op());
    void adopt(std::shared_ptr<serial_port> port);

    connect_function connect_;
    std::shared_ptr<serial_port> serial_object_;
    std::string port_name_;
    port_timeout remembered_read_;
    port_timeout remembered_write_;
    bool released_ = false;
};

}  // namespace tarvic
