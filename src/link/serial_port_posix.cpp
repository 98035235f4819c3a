// termios implementation of the serial-port layer.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/serial_port.h"

namespace tarvic {
namespace {

using clock = std::chrono::steady_clock;

// Joins the action, the device path and the strerror text of err as "what device: reason".
std::string errno_text(const std::string& what, const std::string& device, int err) {
    return what + " " + device + ": " + std::strerror(err);
}

// Milliseconds for poll(), rounded up so that a sub-millisecond remainder still waits.
int poll_ms(std::optional<clock::time_point> deadline) {
    // No deadline gives -1, which makes poll() wait without limit. A deadline already past gives
    // 0, a check that never blocks. Example: 1500 µs left gives (1500 + 999) / 1000 = 2 ms, and 1
    // µs left still gives 1 ms.
    if (!deadline)
        return -1;
    auto left = *deadline - clock::now();
    if (left <= clock::duration::zero())
        return 0;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    return static_cast<int>((us + 999) / 1000);
}

// Turns a relative time-out into an absolute steady-clock deadline taken now, so one deadline
// bounds a whole read or write across all its retries. An empty time-out gives no deadline, which
// means wait forever.
std::optional<clock::time_point> deadline_after(port_timeout t) {
    if (!t)
        return std::nullopt;
    return clock::now() + std::chrono::duration_cast<clock::duration>(*t);
}

// Never true without a deadline, so an operation with no time-out ends only when it is done or
// fails.
bool expired(std::optional<clock::time_point> deadline) {
    return deadline && clock::now() >= *deadline;
}

// A port that another program keeps to itself (TIOCEXCL) and one that is not there are told
// apart from other failures: the board finder reports both as states, not as faults.
[[noreturn]] void throw_open_failure(const std::string& device, int err) {
    const std::string text = errno_text("could not open port", device, err);
    if (err == EBUSY)
        throw port_busy(device, text);
    if (err == ENOENT || err == ENODEV || err == ENXIO)
        throw no_such_port(device, text);
    throw port_error(text);
}

class posix_serial_port : public serial_port {
  public:
    posix_serial_port(std::string device, port_timeouts timeouts)
        : device_(std::move(device)), timeouts_(timeouts) {
        // O_NONBLOCK keeps open() and later reads and writes from blocking, so every wait goes
        // through poll() with a deadline. O_NOCTTY keeps the port from becoming the controlling
        // terminal.
        fd_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            throw_open_failure(device_, errno);
        // The lock is taken before the settings change, so a port that another program holds is
        // refused before its termios are touched.
        try {
            claim_exclusively();
            configure_raw();
        } catch (...) {
            ::close(fd_);
            fd_ = -1;
            throw;
        }
    }
    ~posix_serial_port() override { close(); }

    // Does nothing on a closed port, so the destructor may follow an explicit close(). The lock is
    // released before the descriptor goes.
    void close() override {
        if (fd_ < 0)
            return;
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
    bool is_open() const override { return fd_ >= 0; }
    std::string name() const override { return device_; }

    // Returns as soon as n bytes are in, or with fewer (possibly none) when the read time-out
    // passes. With no read time-out it waits until all n arrive. An n of 0 returns an empty vector
    // without touching the port.
    std::vector<std::uint8_t> read(std::size_t n) override {
        require_open();
        std::vector<std::uint8_t> out;
        out.reserve(n);
        auto deadline = deadline_after(timeouts_.read);
        while (out.size() < n) {
            std::uint8_t buf[4096];
            auto want = std::min(n - out.size(), sizeof buf);
            ssize_t got = ::read(fd_, buf, want);
            if (got > 0) {
                out.insert(out.end(), buf, buf + got);
                continue;
            }
            // A raw tty answers 0 or EAGAIN when nothing is waiting; a hang-up shows in poll().
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                throw port_error(errno_text("read failed on", device_, errno));
            }
            // A 0 result and EAGAIN both land here. wait_for's time-out result is not needed,
            // because the next pass reads again and this check then ends the loop.
            if (expired(deadline))
                break;
            wait_for(POLLIN, deadline);
        }
        return out;
    }

