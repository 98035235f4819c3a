#pragma once
// A pseudo-terminal pair for tests: the far end (master) is driven by the test, the near end
// (slave path) is opened as a serial port by the code under test.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvic::testing {

class pty_pair {
  public:
    pty_pair();
    ~pty_pair();
    pty_pair(const pty_pair&) = delete;
    pty_pair& operator=(const pty_pair&) = delete;

    const std::string& path() const { return path_; }
    void send(const std::vector<std::uint8_t>& bytes);                        // far end to port
    std::vector<std::uint8_t> receive(std::size_t n, int timeout_ms = 5000);  // port to far end
    void close_far_end();

  private:
    int master_ = -1;
    std::string path_;
};

}  // namespace tarvic::testing
