/*
 * Lists the serial ports that the board finder can choose from and opens them. These are the ports
 * Qt reports with a USB vendor or product id, followed by those declared in the TARVIC_EXTRA_PORTS
 * environment variable. parse_extra_ports splits that text on ';' and passes each item through
 * parse_item and parse_id, collecting any item that fails. report_rejected then prints each failed
 * item only once per process. Opening is passed straight to open_native_port.
 */
#include <QSerialPortInfo>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>

#include "core/text.h"
#include "link/serial_port.h"

namespace tarvic {
namespace {

// One to four hex digits, with or without "0x".
std::optional<std::uint16_t> parse_id(std::string text) {
    // rfind at position 0 only tests whether the text begins with the prefix.
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)
        text = text.substr(2);
    // At most four digits keeps the value within 16 bits; "12345" is refused.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    // Only hex digits may remain, so stoul reads the whole text and cannot fail.
    if (text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return static_cast<std::uint16_t>(std::stoul(text, nullptr, 16));
}

std::optional<port_info> parse_item(const std::string& item) {
    // The last '=' splits path from ids, so a path may itself contain '=': "a=b=1:2" gives path
    // "a=b". An '=' at position 0 would leave the path empty.
    auto eq = item.rfind('=');
    if (eq == std::string::npos || eq == 0)
        return std::nullopt;
    auto ids = item.substr(eq + 1);
    auto colon = ids.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    // Each piece is trimmed, so "COM7 = 0x1234 : abcd" is accepted.
    auto vid = parse_id(trimmed(ids.substr(0, colon)));
    auto pid = parse_id(trimmed(ids.substr(colon + 1)));
    auto path = trimmed(item.substr(0, eq));
    if (!vid || !pid || path.empty())
        return std::nullopt;
    return port_info{path, *vid, *pid};
}

// Each malformed item is reported once per process, not on every scan.
void report_rejected(const std::vector<std::string>& rejected) {
    // The mutex and the set of items already reported are shared by every scan and every thread.
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    for (const auto& item : rejected) {
        // insert reports false for an item seen before, which keeps it silent.
        if (reported.insert(item).second) {
            std::cerr << "TARVIC_EXTRA_PORTS: ignoring malformed item \"" << item
                      << "\" (expected PATH=VID:PID in hex)" << std::endl;
        }
    }
}

// The name the user knows the port by, as the board finder prints it and the status bar shows
// it: "COM3" on Windows (not "\\.\COM3"), the device path elsewhere.
std::string device_name(const QSerialPortInfo& info) {
#ifdef Q_OS_WIN
    return info.portName().toStdString();
#else
    return info.systemLocation().toStdString();
#endif
}

}  // namespace

std::vector<port_info> parse_extra_ports(const std::string& text,
                                         std::vector<std::string>* rejected) {
    std::vector<port_info> ports;
    std::size_t start = 0;
    // The test is <= so the piece after the last ';' is also read. For "a;b", "a" is read first
    // and then "b" from start 2. An empty or trailing piece is trimmed to nothing and skipped.
    while (start <= text.size()) {
        auto end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        auto item = trimmed(text.substr(start, end - start));
        if (!item.empty()) {
            if (auto port = parse_item(item)) {
                ports.push_back(*port);
            } else if (rejected) {
                rejected->push_back(item);
            }
        }
        start = end + 1;
    }
    return ports;
}

std::vector<port_info> native_port_system::list_ports() {
    std::vector<port_info> ports;
    for (const auto& info : QSerialPortInfo::availablePorts()) {
        // Only ports that report at least one of the two ids are kept.
        if (!info.hasVendorIdentifier() && !info.hasProductIdentifier())
            continue;
        ports.push_back({device_name(info), info.vendorIdentifier(), info.productIdentifier()});
    }
    // Extra ports come after the native ones; they are parsed again on each scan, but only new
    // malformed items are printed.
    if (const char* extra = std::getenv("TARVIC_EXTRA_PORTS")) {
        std::vector<std::string> rejected;
        for (auto& port : parse_extra_ports(extra, &rejected))
            ports.push_back(port);
        report_rejected(rejected);
    }
    return ports;
}

std::unique_ptr<serial_port> native_port_system::open(const std::string& device,
                                                      port_timeouts timeouts) {
    return open_native_port(device, timeouts);
}

}  // namespace tarvic
