/*
 * Carries SMBus operations to a board over a serial port. Each operation checks its arguments,
 * copies a default request record from smbus_records, and fills in address, command code, data and
 * a fresh tag. It then asks the board through intf_, which sends the request and waits for a reply
 * fitting a template of expected field values, with reads on the read retry sequence and writes on
 * the write one. A missing reply becomes timeout or receive_timeout, and a status other than OK
 * becomes the matching SMBus error. Each operation takes transaction_mutex_ before its exchange,
 * so the tag counter and the port serve one operation at a time.
 */
#include "link/smbus_tramlet_interface.h"

#include <random>
#include <set>

#include "core/console.h"
#include "link/link_errors.h"
#include "link/link_text.h"
#include "link/smbus_records.h"

namespace tarvic {
namespace {

constexpr const char* logger = "board_io.portable_tramlet_api";
constexpr const char* no_reply_text = "No timely response packet from demoboard";

// Accepts 0 up to 2^bits - 1. With 8 bits, 255 passes, while 256 or -1 throws assertion_failure.
void check_size(std::int64_t data, int bits, const char* what) {
    if (data < 0 || data >= (std::int64_t{1} << bits)) {
        throw assertion_failure(std::string(what) + " value " + std::to_string(data) +
                                " does not fit " + std::to_string(bits) + " bits");
    }
}

// With no id given, one is drawn at random from 0x8000 to 0xFFFF. A given id must lie in 1 to
// 65535, so 0 is refused.
std::int64_t checked_id(std::optional<std::int64_t> id, const char* text) {
    if (!id) {
        std::random_device seed;
        return std::uniform_int_distribution<std::int64_t>(0x8000, 0xFFFF)(seed);
    }
    if (*id <= 0 || *id >= 65536)
        throw link_value_error(text);
    return *id;
}

std::shared_ptr<serial_port> checked_port(std::shared_ptr<serial_port> port) {
    if (!port)
        throw assertion_failure("serial_port must be a port object");
    return port;
}

// Builds ask options whose other settings keep their defaults; only the retry time-out sequence
// comes from the caller.
Tramlet_serial_interface::ask_options ask_options_for(const std::vector<port_duration>& sequence,
                                                      const char* what) {
    if (sequence.empty())
        throw assertion_failure(std::string(what) + " must hold at least one time-out");
    Tramlet_serial_interface::ask_options options;
    options.retry_timeout_sequence = sequence;
    return options;
}

// A write without reply times out; a read without reply times out on its receive.
[[noreturn]] void no_reply(bool is_write) {
    if (is_write)
        throw timeout(no_reply_text);
    throw receive_timeout(no_reply_text);
}

// A reply status other than OK fails the operation with the error of its kind.
void check_status(std::int64_t status, const std::string& command) {
    // Statuses 1, 2 and 3 map to i2c_error, PEC_error and command_not_implemented, and any value
    // outside 0 to 3 maps to SMBus_Exception.
    switch (status) {
        case status_code::OK:
            return;
        case status_code::I2C_ERR:
            throw i2c_error("i2c NACK or error");
        case status_code::PEC_ERR:
            throw PEC_error("PEC failure");
        case status_code::NOT_IMPLEMENTED:
            throw command_not_implemented("SMBus firmware module didn't recognize our " + command +
                                          " command");
        default:
            throw SMBus_Exception("Unexpected status " + std::to_string(status) +
                                  " in reply to our " + command + " command");
    }
}

// The predicate passes only integer field values found in allowed, so a field decoded as bytes
// never fits.
match_element one_of(std::set<std::int64_t> allowed, std::string description) {
    return match_element::predicate(
        [allowed = std::move(allowed)](const field_value& v, const structtuple&) {
            auto* n = std::get_if<std::int64_t>(&v);
            return n && allowed.count(*n) > 0;
        },
        std::move(description));
}

std::string tag_text(std::int64_t tag) {
    return "0x" + link_text::hex(tag, 8);
}

// The SMBus PEC byte: CRC-8 with polynomial 0x07, initial value 0, most significant bit first.
std::uint8_t _pec(std::initializer_list<std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<std::uint8_t>((crc << 1) ^ 0x07)
                               : static_cast<std::uint8_t>(crc << 1);
    }
    return crc;
}

// The 8-bit write address is the 7-bit address shifted left: 0x50 gives 0xA0, and OR-ing in 1
// gives the read address 0xA1.
std::uint8_t write_address(int addr_7bit) {
    return static_cast<std::uint8_t>(addr_7bit << 1);
}

std::uint8_t low_byte(int data16) {
    return static_cast<std::uint8_t>(data16 & 0xFF);
}

// Expects data16 in 0 to 65535, as check_size ensures, so the shift leaves only the high byte.
std::uint8_t high_byte(int data16) {
    return static_cast<std::uint8_t>(data16 >> 8);
}

// A first-version reply passes when the PEC over the Read Word bus transaction it reports (write
// address, command code, read address, data low and high byte) and its own PEC byte is 0.
match_element pec_checks_out() {
    // The predicate checks the whole reply, so the element's own value is ignored.
    return match_element::predicate(
        [](const field_value&, const structtuple& reply) {
            auto addr = static_cast<int>(reply.integer("addr_7bit"));
            auto data = static_cast<int>(reply.integer("data16"));
            return _pec({write_address(addr), static_cast<std::uint8_t>(reply.integer("cc")),
                         static_cast<std::uint8_t>(write_address(addr) | 1), low_byte(data),
                         high_byte(data), static_cast<std::uint8_t>(reply.integer("pec"))}) == 0;
        },
        "<PEC checks out>");
}

}  // namespace

