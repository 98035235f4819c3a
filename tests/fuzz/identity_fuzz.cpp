// The board finder's reading of identity answers, and the TARVIC_EXTRA_PORTS list. The first
// input byte splits the rest into the "i" answer, the "I" answer and a port list. Properties: a
// scan fails only with a port error; a board it accepts carries the edition and firmware that
// its answer holds between commas; every listed port comes back the same from its own text.
#include <string_view>

#include "core/console.h"
#include "fuzz_check.h"
#include "fuzz_port.h"
#include "link/evb7315_connect.h"

namespace {

using namespace tarvic;
using bytes = std::vector<std::uint8_t>;

// A port that answers "i" and "I" with the given texts, at most 50 bytes as a read takes.
class answering_port : public fuzz::fuzz_port {
  public:
    answering_port(std::string i, std::string I) : i_(std::move(i)), I_(std::move(I)) {}
    std::size_t write(std::span<const std::uint8_t> b) override {
        const auto& text = b[0] == 'i' ? i_ : I_;
        waiting.assign(text.begin(), text.end());
        return b.size();
    }

  private:
    std::string i_, I_;
};

class one_board_system : public port_system {
  public:
    one_board_system(std::string i, std::string I) : i_(std::move(i)), I_(std::move(I)) {}
    std::vector<port_info> list_ports() override { return {{"fuzz0", evb7315::VID, evb7315::PID}}; }
    std::unique_ptr<serial_port> open(const std::string&, port_timeouts) override {
        return std::make_unique<answering_port>(i_, I_);
    }

  private:
    std::string i_, I_;
};

bool is_comma_field(const std::string& text, const std::string& field) {
    return field.find(',') == std::string::npos &&
           (text.find("," + field + ",") != std::string::npos || text.starts_with(field + ","));
}

void check_scan(const std::string& i, const std::string& I) {
    one_board_system ports(i, I);
    std::optional<found_board> board;
    try {
        board = scan_for_board(ports, identity_split::drop_last_field);
    } catch (const port_error&) {
        return;
    }
    if (!board)
        return;
    auto answer = i.substr(0, 50);
    fuzz::require(answer.starts_with("USBSPI,"), "an accepted board answered as the board does");
    fuzz::require(is_comma_field(answer, board->edition_code),
                  "the edition is a field of the answer");
    fuzz::require(
        board->firmware_version == "0.0.0.1" || is_comma_field(answer, board->firmware_version),
        "the firmware version is a field of the answer");
    fuzz::require(I.substr(0, 50).starts_with(evb7315::device_name),
                  "the chip answer names the chip");
}

std::string id_text(std::uint16_t id) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", id);
    return text;
}

void check_extra_ports(const std::string& list) {
    std::vector<std::string> rejected;
    auto ports = parse_extra_ports(list, &rejected);
    for (const auto& port : ports) {
        fuzz::require(!port.device.empty(), "a listed port has a path");
        auto again =
            parse_extra_ports(port.device + "=" + id_text(port.vid) + ":" + id_text(port.pid));
        fuzz::require(again.size() == 1 && again[0] == port,
                      "a listed port reads back from its own text");
    }
    for (const auto& item : rejected)
        fuzz::require(parse_extra_ports(item).empty(), "a rejected item is rejected again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (console::set_copy_to_stderr(false), true);
    (void)quiet;
    fuzz::byte_reader in(data, size);
    auto cut = in.byte();
    auto text = in.rest();
    std::string all(text.begin(), text.end());
    auto first = std::min<std::size_t>(cut % 64, all.size());
    auto second = std::min<std::size_t>(first + (cut >> 6) * 16 + 16, all.size());
    check_scan(all.substr(0, first), all.substr(first, second - first));
    check_extra_ports(all.substr(second));
    return 0;
}
