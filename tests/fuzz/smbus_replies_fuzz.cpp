// The SMBus client against a board whose every reply the input shapes: fields echoed or not,
// values, extra bytes, garbage before it, a spoilt CRC or no reply at all. Property: each
// operation returns a value of its range or fails with one of the link's errors, and afterwards
// the client still reads a register from a board that answers properly.
#include <map>
#include <set>

#include "core/console.h"
#include "fuzz_check.h"
#include "fuzz_port.h"
#include "link/link_errors.h"
#include "link/smbus_records.h"
#include "link/smbus_tramlet_interface.h"

namespace {

using namespace tarvic;
using bytes = std::vector<std::uint8_t>;

// Replies are framed from board_id to our_id, and the client is given our_id as its source id, so
// each scripted reply is addressed to it.
constexpr std::int64_t board_id = 32;
constexpr std::int64_t our_id = 0x8001;

struct exchange_kind {
    const structtuple_class* request;
    const structtuple_class* reply;
};

// The reply layout of each request, by its noun and verb.
const std::map<std::pair<std::int64_t, std::int64_t>, exchange_kind>& exchanges() {
    // Built once, on first use. The key is the noun and verb from a request class's defaults, so a
    // later request with the same pair would overwrite an earlier one. Write requests are answered
    // with the reply layout of the matching read.
    static const auto table = [] {
        std::map<std::pair<std::int64_t, std::int64_t>, exchange_kind> t;
        auto add = [&t](const smbus_request_class& request, const structtuple_class& reply) {
            t[{request.defaults.integer("noun"), request.defaults.integer("verb")}] = {
                request.type.get(), &reply};
        };
        add(read_word_pec_v2_cmd_class(), read_word_pec_v2_response());
        add(write_word_pec_v2_cmd_class(), read_word_pec_v2_response());
        add(read_word_v2_cmd_class(), read_word_v2_response());
        add(write_word_v2_cmd_class(), read_word_v2_response());
        add(read_word_list_pec_v2_cmd_class(), read_word_list_pec_v2_response());
        add(read_word_list_cmd_class(), read_word_list_response());
        add(read_ARA_pec_cmd_class(), read_ara_pec_response());
        add(read_ARA_cmd_class(), read_ara_response());
        add(read_smbalert_cmd_class(), read_smbalert_response());
        add(write_byte_v2_cmd_class(), read_byte_v2_response());
        add(send_byte_cmd_class(), send_byte_response());
        return t;
    }();
    return table;
}

// A board that answers each request as the input says, or properly once `proper` is set.
class scripted_board : public fuzz::fuzz_port {
  public:
    explicit scripted_board(fuzz::byte_reader& script) : script_(script) {}

    std::size_t write(std::span<const std::uint8_t> frame) override {
        // The payload lies between the header and the CRC, so a frame must be at least that long.
        // The whole frame is reported written, so the client never sees a short write.
        answer(bytes(frame.begin() + packet::HEADER_SIZE, frame.end() - packet::CRC_SIZE));
        return frame.size();
    }

    // Once set, answer() takes nothing more from the script. Each reply is a zeroed record with
    // the request's fields echoed, verb READ and status OK, and it is framed with no garbage and
    // no spoilt CRC.
    bool proper = false;

  private:
    void answer(const bytes& request_bytes) {
        // The payload's first two bytes are the noun and verb, the pair the table is keyed by. An
        // unknown pair fails the run.
        auto found = exchanges().find({request_bytes[0], request_bytes[1]});
        fuzz::require(found != exchanges().end(), "the client sends only known requests");
        auto request = found->second.request->from_bytes(request_bytes);
        const auto& layout = *found->second.reply;
        // Bits of how: 8 sends nothing, 1 echoes the request's fields and sets verb READ, 2 puts
        // up to 23 random bytes before the frame, and 4 spoils its last byte. For example, 0x06
        // gives an unechoed reply after garbage, with a bad CRC.
        auto how = proper ? std::uint8_t{1} : script_.byte();
        if (how & 8)
            return;  // no reply
        // Up to 79 bytes beyond the layout's length are taken. The resize pads with zeros to at
        // least that length, and in proper mode it turns the empty vector into an all-zero record.
        auto raw = proper ? bytes{} : script_.bytes(layout.fmt_length() + script_.byte() % 80);
        raw.resize(std::max(raw.size(), layout.fmt_length()));
        auto reply = layout.from_bytes(raw);
        if (how & 1) {
            // Only reply fields that have a format and that the request type also has get the
            // request's value.
            for (const auto& field : layout.fields()) {
                if (field.format &&
                    request.type().fields().end() !=
                        std::find_if(request.type().fields().begin(), request.type().fields().end(),
                                     [&](const field_def& f) { return f.name == field.name; }))
                    reply = reply.replace({{field.name, request.get(field.name)}});
            }
            reply = reply.replace({{"verb", std::int64_t{verb::READ}}});
            if (proper)
                reply = reply.replace({{"status", std::int64_t{status_code::OK}}});
        }
        auto frame =
            packet(board_id, our_id, std::nullopt, reply.to_bytes(), std::nullopt).to_byte_array();
        if (how & 2) {
            auto garbage = script_.bytes(script_.byte() % 24);
            waiting.insert(waiting.end(), garbage.begin(), garbage.end());
        }
        // XOR with a nonzero constant always changes the frame's last byte, which lies in the CRC.
        if (how & 4)
            frame.back() ^= 0x5A;
        waiting.insert(waiting.end(), frame.begin(), frame.end());
    }

