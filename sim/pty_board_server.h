#pragma once
// Serves a simulated board on a pseudo-terminal, as the board's USB serial port would appear:
// the host opens the terminal's path, or a symbolic link kept pointing at it.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/board_sim_options.h"
#include "sim/simulated_board.h"

namespace tarvic::sim {

class pty_board_server {
  public:
    // Opens the first terminal. Throws std::runtime_error when no terminal can be made.
    pty_board_server(simulated_board& board, std::optional<std::string> link);
    ~pty_board_server();
    pty_board_server(const pty_board_server&) = delete;
    pty_board_server& operator=(const pty_board_server&) = delete;

    const std::string& path() const { return path_; }

    // Closes the terminal (the host sees its port go away) and unplugs the board.
    void unplug();
    // Plugs the board in again on a new terminal; returns its path.
    std::string replug(std::optional<std::string> edition);
    // While stalled, the host's writes do not complete (they run into its write time-out) and
    // nothing the host wrote before is read.
    void set_stalled(bool on);

    // Moves bytes both ways until `stop` is set or `until` passes.
    void serve(const std::atomic<bool>& stop, std::chrono::steady_clock::time_point until);

  private:
    void open_terminal();
    void close_terminal();
    void point_link();
    void hold_host_writes();
    void release_host_writes();
    void flush_output();
    int poll_timeout_ms(std::chrono::steady_clock::time_point until);

    simulated_board& board_;
    std::optional<std::string> link_;
    std::string path_;
    int master_ = -1;
    bool stalled_ = false;
    bool host_attached_ = false;
    int held_terminal_ = -1;  // the terminal's own side, kept open while it stops the host
    std::vector<std::uint8_t> pending_;  // answer bytes the terminal did not take yet
};

}  // namespace tarvic::sim