// intf_ is handed the port that serial_port_ already holds, which requires serial_port_ to be
// declared before intf_. Ids left unset are drawn at random, so two interfaces made without ids
// very likely differ.
SMBus_Tramlet_interface::SMBus_Tramlet_interface(std::shared_ptr<serial_port> port,
                                                 smbus_options options)
    : serial_port_(checked_port(std::move(port))),
      src_id_(checked_id(options.src_id, "Tramlet src_id value must be a 16-bit integer")),
      dest_id_(checked_id(options.dest_id, "Tramlet dest_id value must be a 16-bit integer")),
      intf_(*serial_port_, 65536, {}, options.debug),
      use_PEC_by_default_(options.PEC),
      read_options_(ask_options_for(options.read_timeout_sequence, "read_timeout_sequence")),
      write_options_(ask_options_for(options.write_timeout_sequence, "write_timeout_sequence")) {}

// The native port is opened with the given port time-outs and handed over to the main constructor,
// so an open failure propagates before any id is checked.
SMBus_Tramlet_interface::SMBus_Tramlet_interface(const std::string& port_name,
                                                 smbus_options options, port_timeouts port_settings)
    : SMBus_Tramlet_interface(open_native_port(port_name, port_settings), std::move(options)) {}

void SMBus_Tramlet_interface::set_pec(bool PEC) {
    std::lock_guard lock(transaction_mutex_);
    use_PEC_by_default_ = PEC;
}

// Gives the tag that the next operation will use.
std::uint32_t SMBus_Tramlet_interface::tag() const {
    std::lock_guard lock(transaction_mutex_);
    return tag_;
}

// Keeps only the low 32 bits: 0x100000005 becomes 5.
void SMBus_Tramlet_interface::set_tag(std::uint64_t value) {
    std::lock_guard lock(transaction_mutex_);
    tag_ = static_cast<std::uint32_t>(value);
}

// A per-call choice overrides the default set by the options or by set_pec.
bool SMBus_Tramlet_interface::pec_for(std::optional<bool> use_PEC) const {
    return use_PEC.value_or(use_PEC_by_default_);
}

// Returns the current tag and then advances it. It takes no lock itself, so callers must already
// hold transaction_mutex_.
std::uint32_t SMBus_Tramlet_interface::take_tag() {
    return tag_++;
}

std::optional<structtuple> SMBus_Tramlet_interface::exchange(const structtuple& request,
                                                             const structtuple_class& reply,
                                                             const match_template& match_values,
                                                             bool is_write) {
    return exchange(request.to_bytes(), reply, match_values, is_write);
}

// Writes are asked with write_options_ and reads with read_options_, so each kind retries on its
// own time-out sequence.
std::optional<structtuple> SMBus_Tramlet_interface::exchange(const byte_string& request,
                                                             const structtuple_class& reply,
                                                             const match_template& match_values,
                                                             bool is_write) {
    return intf_.ask(src_id_, dest_id_, request, reply, match_values,
                     is_write ? write_options_ : read_options_);
}

