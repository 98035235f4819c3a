#pragma once
// A first-in first-out byte window over a port: the packet transport looks ahead at bytes
// without consuming them, although the port itself cannot seek.

#include <cstdint>
#include <span>
#include <vector>

#include "link/serial_port.h"
#include "link/structtuple.h"

namespace tarvic {

class StreamWindow {
  public:
    // buffer_size is the fixed capacity, at least 1 (assertion_failure otherwise).
    explicit StreamWindow(serial_port& stream, std::size_t buffer_size = 65536, bool debug = false);

    std::size_t size() const { return content_size_; }
    std::size_t buffer_size() const { return buffer_.size(); }
    // 0 is the oldest byte, -1 the newest; index_error outside the content.
    std::uint8_t operator[](std::ptrdiff_t k) const;
    // The valid bytes, oldest first; valid until the next peek or read.
    std::span<const std::uint8_t> content() const { return {buffer_.data(), content_size_}; }
    // The lowest position of needle inside the content, or -1.
    std::ptrdiff_t find(std::span<const std::uint8_t> needle) const;
    // Every byte ever taken in from the stream, to tell whether anything arrived.
    std::uint64_t bytes_taken_in() const { return taken_in_; }

    // Up to num bytes from the head without consuming them. When the window holds fewer, one
    // stream read takes in everything the port has waiting (at least the missing bytes, at most
    // the free room); it may wait up to the stream's read time-out.
    byte_string peek(std::size_t num = 1);
    // Up to num bytes, consumed; bytes beyond the window's content come straight from the stream.
    byte_string read(std::size_t num = 1);
    void close() { stream_.close(); }

  private:
    void take_in(std::size_t num, std::size_t missing);
    std::string dump_head() const;

    serial_port& stream_;
    std::vector<std::uint8_t> buffer_;
    std::size_t content_size_ = 0;
    std::uint64_t taken_in_ = 0;
    bool debug_;
};

}  // namespace tarvic