    fuzz::byte_reader& script_;
};

void in_range(std::int64_t v, std::int64_t top, const char* what) {
    fuzz::require(v >= 0 && v <= top, std::string(what) + " lies in its range");
}

// Each operation takes three script bytes: op, a 7-bit address and a code. Bit 4 of op asks for
// PEC, and op % 8 picks the call, so 6 and 7 both send a byte. Anything thrown that is not one of
// the link's errors escapes LLVMFuzzerTestOneInput.
void run_operation(SMBus_Tramlet_interface& client, fuzz::byte_reader& script) {
    auto op = script.byte();
    int addr = script.byte() & 0x7F;
    int code = script.byte();
    bool pec = op & 0x10;
    try {
        switch (op % 8) {
            case 0:
                in_range(client.read_word(addr, code, pec), 0xFFFF, "a read word");
                break;
            case 1:
                in_range(client.write_word(addr, code, script.word(), pec), 0xFFFF,
                         "a write's echo");
                break;
            case 2: {
                // The code is asked twice, so the reply must hold one word per distinct code. With
                // code 5 and a second byte 9, two words are expected; with 5 and 5, just one.
                std::vector<int> codes{code, script.byte(), code};
                auto words = client.read_word_list(addr, codes, pec);
                fuzz::require(words.size() == std::set<int>(codes.begin(), codes.end()).size(),
                              "a list read answers every distinct code");
                for (const auto& [c, word] : words) {
                    fuzz::require(c == codes[0] || c == codes[1],
                                  "a list read answers only the codes asked");
                    if (auto* w = std::get_if<int>(&word))
                        in_range(*w, 0xFFFF, "a listed word");
                }
                break;
            }
            case 3:
                if (auto a = client.alert_response(pec))
                    in_range(*a, 0xFF, "an alert address");
                break;
            case 4:
                client.read_smbalert();
                break;
            case 5:
                in_range(client.write_byte(addr, code, script.byte(), false), 0xFF,
                         "a byte's echo");
                break;
            default:
                client.send_byte(addr, code, false);
                break;
        }
    } catch (const error&) {
        // every failure of the link is one of its errors
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression turns off the console's stderr copy once per process, before the first
    // input.
    static const bool quiet = (console::set_copy_to_stderr(false), true);
    (void)quiet;
    fuzz::byte_reader script(data, size);
    auto board = std::make_shared<scripted_board>(script);
    smbus_options options;
    options.src_id = our_id;
    // Two read tries and one write try, each bounded by fuzz::stall_proof_timeout.
    options.read_timeout_sequence = {fuzz::stall_proof_timeout, fuzz::stall_proof_timeout};
    options.write_timeout_sequence = {fuzz::stall_proof_timeout};
    SMBus_Tramlet_interface client(board, options);
    // At most 12 operations, or fewer when the input runs out.
    for (int i = 0; i < 12 && !script.empty(); ++i)
        run_operation(client, script);
    // From here the board answers properly. Bytes left waiting by earlier garbage, spoilt replies
    // or unanswered requests must not stop this PEC read; if they do, the run fails with the
    // link's message.
    board->proper = true;
    int word = -1;
    try {
        word = client.read_word(0x09, 0x3A, true);
    } catch (const error& e) {
        fuzz::require(false, std::string("a proper reply is read after any other: ") + e.what());
    }
    in_range(word, 0xFFFF, "the last word");
    return 0;
}