int SMBus_Tramlet_interface::read_word(int addr_7bit, int command_code,
                                       std::optional<bool> use_PEC) {
    std::lock_guard lock(transaction_mutex_);
    check_size(addr_7bit, 8, "addr_7bit");
    check_size(command_code, 8, "command_code");
    bool pec = pec_for(use_PEC);
    // PEC selects both the request noun and the reply layout. The templates give one entry per
    // reply field, nine for the PEC layout and eight for the plain one, fixing noun, verb,
    // address, command code and tag.
    const auto& cmd = pec ? read_word_pec_v2_cmd_class() : read_word_v2_cmd_class();
    // The tag taken here also goes into the template, so only a reply that echoes this tag fits.
    std::int64_t tag = take_tag();
    auto request =
        cmd.defaults.replace({{"addr_7bit", addr_7bit}, {"cc", command_code}, {"tag", tag}});
    auto reply =
        pec ? exchange(
                  request, read_word_pec_v2_response(),
                  {noun::WORD_PEC_V2, verb::READ, addr_7bit, command_code, {}, {}, {}, {}, tag},
                  false)
            : exchange(request, read_word_v2_response(),
                       {noun::WORD_V2, verb::READ, addr_7bit, command_code, {}, {}, {}, tag},
                       false);
    if (!reply)
        throw receive_timeout(no_reply_text);
    // The status is checked before data16 is returned, so a failed bus read never yields a data
    // value.
    check_status(reply->integer("status"), pec ? "read_word_pec_v2" : "read_word_v2");
    return static_cast<int>(reply->integer("data16"));
}

int SMBus_Tramlet_interface::write_word(int addr_7bit, int command_code, int data16,
                                        std::optional<bool> use_PEC) {
    std::lock_guard lock(transaction_mutex_);
    check_size(addr_7bit, 8, "addr_7bit");
    check_size(command_code, 8, "command_code");
    check_size(data16, 16, "data16");
    bool pec = pec_for(use_PEC);
    const auto& cmd = pec ? write_word_pec_v2_cmd_class() : write_word_v2_cmd_class();
    std::int64_t tag = take_tag();
    auto request = cmd.defaults.replace(
        {{"addr_7bit", addr_7bit}, {"cc", command_code}, {"data16", data16}, {"tag", tag}});
    // The board answers a write in the layout of the read of the same noun.
    auto reply =
        pec ? exchange(
                  request, read_word_pec_v2_response(),
                  {noun::WORD_PEC_V2, verb::READ, addr_7bit, command_code, {}, {}, {}, {}, tag},
                  true)
            : exchange(request, read_word_v2_response(),
                       {noun::WORD_V2, verb::READ, addr_7bit, command_code, {}, {}, {}, tag}, true);
    if (!reply)
        throw timeout(no_reply_text);
    check_status(reply->integer("status"), pec ? "write_word_pec_v2" : "write_word_v2");
    // Returns the data16 value that the board reports in its reply.
    return static_cast<int>(reply->integer("data16"));
}

word_list SMBus_Tramlet_interface::read_word_list(int addr_7bit,
                                                  const std::vector<int>& command_code_list,
                                                  std::optional<bool> use_PEC) {
    std::lock_guard lock(transaction_mutex_);
    check_size(addr_7bit, 8, "addr_7bit");
    // Duplicates are dropped, since the reply holds one word per distinct code. std::set also
    // sorts the codes, and the words are read back in that ascending order.
    std::set<int> distinct;
    for (int code : command_code_list) {
        check_size(code, 8, "command_code");
        distinct.insert(code);
    }
    bool pec = pec_for(use_PEC);
    const auto& cmd = pec ? read_word_list_pec_v2_cmd_class() : read_word_list_cmd_class();
    auto bitmap = cc_bitmap(command_code_list);
    std::int64_t tag = take_tag();
    auto request =
        cmd.defaults.replace({{"addr_7bit", addr_7bit}, {"tag", tag}, {"cc_bitmap", bitmap}});
    auto reply =
        exchange(request, pec ? read_word_list_pec_v2_response() : read_word_list_response(),
                 {pec ? noun::STATELESS_WORD_LIST_PEC_V2 : noun::STATELESS_WORD_LIST, verb::READ,
                  addr_7bit, bitmap, tag},
                 false);
    if (!reply)
        throw receive_timeout(no_reply_text);
    const auto& data = reply->bytes("data_and_errors");
    auto n = distinct.size();
    // Example: codes {0x88, 0x8B, 0x88} give n = 2, so at least 2 * 2 + 32 = 36 bytes. The word
    // for 0x88 sits in bytes 0 and 1 and 0x8B in bytes 2 and 3, high byte first, then the success
    // bitmap fills bytes 4 to 35. An empty list needs 32 bytes and returns an empty map.
    if (data.size() < 2 * n + CC_BITMAP_SIZE) {
        throw NotEnoughBytes("list-read reply holds " + std::to_string(data.size()) +
                             " data bytes, " + std::to_string(2 * n + CC_BITMAP_SIZE) +
                             " expected for " + std::to_string(n) + " command codes");
    }
    byte_string success(data.begin() + 2 * n, data.begin() + 2 * n + CC_BITMAP_SIZE);
    word_list result;
    std::size_t i = 0;
    // i advances for failed codes too, so each code keeps its own two-byte slot; a code whose
    // success bit is clear maps to an i2c_error instead of a word.
    for (int code : distinct) {
        if (cc_bitmap_has(success, code))
            result.emplace(code, (data[2 * i] << 8) | data[2 * i + 1]);
        else
            result.emplace(
                code, std::make_shared<const i2c_error>(pec ? "i2c or PEC error" : "i2c error"));
        ++i;
    }
    return result;
}