    // Writes every byte or throws, so a normal return is always bytes.size(), and an empty span
    // returns 0 at once. Bytes already written when the deadline passes stay written, but their
    // count is lost with the write_timeout_error.
    std::size_t write(std::span<const std::uint8_t> bytes) override {
        require_open();
        std::size_t done = 0;
        auto deadline = deadline_after(timeouts_.write);
        while (done < bytes.size()) {
            ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (put > 0) {
                done += static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                throw port_error(errno_text("write failed on", device_, errno));
            }
            // Times out both when the deadline passed before waiting and when poll() finds no room
            // by the deadline.
            if (expired(deadline) || !wait_for(POLLOUT, deadline)) {
                throw write_timeout_error("Write timeout on " + device_);
            }
        }
        return done;
    }

    std::size_t bytes_waiting() override {
        require_open();
        int count = 0;
        if (::ioctl(fd_, FIONREAD, &count) < 0)
            throw port_error(errno_text("could not query", device_, errno));
        // An empty queue is also what a removed device shows. So a hang-up is checked only then,
        // and it becomes an error rather than a steady 0.
        if (count == 0)
            check_not_hung_up();
        return static_cast<std::size_t>(count);
    }

    port_timeout read_timeout() const override { return timeouts_.read; }
    void set_read_timeout(port_timeout t) override { timeouts_.read = t; }
    port_timeout write_timeout() const override { return timeouts_.write; }
    void set_write_timeout(port_timeout t) override { timeouts_.write = t; }

  private:
    void require_open() const {
        if (fd_ < 0)
            throw port_error("port " + device_ + " is not open");
    }

    // TIOCEXCL keeps other users out, but not root; the advisory lock covers that case, so a port
    // that another program holds fails to open here as the board finder expects.
    void claim_exclusively() {
        if (::flock(fd_, LOCK_EX | LOCK_NB) < 0) {
            const std::string text = errno_text("port is busy:", device_, errno);
            if (errno == EWOULDBLOCK)
                throw port_busy(device_, text);
            throw port_error(text);
        }
        ::ioctl(fd_, TIOCEXCL);
    }

    void configure_raw() {
        termios tio{};
        if (::tcgetattr(fd_, &tio) < 0)
            throw port_error(errno_text("not a serial port:", device_, errno));
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        // VMIN and VTIME of 0 make read() return at once with whatever is queued, possibly
        // nothing; the read loop pairs this with poll().
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::cfsetspeed(&tio, B115200);
        if (::tcsetattr(fd_, TCSANOW, &tio) < 0)
            throw port_error(errno_text("could not configure", device_, errno));
    }

    // Waits until the port is ready or the deadline passes; false on time-out. A hang-up is gone.
    bool wait_for(short events, std::optional<clock::time_point> deadline) {
        for (;;) {
            pollfd p{fd_, events, 0};
            int r = ::poll(&p, 1, poll_ms(deadline));
            // An interrupted poll() is retried with the time left recomputed from the same
            // deadline, so signals do not stretch the wait.
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                throw port_error(errno_text("poll failed on", device_, errno));
            if (r == 0)
                return false;
            // Error and hang-up flags count only once the input queue is empty; until then the
            // caller is told the port is ready.
            if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !has_unread_bytes()) {
                throw port_error("port " + device_ + " is gone");
            }
            return true;
        }
    }

    // Bytes that arrived before a hang-up are still handed out; only then is the port gone.
    bool has_unread_bytes() {
        int count = 0;
        // A failing ioctl counts as no unread bytes, which lets the hang-up be reported.
        return ::ioctl(fd_, FIONREAD, &count) == 0 && count > 0;
    }

    void check_not_hung_up() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            throw port_error("port " + device_ + " is gone");
        }
    }

    std::string device_;
    port_timeouts timeouts_;
    int fd_ = -1;
};

}  // namespace

// Opening and configuring happen in the constructor, so a busy, missing or unusable port surfaces
// here as its matching exception.
std::unique_ptr<serial_port> open_native_port(const std::string& device, port_timeouts timeouts) {
    return std::make_unique<posix_serial_port>(device, timeouts);
}

}  // namespace tarvic
