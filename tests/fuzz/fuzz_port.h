#pragma once
// A port for the fuzz targets: reads take what the target put in `waiting` and never wait;
// writes are taken whole. A target overrides what its board does.
//
// Since no read waits, the link's counted tries end every receive, and a target gives the link
// time-outs that no stall of the process can use up (stall_proof_timeout). With time-outs of
// milliseconds, a machine loaded past its cores could let one run out while the process was not
// running, and a property would fail by chance on an input that passes every time alone.

#include <algorithm>
#include <deque>

#include "link/serial_port.h"

namespace tarvic::fuzz {

inline constexpr port_duration stall_proof_timeout{24 * 3600.0};

class fuzz_port : public serial_port {
  public:
    void close() override {}
    bool is_open() const override { return true; }
    std::string name() const override { return "fuzz"; }
    std::vector<std::uint8_t> read(std::size_t n) override {
        auto take = std::min(n, waiting.size());
        std::vector<std::uint8_t> out(waiting.begin(),
                                      waiting.begin() + static_cast<std::ptrdiff_t>(take));
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(take));
        return out;
    }
    std::size_t write(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
    std::size_t bytes_waiting() override { return waiting.size(); }
    port_timeout read_timeout() const override { return {}; }
    void set_read_timeout(port_timeout) override {}
    port_timeout write_timeout() const override { return {}; }
    void set_write_timeout(port_timeout) override {}

    std::deque<std::uint8_t> waiting;
};

}  // namespace tarvic::fuzz
