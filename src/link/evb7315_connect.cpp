/*
 * Finds the EVB7315 board among the serial ports and records it. scan_for_board lists the ports
 * and probes each one with the board's USB ids using the "i" and "I" queries. It merges duplicate
 * devices, prints or reports a line for each accepted board, and reopens the last one with a
 * longer timeout. get_board_connection wraps that scan for the record: it writes port, edition and
 * firmware in one step and keeps the busy port current, and the connect-function forms let the
 * port wrapper rerun it. board_serial_info guards its contents with one mutex, so each accessor
 * returns a copy.
 */
#include "link/evb7315_connect.h"

#include <exception>
#include <optional>
#include <vector>

#include "core/console.h"
#include "link/link_errors.h"
#include "link/link_text.h"

namespace tarvic {
namespace {

constexpr const char* logger = "evb7315_connect";
constexpr std::size_t answer_size = 50;
constexpr const char* unknown_firmware = "0.0.0.1";

struct accepted_board {
    std::string device;
    std::string chip;        // field 0 of the "I" answer
    std::string board_name;  // field 6 of the "I" answer
    std::string edition_code;
    std::string firmware_version;
};

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        auto comma = text.find(',', start);
        // At the last field comma is npos, and npos - start makes substr run to the end, so the
        // result always has at least one field; "a,,b" gives three fields with an empty middle
        // one.
        fields.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

std::string ask_identity(serial_port& port, std::uint8_t query) {
    port.write(std::span<const std::uint8_t>(&query, 1));
    auto answer = port.read(answer_size);
    return std::string(answer.begin(), answer.end());
}

// The board's identity, or nothing when the port does not answer as the board does.
std::optional<accepted_board> probe(serial_port& port, const std::string& device,
                                    identity_split rule) {
    auto fields = split(ask_identity(port, 'i'));
    // pop_back is safe here because split never returns an empty list; after it, fewer than four
    // fields reject the port.
    if (rule == identity_split::drop_last_field)
        fields.pop_back();  // whatever follows the last comma
    if (fields.size() < 4 || fields[0] != "USBSPI" || fields[2].rfind("Tramlet", 0) != 0)
        return std::nullopt;
    // A fifth field, when present, is taken as the firmware version; otherwise the fixed
    // placeholder is used.
    auto firmware = fields.size() > 4 ? fields[4] : unknown_firmware;
    auto chip = split(ask_identity(port, 'I'));
    if (chip.size() < 7 || chip[0].rfind(evb7315::device_name, 0) != 0)
        return std::nullopt;
    // Field 3 of the "i" answer becomes the edition code.
    return accepted_board{device, chip[0], chip[6], fields[3], firmware};
}

// The device name right-aligned in 12 characters; a longer name is shown whole.
std::string board_line(const accepted_board& b) {
    // For example, a nine-character device name gets three spaces.
    auto padding = std::string(b.device.size() < 12 ? 12 - b.device.size() : 0, ' ');
    // The names come from the board: printed escaped, so that no control byte reaches a terminal.
    return " " + padding + b.device + " : " + link_text::escaped(b.chip) + " demoboard " +
           link_text::escaped(b.board_name) + " ";
}

// A device listed twice (by the system and again in TARVIC_EXTRA_PORTS) is one board.
void remember(std::vector<accepted_board>& boards, accepted_board board) {
    // A repeated device replaces its earlier entry in place, so it keeps the earlier position in
    // the list while its identity comes from the latest probe.
    for (auto& known : boards) {
        if (known.device == board.device) {
            known = std::move(board);
            return;
        }
    }
    boards.push_back(std::move(board));
}

port_timeouts seconds(double s) {
    return {port_duration(s), port_duration(s)};
}

port_system& native_ports() {
    // Created on first use and shared by every call that does not pass its own port system.
    static native_port_system ports;
    return ports;
}

}  // namespace

const std::map<std::string, std::string>& demoboard_variants() {
    static const std::map<std::string, std::string> variants{
        {"KP0", "A"},  {"KP1", "B"},  {"KP2", "C"},  {"KP3", "D"},  {"WQ0", "E"},  {"WQ1", "F"},
        {"WQ2", "G"},  {"YR0", "H"},  {"YR1", "I"},  {"KP0X", "J"}, {"KP1X", "K"}, {"KP2X", "L"},
        {"KP3X", "M"}, {"WQ0X", "N"}, {"WQ1X", "O"}, {"WQ2X", "P"}, {"YR0X", "Q"}, {"YR1X", "R"}};
    return variants;
}

board_serial_info::contents board_serial_info::get() const {
    std::lock_guard lock(mutex_);
    return contents_;
}

std::shared_ptr<serial_port> board_serial_info::port() const {
    std::lock_guard lock(mutex_);
    return contents_.port;
}

std::string board_serial_info::edition_code() const {
    std::lock_guard lock(mutex_);
    return contents_.edition_code;
}

std::string board_serial_info::firmware_version() const {
    std::lock_guard lock(mutex_);
    return contents_.firmware_version;
}

void board_serial_info::set_identity(const std::string& edition_code,
                                     const std::string& firmware_version) {
    std::lock_guard lock(mutex_);
    contents_.edition_code = edition_code;
    contents_.firmware_version = firmware_version;
}

void board_serial_info::set_port(std::shared_ptr<serial_port> port) {
    std::lock_guard lock(mutex_);
    contents_.port = std::move(port);
}

void board_serial_info::set_board(std::shared_ptr<serial_port> port,
                                  const std::string& edition_code,
                                  const std::string& firmware_version) {
    std::lock_guard lock(mutex_);
    contents_ = {std::move(port), edition_code, firmware_version};
}

std::string board_serial_info::busy_port() const {
    std::lock_guard lock(mutex_);
    return busy_port_;
}

void board_serial_info::set_busy_port(const std::string& device) {
    std::lock_guard lock(mutex_);
    busy_port_ = device;
}

std::optional<found_board> scan_for_board(port_system& ports, identity_split rule,
                                          scan_report* report) {
    const auto say = [report](const std::string& line) {
        if (report) {
            report->push_back(line);
        } else {
            console::print(line);
        }
    };
    std::vector<port_info> candidates;
    bool any_usb = false;
    for (const auto& info : ports.list_ports()) {
        // Ports without both USB ids do not count as USB devices and do not set any_usb.
        if (info.vid == 0 || info.pid == 0)
            continue;
        any_usb = true;
        if (info.vid == evb7315::VID && info.pid == evb7315::PID)
            candidates.push_back(info);
    }
    // With no USB port at all, the scan returns nothing before printing anything, not even "0
    // board(s) found.".
    if (!any_usb)
        return std::nullopt;

    std::vector<accepted_board> boards;
    std::exception_ptr first_failure;
    for (const auto& info : candidates) {
        try {
            auto port = ports.open(info.device, seconds(evb7315::probe_timeout_s));
            if (auto board = probe(*port, info.device, rule))
                remember(boards, std::move(*board));
        } catch (const port_error& e) {
            // A port held by another program must not hide the other candidates.
            console::log(logger, console::level::debug,
                         std::string("get_board_connection catches and re-raises ") + e.kind() +
                             "(" + e.what() + ")");
            // Only the first failure is kept; later ones are only logged.
            if (!first_failure)
                first_failure = std::current_exception();
        }
    }
    // Accepted boards outrank failures: when any board was accepted, the scan goes on and the
    // saved error is dropped.
    if (boards.empty() && first_failure)
        std::rethrow_exception(first_failure);

    say(std::to_string(boards.size()) + " board(s) found.");
    if (boards.empty()) {
        say("");
        say(std::string("No ") + evb7315::device_name +
            " demoboards appear to be connected to a USB port ");
        return std::nullopt;
    }
    for (const auto& b : boards)
        say(board_line(b));

    // The last accepted board wins, in the order in which the port system listed the devices.
    const auto& chosen = boards.back();
    // The chosen device is opened a second time, now with the longer board timeout instead of the
    // probe one.
    std::shared_ptr<serial_port> port =
        ports.open(chosen.device, seconds(evb7315::board_port_timeout_s));
    if (!port->is_open())
        return std::nullopt;
    return found_board{port, chosen.edition_code, chosen.firmware_version};
}

std::shared_ptr<serial_port> get_board_connection(port_system& ports, board_serial_info& record,
                                                  scan_report* report) {
    std::optional<found_board> board;
    try {
        board = scan_for_board(ports, identity_split::drop_last_field, report);
    } catch (const port_busy& busy) {
        record.set_busy_port(busy.device());
        throw;
    } catch (...) {
        record.set_busy_port({});
        throw;
    }
    // A scan that raised nothing, whether or not it found a board, clears the busy port.
    record.set_busy_port({});
    // With no board, the record keeps its previous port and identity.
    if (!board)
        return nullptr;
    record.set_board(board->port, board->edition_code, board->firmware_version);
    return board->port;
}

std::shared_ptr<serial_port> get_board_connection(board_serial_info& record) {
    return get_board_connection(native_ports(), record);
}

robust_serial::connect_function board_connect_function(board_serial_info& record) {
    return board_connect_function(native_ports(), record);
}

robust_serial::connect_function board_connect_function(port_system& ports,
                                                       board_serial_info& record) {
    return [&ports, &record](std::shared_ptr<serial_port>) {
        return get_board_connection(ports, record);
    };
}

}  // namespace tarvic
