/*
 * Opens a pseudo-terminal and keeps its master end, giving the slave's path to the code under
 * test, which opens it as a serial port. send writes bytes into the master, and receive reads what
 * the code under test wrote. The master is closed by close_far_end or on destruction.
 */
#include "pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tarvic::testing {

pty_pair::pty_pair() {
    // Close-on-exec, like every descriptor of the system: a program that the test starts does not
    // keep the terminal's far end open.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // grantpt and unlockpt must both succeed before the slave can be opened; any failure throws
    // from the constructor.
    if (master_ < 0 || ::grantpt(master_) < 0 || ::unlockpt(master_) < 0) {
        throw std::runtime_error("could not create a pseudo-terminal");
    }
    // ptsname returns a pointer to static storage, so the path is copied into path_ at once.
    path_ = ::ptsname(master_);
    // cfmakeraw turns off echo, line editing and character translation, so bytes pass through
    // unchanged.
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
}

pty_pair::~pty_pair() {
    close_far_end();
}

void pty_pair::send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    // Loops over partial writes; a write that fails or takes nothing throws.
    while (done < bytes.size()) {
        auto put = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (put <= 0)
            throw std::runtime_error("pty write failed");
        done += static_cast<std::size_t>(put);
    }
}

// Returns up to n bytes. It returns fewer when the deadline passes, poll times out, or read fails
// or ends, so the caller must check the size.
std::vector<std::uint8_t> pty_pair::receive(std::size_t n, int timeout_ms) {
    std::vector<std::uint8_t> out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out.size() < n) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        std::uint8_t buf[256];
        // Reads no more than is still wanted, so extra bytes wait for the next call: for n = 300,
        // the first read takes at most 256 and the next at most 44.
        auto got = ::read(master_, buf, std::min(sizeof buf, n - out.size()));
        if (got <= 0)
            break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

void pty_pair::close_far_end() {
    if (master_ >= 0)
        ::close(master_);
    // Setting -1 makes repeat calls, including the destructor's, do nothing.
    master_ = -1;
}

}  // namespace tarvic::testing