std::optional<int> SMBus_Tramlet_interface::alert_response(std::optional<bool> use_PEC) {
    std::lock_guard lock(transaction_mutex_);
    bool pec = pec_for(use_PEC);
    const auto& cmd = pec ? read_ARA_pec_cmd_class() : read_ARA_cmd_class();
    std::int64_t tag = take_tag();
    auto request = cmd.defaults.replace({{"tag", tag}});
    // Besides the tag, a reply fits only with active at 0 or 1 and, with PEC, a status of OK,
    // I2C_ERR or PEC_ERR. The address fields are left open.
    auto active = one_of({0, 1}, "<active is 0 or 1>");
    auto reply =
        pec ? exchange(request, read_ara_pec_response(),
                       {noun::ARA_PEC,
                        verb::READ,
                        {},
                        active,
                        one_of({status_code::OK, status_code::I2C_ERR, status_code::PEC_ERR},
                               "<status is OK, I2C_ERR or PEC_ERR>"),
                        {},
                        {},
                        tag},
                       false)
            : exchange(request, read_ara_response(),
                       {noun::ARA, verb::READ, {}, active, {}, {}, tag}, false);
    if (!reply)
        throw receive_timeout(no_reply_text);
    auto reply_tag = tag_text(reply->integer("tag"));
    auto stamp = tag_text(reply->integer("timestamp"));
    bool answered = true;
    // With PEC, a PEC_ERR status is logged and thrown, I2C_ERR means no device answered, and OK
    // yields the address. Without PEC, a got_addr7 of 1 means a device answered, 0 means none did,
    // and any higher value throws.
    if (pec) {
        auto status = reply->integer("status");
        if (status == status_code::PEC_ERR) {
            auto text = "Reply ID " + reply_tag + ": ARA failed PEC. Got PEC == 0x" +
                        link_text::hex(reply->integer("pec"), 2) + " at time  " + stamp;
            console::log(logger, console::level::debug, text);
            throw PEC_error(text);
        }
        answered = status != status_code::I2C_ERR;
    } else {
        auto got_addr7 = reply->integer("got_addr7");
        if (got_addr7 > 1) {
            throw SMBus_Exception("Unexpected got_addr7 value of " + std::to_string(got_addr7) +
                                  " in reply to ARA read command ID " + reply_tag);
        }
        answered = got_addr7 == 1;
    }
    // No answer to the Alert Response Address is not an error; the result is empty.
    if (!answered) {
        console::log(logger, console::level::debug,
                     "Reply ID " + reply_tag +
                         ": No response to ARA (SMBus read byte to Alert Response Address)");
        return std::nullopt;
    }
    auto addr = reply->integer("responding_addr7");
    console::log(logger, console::level::debug,
                 "Reply to cmd ID " + reply_tag + ": ARA reads 0x" + link_text::hex(addr, 2) +
                     " at time  " + stamp);
    return static_cast<int>(addr);
}

bool SMBus_Tramlet_interface::read_smbalert() {
    std::lock_guard lock(transaction_mutex_);
    std::int64_t tag = take_tag();
    auto request = read_smbalert_cmd_class().defaults.replace({{"tag", tag}});
    // No status is checked; any non-zero active field in the reply gives true.
    auto reply = exchange(request, read_smbalert_response(),
                          {noun::SMBALERT, verb::READ, {}, {}, tag}, false);
    if (!reply)
        throw receive_timeout(no_reply_text);
    auto active = reply->integer("active");
    console::log(logger, console::level::debug,
                 "reply ID " + tag_text(reply->integer("tag")) + ": SMBALERT.active == " +
                     std::to_string(active) + " at time " + tag_text(reply->integer("timestamp")));
    return active != 0;
}

int SMBus_Tramlet_interface::write_byte(int addr_7bit, int command_code, int data8,
                                        std::optional<bool> use_PEC) {
    std::lock_guard lock(transaction_mutex_);
    // PEC is refused before any argument is checked. byte_v2 checks the address and command code
    // after data8 is placed in the defaults.
    if (pec_for(use_PEC))
        throw not_implemented_error("write_byte with PEC is not implemented");
    check_size(data8, 8, "data8");
    return byte_v2(write_byte_v2_cmd_class().defaults.replace({{"data8", data8}}), addr_7bit,
                   command_code, "write_byte_v2", true);
}

