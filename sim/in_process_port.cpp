/*
 * Adapts simulated_board to the link's serial_port and port_system interfaces. Each port records
 * the board's plug generation when it opens and checks it on every operation. A port opened before
 * an unplug therefore keeps failing after a replug. The port system keeps a list of devices. A
 * silent port owns a private board whose permanent no_reply rule swallows every request. open
 * marks a device held through a shared hold object, and the port clears that object through its
 * close callback.
 */
#include "sim/in_process_port.h"

#include <algorithm>
#include <atomic>

namespace tarvic::sim {
namespace {

using clock = std::chrono::steady_clock;

// A timeout of none becomes no deadline, which makes the board wait without end.
std::optional<clock::time_point> deadline_after(port_timeout t) {
    if (!t)
        return std::nullopt;
    return clock::now() + std::chrono::duration_cast<clock::duration>(*t);
}

}  // namespace

in_process_port::in_process_port(simulated_board& board, std::string name, port_timeouts timeouts)
    : board_(board), name_(std::move(name)), timeouts_(timeouts), generation_(board.generation()) {
    // Construction throws at once if the board is already unplugged.
    require_alive();
}

in_process_port::~in_process_port() {
    close();
}

void in_process_port::close() {
    // A second close returns here, so the close callback runs at most once.
    if (!open_)
        return;
    open_ = false;
    if (on_close_)
        on_close_();
}

bool in_process_port::is_open() const {
    return open_;
}

void in_process_port::require_alive() const {
    if (!open_)
        throw port_error("port " + name_ + " is not open");
    // A replug leaves plugged_in true but the generation changed by the unplug stays different, so
    // the check still fails.
    if (!board_.plugged_in() || board_.generation() != generation_)
        throw port_error("device " + name_ + " has been disconnected");
}

std::vector<std::uint8_t> in_process_port::read(std::size_t n) {
    require_alive();
    // read_output gives nullopt when the board unplugs during the wait. When the deadline passes
    // it gives the bytes that are due, which may be fewer than n or none.
    auto got = board_.read_output(n, deadline_after(timeouts_.read), generation_);
    if (!got)
        throw port_error("device " + name_ + " has been disconnected");
    return *got;
}

std::size_t in_process_port::write(std::span<const std::uint8_t> bytes) {
    require_alive();
    if (!board_.wait_write_ready(deadline_after(timeouts_.write))) {
        // The wait also ends on unplug, so this check reports a disconnect instead of a write
        // timeout.
        require_alive();
        throw write_timeout_error("Write timeout on " + name_);
    }
    // A successful wait can also mean the board unplugged while not stalled. This check turns that
    // case into port_error.
    require_alive();
    board_.receive(bytes);
    // The board takes the whole span at once, so the full size is reported as written.
    return bytes.size();
}

std::size_t in_process_port::bytes_waiting() {
    require_alive();
    return board_.output_available();
}

struct in_process_port_system::device {
    port_info info;
    simulated_board* board = nullptr;
    std::unique_ptr<simulated_board> own_board;  // a silent port's mute board
    // The port that holds the device, if open, and the plug generation it was opened in.
    struct hold {
        std::atomic<bool> open{false};
        unsigned generation = 0;
    };
    // A device starts with a hold that is not open, so it can be opened the first time.
    std::shared_ptr<hold> held = std::make_shared<hold>();
};

in_process_port_system::in_process_port_system(simulated_board& board, std::string device) {
    add_board(board, std::move(device));
}

in_process_port_system::~in_process_port_system() = default;

void in_process_port_system::add_board(simulated_board& board, std::string device_name,
                                       std::uint16_t vid, std::uint16_t pid) {
    auto d = std::make_shared<device>();
    d->info = {std::move(device_name), vid, pid};
    d->board = &board;
    devices_.push_back(std::move(d));
}

void in_process_port_system::add_silent_port(port_info info) {
    auto d = std::make_shared<device>();
    d->info = std::move(info);
    d->own_board = std::make_unique<simulated_board>();
    // With no command code and no count, this rule matches every exchange that no_reply can change
    // and is never used up.
    d->own_board->inject(fault_kind::no_reply);
    d->board = d->own_board.get();
    devices_.push_back(std::move(d));
}

std::vector<port_info> in_process_port_system::list_ports() {
    std::vector<port_info> out;
    for (const auto& d : devices_) {
        // Unplugged boards vanish from the list, as a removed USB device would.
        if (d->board->plugged_in())
            out.push_back(d->info);
    }
    return out;
}

std::unique_ptr<serial_port> in_process_port_system::open(const std::string& device_name,
                                                          port_timeouts timeouts) {
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [&](const auto& d) { return d->info.device == device_name; });
    if (it == devices_.end() || !(*it)->board->plugged_in())
        throw no_such_port(device_name, "could not open port " + device_name + ": no such device");
    // The hold's generation is compared below, so a hold left by a port from before an unplug does
    // not block a new open.
    auto& d = **it;
    // A port left over from before an unplug no longer holds the device.
    if (d.held->open && d.held->generation == d.board->generation())
        throw port_busy(device_name, "could not open port " + device_name + ": port is busy");
    auto port = std::make_unique<in_process_port>(*d.board, device_name, timeouts);
    // A fresh hold replaces the old one. If an old port from an earlier plug closes later, it
    // clears only its own hold and not the new port's.
    auto held = std::make_shared<device::hold>();
    held->open = true;
    held->generation = d.board->generation();
    d.held = held;
    // The lambda keeps its own shared_ptr, so the hold stays valid even after a later open
    // replaces d.held.
    port->on_close([held] { held->open = false; });
    return port;
}

}  // namespace tarvic::sim
