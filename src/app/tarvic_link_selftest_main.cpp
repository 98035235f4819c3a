// tarvic-link-selftest: the board link's interactive self-test. It lists the USB serial ports,
// asks which one the demo board is on (again after an empty answer or a port that does not open),
// then reads the chip's registers 0x1F to 0x24, writes random values, reads them back and
// restores what it read first: one register at a time, then with a list read, two passes each.

#include <chrono>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/console.h"
#include "core/text.h"
#include "link/link_errors.h"
#include "link/link_text.h"
#include "link/serial_library.h"
#include "link/serial_port.h"
#include "link/smbus_tramlet_interface.h"

namespace {

using namespace tarvic;

constexpr int chip_address = 0x68;
const std::vector<int> command_codes{0x1F, 0x20, 0x21, 0x22, 0x23, 0x24};
constexpr int passes = 2;
constexpr auto pause_between_passes = std::chrono::milliseconds(1500);
constexpr const char* pause_text = "1.5";

// What a pass read first, per command code: what it writes back at its end.
using kept_values = std::map<int, int>;

std::string hex(int value, int digits) {
    return "0x" + link_text::hex(static_cast<std::uint64_t>(value), digits);
}

class selftest {
  public:
    selftest(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    // The exit code: 0 when both tests ran (or no port was found), 1 when the input ended
    // before a port was chosen. Errors of the link other than an SMBus error on a first read
    // reach the caller.
    int run() {
        native_port_system ports;
        for (;;) {
            auto listed = ports.list_ports();
            if (!any_usb_port(listed))
                return advise_on_missing_ports();
            say("I found the following serial ports on this machine:");
            for (const auto& port : listed)
                say(port_line(port));
            out_ << "Which serial port should I use to talk to the demoboard (e.g. "
                 << listed.back().device << ")? " << std::flush;
            std::string typed;
            if (!std::getline(in_, typed)) {
                say("");
                console::print("tarvic-link-selftest: the input ended before a port was chosen");
                return 1;
            }
            auto name = trimmed(typed);
            if (name.empty()) {
                say("No port was given: type the name of one of the ports listed, or press Ctrl-C "
                    "to end.");
                say("");
                continue;
            }
            std::unique_ptr<SMBus_Tramlet_interface> link;
            try {
                link = std::make_unique<SMBus_Tramlet_interface>(name);
            } catch (const port_error& e) {
                say("I couldn't open port '" + name + "'.");
                say(std::string("Caught exception: ") + e.what());
                say("");
                continue;
            }
            test_loop_reading_and_writing_registers(*link);
            test_list_reading_and_writing_registers(*link);
            return 0;
        }
    }

  private:
    void say(const std::string& line) { out_ << line << std::endl; }

    static bool any_usb_port(const std::vector<port_info>& ports) {
        for (const auto& port : ports) {
            if (port.vid != 0 && port.pid != 0)
                return true;
        }
        return false;
    }

    // The device name right-aligned in 12 characters (a longer one whole), then the USB ids.
    static std::string port_line(const port_info& port) {
        std::ostringstream line;
        line << ' ' << std::setw(12) << port.device << " : vid:pid=" << hex(port.vid, 4) << ':'
             << hex(port.pid, 4);
        return line.str();
    }

    int advise_on_missing_ports() {
        say("No serial ports found. I can't see your demoboard.");
        say("Try unplugging and replugging its USB connection.");
        say("");
        say("*** For greatest reliability, connect the demoboard directly to a USB port on this "
            "computer");
        say("      without going through any hubs.");
        say("");
        out_ << "\nPress ENTER to exit." << std::flush;
        std::string ignored;
        std::getline(in_, ignored);
        return 0;
    }

    void test_loop_reading_and_writing_registers(SMBus_Tramlet_interface& link) {
        for (int pass = 0; pass < passes; ++pass) {
            auto kept = first_reads(link);
            if (!kept)
                return;
            write_random_values(link, *kept);
            read_every_code(link);
            restore(link, *kept);
            read_every_code(link);
            wait_unless_last(pass);
        }
    }

    void test_list_reading_and_writing_registers(SMBus_Tramlet_interface& link) {
        for (int pass = 0; pass < passes; ++pass) {
            say(std::string(78, '='));
            say("Using list-read:");
            kept_values kept;
            for (const auto& [code, word] : link.read_word_list(chip_address, command_codes)) {
                if (auto* value = std::get_if<int>(&word)) {
                    kept[code] = *value;
                    say(read_line(code, hex(*value, 4)));
                } else {
                    say(read_line(code, std::get<error_ptr>(word)->what()));
                }
            }
            // A code whose value could not be read is not written: it could not be restored.
            write_random_values(link, kept);
            say(std::string(78, '='));
            say("Reading individually:");
            read_every_code(link);
            restore(link, kept);
            read_every_code(link);
            wait_unless_last(pass);
        }
    }

    static std::string read_line(int code, const std::string& value) {
        return "Read cc " + hex(code, 2) + " == " + value;
    }

    // Every code read once, or nothing when an SMBus error ended the test: nothing has been
    // written yet, so nothing needs restoring.
    std::optional<kept_values> first_reads(SMBus_Tramlet_interface& link) {
        kept_values kept;
        for (int code : command_codes) {
            try {
                kept[code] = link.read_word(chip_address, code);
            } catch (const SMBus_Exception& e) {
                say(std::string("Caught exception '") + e.what() +
                    "' trying to read command code " + hex(code, 2) + " from address7 " +
                    hex(chip_address, 2));
                return std::nullopt;
            }
            say(read_line(code, hex(kept[code], 4)));
        }
        return kept;
    }

    // Once values were written, an SMBus error stands in place of the value read or the
    // write's result and the test goes on, so that the restore still runs.
    template <typename Op>
    static std::string result_text(Op op) {
        try {
            return hex(op(), 4);
        } catch (const SMBus_Exception& e) {
            return e.what();
        }
    }

    void read_every_code(SMBus_Tramlet_interface& link) {
        for (int code : command_codes)
            say(read_line(code, result_text([&] { return link.read_word(chip_address, code); })));
    }

    void write_random_values(SMBus_Tramlet_interface& link, const kept_values& kept) {
        std::uniform_int_distribution<int> any_word(0, 0xFFFF);
        for (const auto& entry : kept) {
            int code = entry.first;
            int value = any_word(random_);
            say("Writing " + hex(value, 4) + " to cc " + hex(code, 2) + " returns " +
                result_text([&] { return link.write_word(chip_address, code, value); }));
        }
    }

    void restore(SMBus_Tramlet_interface& link, const kept_values& kept) {
        for (const auto& [code, value] : kept) {
            say("Restoring " + hex(value, 4) + " to cc " + hex(code, 2) + " returns " +
                result_text([&, code = code, value = value] {
                    return link.write_word(chip_address, code, value);
                }));
        }
    }

    void wait_unless_last(int pass) {
        if (pass + 1 == passes)
            return;
        say("");
        say(std::string("Waiting ") + pause_text + " seconds before repeating...");
        std::this_thread::sleep_for(pause_between_passes);
    }

    std::istream& in_;
    std::ostream& out_;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace

int main() {
    try {
        check_serial_library();
        return selftest(std::cin, std::cout).run();
    } catch (const std::exception& failure) {
        std::cout << std::flush;
        console::print(std::string("tarvic-link-selftest failed: ") + failure.what());
        return 1;
    }
}
