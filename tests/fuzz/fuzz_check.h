#pragma once
// What every fuzz target shares: a check that ends the run as a finding when a property fails
// (libFuzzer keeps the input that made it), and a reader that cuts the fuzzer's bytes into the
// parts a target needs.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace tarvic::fuzz {

inline void require(bool holds, const std::string& property) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property failed: %s\n", property.c_str());
        std::abort();
    }
}

// Takes bytes from the front of the input; past its end every take is zero or empty.
class byte_reader {
  public:
    byte_reader(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

    bool empty() const { return rest_.empty(); }
    std::uint8_t byte() {
        if (rest_.empty())
            return 0;
        auto b = rest_.front();
        rest_ = rest_.subspan(1);
        return b;
    }
    std::uint16_t word() { return static_cast<std::uint16_t>((byte() << 8) | byte()); }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        n = std::min(n, rest_.size());
        std::vector<std::uint8_t> out(rest_.begin(),
                                      rest_.begin() + static_cast<std::ptrdiff_t>(n));
        rest_ = rest_.subspan(n);
        return out;
    }
    std::vector<std::uint8_t> rest() { return bytes(rest_.size()); }

  private:
    std::span<const std::uint8_t> rest_;
};

}  // namespace tarvic::fuzz
