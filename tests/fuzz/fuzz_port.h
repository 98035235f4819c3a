#pragma once
// A port for the fuzz targets: reads take what the target put in `waiting` and never wait;
// writes are taken whole. A target overrides what its board does.

#include <algorithm>
#include <deque>

#include "link/serial_port.h"

namespace tarvic::fuzz {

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
