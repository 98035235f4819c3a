#pragma once
// In-memory ports for the link's unit tests: bytes "arrive" when the test says so, never by time.

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/console.h"
#include "link/packet.h"
#include "link/serial_port.h"

namespace tarvic::testing {

using bytes = std::vector<std::uint8_t>;

// The ids of a transport's exchanges: ours and the board's.
constexpr std::int64_t us = 0x8000;
constexpr std::int64_t board = 0x20;

// The wire form of a packet with its length and CRC computed.
inline bytes frame(std::int64_t src, std::int64_t dest, const bytes& payload) {
    return packet(src, dest, std::nullopt, payload, std::nullopt).to_byte_array();
}

// A port whose incoming bytes are given by the test. feed() makes bytes waiting now; arrive_later()
// queues a chunk that comes in during the next read that finds too few bytes waiting, as a
// reply still arriving would. Reads never wait.
class fake_port : public serial_port {
  public:
    void feed(const bytes& b) { incoming.insert(incoming.end(), b.begin(), b.end()); }
    void arrive_later(const bytes& b) { later.push_back(b); }

    void close() override { open = false; }
    bool is_open() const override { return open; }
    std::string name() const override { return device; }
    std::vector<std::uint8_t> read(std::size_t n) override {
        ++read_calls;
        if (gone)
            throw port_error("port " + device + " is gone");
        if (incoming.size() < n && !later.empty()) {
            feed(later.front());
            later.pop_front();
        }
        auto take = std::min(n, incoming.size());
        bytes out(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(take));
        incoming.erase(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(take));
        return out;
    }
    std::size_t write(std::span<const std::uint8_t> b) override {
        ++write_calls;
        if (gone)
            throw port_error("port " + device + " is gone");
        if (write_timeouts > 0) {
            --write_timeouts;
            throw write_timeout_error("Write timeout on " + device);
        }
        writes.emplace_back(b.begin(), b.end());
        if (on_write)
            on_write(writes.back());
        return accept_writes ? b.size() : 0;
    }
    std::size_t bytes_waiting() override { return incoming.size(); }
    port_timeout read_timeout() const override { return timeouts.read; }
    void set_read_timeout(port_timeout t) override {
        ++read_timeout_sets;
        timeouts.read = t;
    }
    port_timeout write_timeout() const override { return timeouts.write; }
    void set_write_timeout(port_timeout t) override {
        ++write_timeout_sets;
        timeouts.write = t;
    }

    std::string device = "fake0";
    bool open = true;
    bool accept_writes = true;
    bool gone = false;       // every read and write fails with port_error
    int write_timeouts = 0;  // so many writes fail with write_timeout_error
    std::deque<std::uint8_t> incoming;
    std::deque<bytes> later;
    std::vector<bytes> writes;
    std::function<void(const bytes&)> on_write;
    port_timeouts timeouts;
    int read_calls = 0;
    int write_calls = 0;
    int read_timeout_sets = 0;
    int write_timeout_sets = 0;
};

// Collects every line printed or logged while it lives.
class console_capture {
  public:
    console_capture() {
        id_ = console::add_listener([this](const std::string& line) { lines.push_back(line); });
    }
    ~console_capture() { console::remove_listener(id_); }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    bool has(const std::string& line) const { return count(line) > 0; }
    std::vector<std::string> lines;

  private:
    int id_;
};

}  // namespace tarvic::testing
