#pragma once
// In-process adapters that put a simulated_board behind the link's serial-port interfaces, so
// that the board link, the board finder and the shell can be tested without hardware.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/serial_port.h"
#include "sim/simulated_board.h"

namespace tarvic::sim {

inline constexpr const char* default_board_device = "sim://EVB7315";
inline constexpr std::uint16_t board_vid = 0x1272;
inline constexpr std::uint16_t board_pid = 0x8005;

// A port wired to a board. A write hands the bytes to the board (and fails with
// write_timeout_error while the board stalls writes and the write time-out runs out); a read
// waits for the board's answer under the read time-out. Once the board is unplugged every
// operation but close throws port_error, also after a replug: open the port again.
class in_process_port : public serial_port {
  public:
    // The board must outlive the port.
    in_process_port(simulated_board& board, std::string name, port_timeouts timeouts = {});
    ~in_process_port() override;

    void close() override;
    bool is_open() const override;
    std::string name() const override { return name_; }
    std::vector<std::uint8_t> read(std::size_t n) override;
    std::size_t write(std::span<const std::uint8_t> bytes) override;
    std::size_t bytes_waiting() override;
    port_timeout read_timeout() const override { return timeouts_.read; }
    void set_read_timeout(port_timeout t) override { timeouts_.read = t; }
    port_timeout write_timeout() const override { return timeouts_.write; }
    void set_write_timeout(port_timeout t) override { timeouts_.write = t; }

    // Called once when the port closes (the port system uses it to free the device).
    void on_close(std::function<void()> fn) { on_close_ = std::move(fn); }

  private:
    void require_alive() const;

    simulated_board& board_;
    std::string name_;
    port_timeouts timeouts_;
    unsigned generation_;
    bool open_ = true;
    std::function<void()> on_close_;
};

// A port system of simulated devices: the board as "sim://EVB7315" with VID 0x1272 / PID
// 0x8005 while it is plugged in, further boards, and silent ports that never answer. A device
// opens once at a time: a second open while the first is held fails with port_error, like a
// busy serial port. Boards must outlive the port system and its ports.
class in_process_port_system : public port_system {
  public:
    explicit in_process_port_system(simulated_board& board,
                                    std::string device = default_board_device);
    ~in_process_port_system() override;

    void add_board(simulated_board& board, std::string device, std::uint16_t vid = board_vid,
                   std::uint16_t pid = board_pid);
    // A listed port that takes every write and never answers (another USB serial device, or a
    // board-like device that does not qualify).
    void add_silent_port(port_info info);

    std::vector<port_info> list_ports() override;
    std::unique_ptr<serial_port> open(const std::string& device,
                                      port_timeouts timeouts = {}) override;

  private:
    struct device;
    std::vector<std::shared_ptr<device>> devices_;
};

}  // namespace tarvic::sim