bool SMBus_Tramlet_interface::send_byte(int addr_7bit, int data8, std::optional<bool> use_PEC) {
    std::lock_guard lock(transaction_mutex_);
    if (pec_for(use_PEC))
        throw not_implemented_error("send_byte with PEC is not implemented");
    check_size(addr_7bit, 8, "addr_7bit");
    check_size(data8, 8, "data8");
    std::int64_t tag = take_tag();
    // The data byte travels in the request's cc field and is matched against the reply's cc field.
    auto request = send_byte_cmd_class().defaults.replace(
        {{"addr_7bit", addr_7bit}, {"cc", data8}, {"tag", tag}});
    auto reply = exchange(request, send_byte_response(),
                          {noun::BYTE_V2, verb::SEND, addr_7bit, data8, {}, {}, tag}, true);
    if (!reply)
        throw timeout(no_reply_text);
    check_status(reply->integer("status"), "send_byte");
    // Returns true on success; every failure throws instead.
    return true;
}

int SMBus_Tramlet_interface::_read_byte_v2(int addr_7bit, int command_code,
                                           std::optional<bool> use_PEC) {
    std::lock_guard lock(transaction_mutex_);
    if (pec_for(use_PEC))
        throw not_implemented_error("read_byte with PEC is not implemented");
    return byte_v2(read_byte_v2_cmd_class().defaults, addr_7bit, command_code, "read_byte_v2",
                   false);
}

// Read Byte and Write Byte are both answered in the Read Byte layout.
int SMBus_Tramlet_interface::byte_v2(const structtuple& defaults, int addr_7bit, int command_code,
                                     const char* command, bool is_write) {
    check_size(addr_7bit, 8, "addr_7bit");
    check_size(command_code, 8, "command_code");
    std::int64_t tag = take_tag();
    auto request = defaults.replace({{"addr_7bit", addr_7bit}, {"cc", command_code}, {"tag", tag}});
    auto reply =
        exchange(request, read_byte_v2_response(),
                 {noun::BYTE_V2, verb::READ, addr_7bit, command_code, {}, {}, {}, tag}, is_write);
    if (!reply)
        no_reply(is_write);
    check_status(reply->integer("status"), command);
    return static_cast<int>(reply->integer("data8"));
}

int SMBus_Tramlet_interface::_read_word_pec_v1(int addr_7bit, int command_code) {
    check_size(addr_7bit, 8, "addr_7bit");
    check_size(command_code, 8, "command_code");
    // Sends a bare four-byte payload of noun, verb, address and command code, with no tag.
    return word_pec_v1({noun::WORD_PEC, verb::READ, static_cast<std::uint8_t>(addr_7bit),
                        static_cast<std::uint8_t>(command_code)},
                       false);
}

int SMBus_Tramlet_interface::_write_word_pec_v1(int addr_7bit, int command_code, int data16) {
    check_size(addr_7bit, 8, "addr_7bit");
    check_size(command_code, 8, "command_code");
    check_size(data16, 16, "data16");
    auto cc = static_cast<std::uint8_t>(command_code);
    // The payload carries the data high byte first. The PEC is computed over the write address,
    // command code, low byte and high byte, in the order an SMBus Write Word puts them on the bus.
    return word_pec_v1({noun::WORD_PEC, verb::WRITE, static_cast<std::uint8_t>(addr_7bit), cc,
                        high_byte(data16), low_byte(data16),
                        _pec({write_address(addr_7bit), cc, low_byte(data16), high_byte(data16)})},
                       true);
}

// Both first-version commands are answered in the Read Word layout; they carry no tag.
int SMBus_Tramlet_interface::word_pec_v1(const byte_string& request, bool is_write) {
    std::lock_guard lock(transaction_mutex_);
    // Address and command code are read back from bytes 2 and 3 of the request to fill the
    // template. The last template entry sits on the pec field, so a reply whose PEC fails does not
    // fit.
    int addr_7bit = request[2], command_code = request[3];
    auto reply = exchange(
        request, read_word_pec_v1_response(),
        {noun::WORD_PEC, verb::READ, addr_7bit, command_code, {}, pec_checks_out()}, is_write);
    if (!reply)
        no_reply(is_write);
    // First-version replies have no status field, so only the PEC check guards the data.
    return static_cast<int>(reply->integer("data16"));
}

}  // namespace tarvic
