/*
 * Serves a simulated board on a POSIX pseudo-terminal. open_terminal creates a raw, nonblocking
 * master, records the terminal's path and points the optional link at it. close_terminal undoes
 * all of that. serve is the pump loop. It pushes board output that is due into the master, polls
 * for host bytes and hands them to receive, and treats a failed read as the host having left. A
 * stall is made by keeping the terminal's own side open with its output stopped. unplug and replug
 * pair the board with the terminal, so each replug gives a new path.
 */
#include "sim/pty_board_server.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace tarvic::sim {
namespace {

using clock = std::chrono::steady_clock;

// How often to look again while no host holds the terminal (its master reports a hang-up).
constexpr int idle_poll_ms = 20;

// Reads errno when called, so it must be called before anything else can change errno.
std::runtime_error system_error(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

pty_board_server::pty_board_server(simulated_board& board, std::optional<std::string> link)
    : board_(board), link_(std::move(link)) {
    open_terminal();
}

pty_board_server::~pty_board_server() {
    close_terminal();
}

void pty_board_server::open_terminal() {
    // Nonblocking so that the reads and writes in serve never hang the loop.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        throw system_error("could not open a pseudo-terminal");
    // grantpt and unlockpt must succeed before the terminal path can be opened.
    if (::grantpt(master_) < 0 || ::unlockpt(master_) < 0) {
        ::close(master_);
        master_ = -1;
        throw system_error("could not unlock the pseudo-terminal");
    }
    path_ = ::ptsname(master_);
    termios tio{};
    // Raw mode passes bytes through unchanged, with no echo and no line editing. If tcgetattr
    // fails, the terminal is left as it is.
    if (::tcgetattr(master_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
    }
    // A new terminal starts with no host and without bytes left over from the previous terminal.
    host_attached_ = false;
    pending_.clear();
    point_link();
    // A stall set before a replug is applied to the new terminal as well.
    if (stalled_)
        hold_host_writes();
}

void pty_board_server::close_terminal() {
    // The held side is released before the master closes.
    release_host_writes();
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    if (link_) {
        std::error_code ignored;
        // A link that cannot be removed is left in place without an error.
        std::filesystem::remove(*link_, ignored);
    }
}

// Re-points the link in one step, so that a host never finds it missing while plugged in.
void pty_board_server::point_link() {
    if (!link_)
        return;
    // The link is built under a temporary name and renamed over the old one, since rename replaces
    // an existing name in a single step.
    std::string temporary = *link_ + ".new";
    std::error_code ec;
    // Removes a leftover temporary first, because create_symlink fails when the name already
    // exists.
    std::filesystem::remove(temporary, ec);
    std::filesystem::create_symlink(path_, temporary, ec);
    if (!ec)
        std::filesystem::rename(temporary, *link_, ec);
    if (ec)
        throw std::runtime_error("could not point " + *link_ + " at " + path_ + ": " +
                                 ec.message());
}

void pty_board_server::set_stalled(bool on) {
    // stalled_ is kept so that serve stops reading and open_terminal can apply the stall again
    // after a replug.
    stalled_ = on;
    if (on)
        hold_host_writes();
    else
        release_host_writes();
}

// Stops the terminal's output as a flow-control stop would: the host's writes then make no
// progress, as when the board's USB bridge stops taking bytes. The stop lasts while this side
// of the terminal is held open.
void pty_board_server::hold_host_writes() {
    // Does nothing without a terminal or when a stall is already held, so repeated calls keep one
    // descriptor.
    if (master_ < 0 || held_terminal_ >= 0)
        return;
    int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw system_error("could not open " + path_);
    if (::tcflow(fd, TCOOFF) < 0) {
        // The error is built before close so that it reports tcflow's errno.
        auto error = system_error("could not stall " + path_);
        ::close(fd);
        throw error;
    }
    held_terminal_ = fd;
}

void pty_board_server::release_host_writes() {
    if (held_terminal_ < 0)
        return;
    ::tcflow(held_terminal_, TCOON);
    ::close(held_terminal_);
    held_terminal_ = -1;
}

void pty_board_server::unplug() {
    board_.unplug();
    close_terminal();
}

std::string pty_board_server::replug(std::optional<std::string> edition) {
    board_.replug(std::move(edition));
    open_terminal();
    return path_;
}

void pty_board_server::flush_output() {
    if (master_ < 0)
        return;
    // A deadline of now makes the call return without waiting. It takes only bytes already due, up
    // to 65536 per call.
    if (auto fresh = board_.read_output(1 << 16, clock::now(), board_.generation()))
        pending_.insert(pending_.end(), fresh->begin(), fresh->end());
    while (!pending_.empty()) {
        auto put = ::write(master_, pending_.data(), pending_.size());
        // Bytes the master did not take stay in pending_ for the next pass.
        if (put <= 0)
            return;  // the terminal is full or nobody listens; try again later
        // Drops only the prefix that was written. A partial write of 10 bytes out of 30 leaves 20
        // waiting.
        pending_.erase(pending_.begin(), pending_.begin() + put);
    }
}

// Returns the time until the earliest of until, the board's next queued output and, while bytes
// are pending, 20 ms from now. Rounding is upward and the result is clamped to 0 to 1000 ms, so
// stop is checked at least once a second. For example, output due in 3.2 ms gives 4.
int pty_board_server::poll_timeout_ms(clock::time_point until) {
    auto wake = until;
    if (auto next = board_.next_output_at())
        wake = std::min(wake, *next);
    if (!pending_.empty())
        wake = std::min(wake, clock::now() + std::chrono::milliseconds(idle_poll_ms));
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(wake - clock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 1000));
}

void pty_board_server::serve(const std::atomic<bool>& stop, clock::time_point until) {
    while (!stop && clock::now() < until) {
        flush_output();
        int timeout = poll_timeout_ms(until);
        // With no terminal, or while stalled, the loop only sleeps. The host's bytes stay unread
        // in the terminal.
        if (master_ < 0 || stalled_) {
            ::poll(nullptr, 0, timeout);
            continue;
        }
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, timeout) <= 0)
            continue;
        std::uint8_t buf[4096];
        // A read of 0, or a failure other than EAGAIN, is taken to mean that no host holds the
        // terminal.
        auto got = ::read(master_, buf, sizeof buf);
        if (got > 0) {
            host_attached_ = true;
            board_.receive(std::span(buf, static_cast<std::size_t>(got)));
            continue;
        }
        if (got < 0 && errno == EAGAIN)
            continue;
        // No host holds the terminal: drop what a departed host left behind and wait.
        if (host_attached_) {
            ::tcflush(master_, TCIOFLUSH);
            // Discards output the board has already queued for the host that left, along with what
            // the terminal held.
            board_.read_output(1 << 16, clock::now(), board_.generation());
            pending_.clear();
            host_attached_ = false;
        }
        ::poll(nullptr, 0, idle_poll_ms);
    }
}

}  // namespace tarvic::sim
