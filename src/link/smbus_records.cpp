/*
 * Defines the record layouts that the board's SMBus module uses for requests and replies, the
 * default request records, and helpers that pack command codes into a 32-byte bitmap. Each
 * accessor builds its layout into a function-local static on first call and returns a reference to
 * that same object afterwards. Request accessors go through request(), which also fills a default
 * record; reply accessors go through reply(), which only builds the layout. Callers copy a
 * default, replace address, command code, data and tag, and decode and match replies with the
 * response layouts.
 */
#include "link/smbus_records.h"

#include "link/link_errors.h"

namespace tarvic {
namespace {

using fields = std::vector<field_def>;

// The field helpers pair a name with a struct-style format code: B for the 8-bit fields, H for the
// 16-bit ones, L for tags and time stamps, and 32s for a 32-byte bitmap.
field_def B(std::string name) {
    return {std::move(name), "B"};
}
field_def H(std::string name) {
    return {std::move(name), "H"};
}
field_def L(std::string name) {
    return {std::move(name), "L"};
}
field_def bitmap(std::string name) {
    return {std::move(name), "32s"};
}

// The default record: noun and verb as given, every other field 0 (bitmaps 32 zero bytes).
smbus_request_class request(
    std::string name, fields layout, int n, int v,
    std::initializer_list<std::pair<std::string_view, field_value>> extra = {}) {
    // Every request layout gives each field a format, so dereferencing f.format holds here; only a
    // reply layout has a field without one.
    auto type = make_structtuple_class(std::move(name), ">", std::move(layout));
    std::vector<field_value> values;
    for (const auto& f : type->fields()) {
        if (*f.format == "32s")
            values.emplace_back(byte_string(CC_BITMAP_SIZE, 0));
        else
            values.emplace_back(std::int64_t{0});
    }
    auto defaults = type->make(std::move(values)).replace({{"noun", n}, {"verb", v}});
    // Extras are applied one at a time after noun and verb, so an extra can set any field; for
    // example, pec_opt becomes SEND_CORRECT_PEC for the PEC write.
    for (const auto& change : extra)
        defaults = defaults.replace({change});
    return {type, defaults};
}

// Layout shared by the Read Word, Read Byte and Send Byte requests: address, one command-code byte
// and a tag. Send Byte carries its data byte in cc.
fields addressed_word() {
    return {B("noun"), B("verb"), B("addr_7bit"), B("cc"), L("tag")};
}
// List requests name the command codes to read as bits of cc_bitmap rather than as a list.
fields word_list_request() {
    return {B("noun"), B("verb"), B("addr_7bit"), L("tag"), bitmap("cc_bitmap")};
}
fields tag_only() {
    return {B("noun"), B("verb"), L("tag")};
}
// data_and_errors has no format. read_word_list reads it as bytes and checks its length, expecting
// two bytes per distinct code followed by a 32-byte success bitmap.
fields word_list_reply() {
    return {B("noun"),
            B("verb"),
            B("addr_7bit"),
            bitmap("cc_bitmap"),
            L("tag"),
            L("timestamp"),
            {"data_and_errors", std::nullopt}};
}

// Reply layouts need no default record, only the type to decode and match against.
structtuple_class_ptr reply(const char* name, fields layout) {
    return make_structtuple_class(name, ">", std::move(layout));
}

}  // namespace

// The static is built on the first call and the same object is returned afterwards; C++ runs that
// first construction once, even with concurrent callers.
const smbus_request_class& read_word_pec_v2_cmd_class() {
    static const auto c =
        request("read_word_pec_v2_cmd_class", addressed_word(), noun::WORD_PEC_V2, verb::READ);
    return c;
}

// The only request with an extra: pec_opt defaults to SEND_CORRECT_PEC.
const smbus_request_class& write_word_pec_v2_cmd_class() {
    static const auto c = request(
        "write_word_pec_v2_cmd_class",
        {B("noun"), B("verb"), B("addr_7bit"), B("cc"), H("data16"), H("pec_opt"), L("tag")},
        noun::WORD_PEC_V2, verb::WRITE, {{"pec_opt", pec_option::SEND_CORRECT_PEC}});
    return c;
}

const smbus_request_class& read_word_v2_cmd_class() {
    static const auto c =
        request("read_word_v2_cmd_class", addressed_word(), noun::WORD_V2, verb::READ);
    return c;
}

const smbus_request_class& write_word_v2_cmd_class() {
    static const auto c =
        request("write_word_v2_cmd_class",
                {B("noun"), B("verb"), B("addr_7bit"), B("cc"), H("data16"), L("tag")},
                noun::WORD_V2, verb::WRITE);
    return c;
}

const smbus_request_class& read_word_list_pec_v2_cmd_class() {
    static const auto c = request("read_word_list_pec_v2_cmd_class", word_list_request(),
                                  noun::STATELESS_WORD_LIST_PEC_V2, verb::READ);
    return c;
}

const smbus_request_class& read_word_list_cmd_class() {
    static const auto c = request("read_word_list_cmd_class", word_list_request(),
                                  noun::STATELESS_WORD_LIST, verb::READ);
    return c;
}

const smbus_request_class& read_ARA_pec_cmd_class() {
    static const auto c = request("read_ARA_pec_cmd_class", tag_only(), noun::ARA_PEC, verb::READ);
    return c;
}

const smbus_request_class& read_ARA_cmd_class() {
    static const auto c = request("read_ARA_cmd_class", tag_only(), noun::ARA, verb::READ);
    return c;
}

const smbus_request_class& read_smbalert_cmd_class() {
    static const auto c =
        request("read_smbalert_cmd_class", tag_only(), noun::SMBALERT, verb::READ);
    return c;
}

const smbus_request_class& read_byte_v2_cmd_class() {
    static const auto c =
        request("read_byte_v2_cmd_class", addressed_word(), noun::BYTE_V2, verb::READ);
    return c;
}

const smbus_request_class& write_byte_v2_cmd_class() {
    static const auto c =
        request("write_byte_v2_cmd_class",
                {B("noun"), B("verb"), B("addr_7bit"), B("cc"), B("data8"), L("tag")},
                noun::BYTE_V2, verb::WRITE);
    return c;
}

// Shares noun BYTE_V2 with Read Byte and differs from it only by the verb SEND.
const smbus_request_class& send_byte_cmd_class() {
    static const auto c =
        request("send_byte_cmd_class", addressed_word(), noun::BYTE_V2, verb::SEND);
    return c;
}

const structtuple_class& read_word_pec_v2_response() {
    static const auto c = reply("read_word_pec_v2_response",
                                {B("noun"), B("verb"), B("addr_7bit"), B("cc"), H("data16"),
                                 B("pec"), B("status"), L("timestamp"), L("tag")});
    return *c;
}

const structtuple_class& read_word_v2_response() {
    static const auto c =
        reply("read_word_v2_response", {B("noun"), B("verb"), B("addr_7bit"), B("cc"), H("data16"),
                                        B("status"), L("timestamp"), L("tag")});
    return *c;
}

// Both word-list replies share one layout and differ only in the noun the caller matches.
const structtuple_class& read_word_list_pec_v2_response() {
    static const auto c = reply("read_word_list_pec_v2_response", word_list_reply());
    return *c;
}

const structtuple_class& read_word_list_response() {
    static const auto c = reply("read_word_list_response", word_list_reply());
    return *c;
}

const structtuple_class& read_ara_pec_response() {
    static const auto c =
        reply("read_ara_pec_response", {B("noun"), B("verb"), B("responding_addr7"), B("active"),
                                        B("status"), B("pec"), L("timestamp"), L("tag")});
    return *c;
}

const structtuple_class& read_ara_response() {
    static const auto c =
        reply("read_ara_response", {B("noun"), B("verb"), B("responding_addr7"), B("active"),
                                    B("got_addr7"), L("timestamp"), L("tag")});
    return *c;
}

const structtuple_class& read_smbalert_response() {
    static const auto c = reply("read_smbalert_response",
                                {B("noun"), B("verb"), B("active"), L("timestamp"), L("tag")});
    return *c;
}

const structtuple_class& read_byte_v2_response() {
    static const auto c =
        reply("read_byte_v2_response", {B("noun"), B("verb"), B("addr_7bit"), B("cc"), B("data8"),
                                        B("status"), L("timestamp"), L("tag")});
    return *c;
}

const structtuple_class& send_byte_response() {
    static const auto c = reply(
        "send_byte_response",
        {B("noun"), B("verb"), B("addr_7bit"), B("cc"), B("status"), L("timestamp"), L("tag")});
    return *c;
}

const structtuple_class& read_word_pec_v1_response() {
    static const auto c = reply("read_word_pec_v1_response", {B("noun"), B("verb"), B("addr_7bit"),
                                                              B("cc"), H("data16"), B("pec")});
    return *c;
}

// Example: code 10 sets 0x04 in byte 1, and code 255 sets 0x80 in byte 31. A duplicate sets the
// same bit again, and an empty list gives 32 zero bytes.
byte_string cc_bitmap(const std::vector<int>& command_codes) {
    byte_string bitmap(CC_BITMAP_SIZE, 0);
    for (int code : command_codes) {
        // A code outside 0 to 255 would index past the 32 bytes, so it throws as soon as it is
        // met.
        if (code < 0 || code >= MAX_NUMBER_OF_COMMAND_CODES)
            throw assertion_failure("command code " + std::to_string(code) + " is not 8 bits");
        bitmap[code / BITS_PER_BYTE] |= static_cast<std::uint8_t>(1u << (code % BITS_PER_BYTE));
    }
    return bitmap;
}

bool cc_bitmap_has(const byte_string& bitmap, int command_code) {
    // bitmap.at() throws std::out_of_range for a code whose byte lies past the bitmap, such as 256
    // on a 32-byte bitmap.
    return (bitmap.at(command_code / BITS_PER_BYTE) >> (command_code % BITS_PER_BYTE)) & 1;
}

}  // namespace tarvic
