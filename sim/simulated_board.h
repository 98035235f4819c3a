#pragma once
// The simulated EVB7315 board: its USB serial bridge (the identity queries "i" and "I") and the
// firmware's SMBus module at Tramlet id 32, in front of a chip model of the board's edition.
//
// The host side is a byte stream: `receive` takes what the host writes, `read_output` hands out
// what the board answers, each reply becoming available after the reply latency. Everything is
// thread-safe; the adapters (in_process_port.h, the tarvic-board-sim program) build on this.
//
//   tarvic::sim::manual_clock clock;
//   tarvic::sim::simulated_board board({.edition = "WQ1", .clock = &clock});
//   tarvic::sim::in_process_port_system ports(board);   // lists "sim://EVB7315", 1272:8005
//   board.inject(tarvic::sim::fault_kind::nack, 0x3A);   // NACK every read of 0x3A
//   board.unplug();                                       // open ports now throw port_error

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/board_clock.h"
#include "sim/chip_model.h"
#include "sim/fault.h"

namespace tarvic::sim {

// One exchange as the board saw it, for tests.
struct transaction {
    enum class type { identity, smbus };
    type kind = type::smbus;
    std::uint16_t client_id = 0;        // source id of the request packet (0 for identity)
    std::vector<std::uint8_t> request;  // the request payload, or the query byte
    std::vector<std::uint8_t> reply;    // the reply payload or text as built; empty when none
    std::vector<fault_kind> faults;     // the faults that hit this exchange
};

struct board_options {
    std::string edition = "KP0";
    std::string firmware_version = "1.4.2";
    // The chip model's time base; a real clock when none is given. Must outlive the board.
    const board_clock* clock = nullptr;
    // Real time from a request to its reply.
    std::chrono::microseconds reply_latency{0};
    // Extra real time for replies hit by fault_kind::late_reply.
    std::chrono::microseconds late_reply_delay{250000};
    // Answers to "i" and "I" in place of the board's own (taken verbatim, not checked).
    std::optional<std::string> answer_i{};
    std::optional<std::string> answer_I{};
    // Called with each exchange as it is logged, under the board's lock: it must not call back
    // into the board.
    std::function<void(const transaction&)> on_transaction{};
};

class simulated_board {
  public:
    using time_point = std::chrono::steady_clock::time_point;
    static constexpr std::uint16_t smbus_module_id = 32;
    static constexpr const char* board_name = "EVB7315";

    using options = board_options;

    // Throws std::invalid_argument for an unknown edition or identity answers over 50 bytes.
    explicit simulated_board(options opts = {});
    ~simulated_board();
    simulated_board(const simulated_board&) = delete;
    simulated_board& operator=(const simulated_board&) = delete;

    // --- host side of the wire ---
    // Bytes the host writes; requests are answered at once (replies queue for read_output).
    void receive(std::span<const std::uint8_t> bytes);
    // Up to n answer bytes, waiting until n are available or the deadline passes (none: wait
    // for ever). Returns nothing when the board was unplugged since `generation`.
    std::optional<std::vector<std::uint8_t>> read_output(std::size_t n,
                                                         std::optional<time_point> deadline,
                                                         unsigned generation);
    std::size_t output_available();
    // When the next queued answer byte becomes available, if any is queued.
    std::optional<time_point> next_output_at();

    // --- plugging ---
    bool plugged_in() const;
    // Changes on every unplug: a port opened in an earlier generation is dead.
    unsigned generation() const;
    void unplug();
    // Plugs the board in again; with an edition, the board now carries a fresh chip of it.
    void replug(std::optional<std::string> edition = std::nullopt);
    std::string edition() const;

    // --- faults ---
    void inject(fault_kind kind, std::optional<std::uint8_t> command_code = std::nullopt,
                std::optional<int> times = std::nullopt);
    // A rule with every setting; a share outside (0, 1] or a count below 1 is refused
    // (std::invalid_argument). Shares are drawn from a fixed seed: a run repeats.
    void inject(const fault_rule& rule);
    // Clears every fault and releases a write stall.
    void clear_faults();
    // While stalled, the host's writes do not complete (adapters honour their write time-out).
    void set_write_stall(bool on);
    bool write_stalled() const;
    // Waits until writes flow again or the deadline passes; true when they flow.
    bool wait_write_ready(std::optional<time_point> deadline);
    void set_reply_latency(std::chrono::microseconds latency);

    // --- inspection ---
    // The exchanges so far (a long-running board keeps at least the last 5000).
    std::vector<transaction> transactions() const;
    void clear_transactions();
    // Register access as over the bus, bypassing the wire (nothing for a NACK).
    std::optional<std::uint16_t> read_register(std::uint8_t code);
    bool write_register(std::uint8_t code, std::uint16_t value);
    // Whether the chip holds a register at the code, and whether the host may write it.
    register_access access(std::uint8_t code) const;
    bool smbalert_active();

    // --- the board's surroundings ---
    // Opens or connects the battery's thermistor (chip_model::set_thermistor_open).
    void set_thermistor_open(bool open);
    // Sets the cell count the chip reports (chip_model::set_reported_cell_count).
    void set_reported_cell_count(unsigned count);

  private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace tarvic::sim
