/*
 * Turns one SMBus request payload into its reply payload, as the firmware module would.
 * answer_smbus_request first checks the noun and verb against a size table, then dispatches on the
 * noun to a builder that reads the address, command code, optional data and tag at that layout's
 * own offsets. Most builders run word_transaction, which lets NACK and PEC faults stop the
 * transaction before it touches the chip_model and turns the outcome into a status byte. Replies
 * are written big-endian with byte_writer, and a wrong_tag fault alters the echoed tag.
 * request_codes and reaches_bus use the same size check.
 */
#include "sim/smbus_module.h"

#include <algorithm>
#include <array>

#include "sim/tramlet_frame.h"

namespace tarvic::sim {
namespace {

using bytes = std::vector<std::uint8_t>;
using request_span = std::span<const std::uint8_t>;
// 32 bytes of 8 bits give one bit for each of the 256 command codes; a list request is 7 header
// bytes plus this bitmap, hence its size of 39.
constexpr std::size_t bitmap_size = 32;

// The 7-bit address shifted up with the R/W bit clear, as the bus carries it: 0x0B becomes 0x16,
// and read_address gives 0x17.
std::uint8_t write_address(std::uint8_t addr7) {
    return static_cast<std::uint8_t>(addr7 << 1);
}

std::uint8_t read_address(std::uint8_t addr7) {
    return static_cast<std::uint8_t>((addr7 << 1) | 1);
}

// The PEC byte that the bus carries for a Read Word (or its echo for a Write Word).
std::uint8_t word_pec(std::uint8_t addr7, std::uint8_t cc, std::uint16_t data) {
    // Covers what a Read Word puts on the wire: write address, command code, the repeated-start
    // read address, then the data low byte first, unlike the big-endian reply record.
    std::array<std::uint8_t, 5> b{write_address(addr7), cc, read_address(addr7),
                                  static_cast<std::uint8_t>(data & 0xFF),
                                  static_cast<std::uint8_t>(data >> 8)};
    return smbus_pec(b);
}

// A Write Word has no repeated start, so its PEC covers only the write address, the command code
// and the data low byte then high byte.
std::uint8_t write_pec(std::uint8_t addr7, std::uint8_t cc, std::uint16_t data) {
    std::array<std::uint8_t, 4> b{write_address(addr7), cc, static_cast<std::uint8_t>(data & 0xFF),
                                  static_cast<std::uint8_t>(data >> 8)};
    return smbus_pec(b);
}

// Adding 0x80000000 flips the top bit modulo 2^32, so tag 5 comes back as 0x80000005 and tag
// 0x80000001 as 1.
std::uint32_t reply_tag(std::uint32_t tag, const applied_faults& faults) {
    return faults.has(fault_kind::wrong_tag) ? tag + 0x80000000U : tag;
}

// A NACK fault hit the transaction on this code (a write-only one reaches writes alone).
bool refused(std::uint8_t cc, const applied_faults& faults) {
    return faults.has(fault_kind::nack, cc) || faults.has(fault_kind::nack_write, cc);
}

// Status of a transaction on one code after the status faults; OK when the bus succeeded.
std::uint8_t faulted_status(bool acked, std::uint8_t cc, const applied_faults& faults) {
    // The order of the checks sets precedence: a NACK wins over a PEC fault, which wins over
    // unknown_status, so a code hit by both nack and pec_error reports i2c_err.
    if (!acked || refused(cc, faults))
        return smbus::i2c_err;
    if (faults.has(fault_kind::pec_error, cc))
        return smbus::pec_err;
    if (faults.has(fault_kind::unknown_status, cc))
        return smbus::undefined_status;
    return smbus::ok;
}

struct word_result {
    std::uint16_t data = 0;
    std::uint8_t status = smbus::ok;
};

// Reads or writes one word on the bus; a NACK or PEC fault keeps the transaction from the chip.
word_result word_transaction(chip_model& chip, std::uint8_t addr7, std::uint8_t cc,
                             std::optional<std::uint16_t> write, const applied_faults& faults) {
    // A blocked transaction never reaches the chip: a write is not applied and a read leaves data
    // at 0. The address still counts as acknowledged, so the status comes from the fault rather
    // than from a bus failure.
    bool blocked = refused(cc, faults) || faults.has(fault_kind::pec_error, cc);
    bool acked = addr7 == chip_model::address;
    word_result r;
    // write_word returning false, or read_word returning nothing, counts as a NACK, just like a
    // wrong address.
    if (acked && !blocked && write)
        acked = chip.write_word(cc, *write);
    if (acked && !blocked && !write) {
        auto value = chip.read_word(cc);
        acked = value.has_value();
        r.data = value.value_or(0);
    }
    // A write echoes the value it was asked to write whatever the outcome, so the reply's data
    // never shows what the chip holds.
    if (write)
        r.data = *write;
    r.status = faulted_status(acked, cc, faults);
    return r;
}

// Replies in the Read Word with PEC layout (noun 10): Read Word and Write Word with PEC.
bytes word_pec_v2(chip_model& chip, request_span req, std::uint32_t ts,
                  const applied_faults& faults) {
    // Reads are noun, verb, address, code and a 4-byte tag (8 bytes); writes insert the data word
    // and a 2-byte PEC option before the tag (12 bytes).
    bool is_write = req[1] == smbus::write;
    std::uint8_t addr7 = req[2], cc = req[3];
    std::optional<std::uint16_t> data;
    std::uint32_t tag = read_u32(req, is_write ? 8 : 4);
    std::uint8_t pec = 0;
    // A copy, so the PEC rule added for a bad write PEC stays within this transaction. That rule
    // names no command code, so it matches every code in word_transaction, which then blocks the
    // write and reports pec_err unless a NACK takes precedence.
    applied_faults effective = faults;
    if (is_write) {
        data = read_u16(req, 4);
        std::uint16_t pec_opt = read_u16(req, 6);
        // The option 256 asks for the correct PEC; any other value supplies its low byte as the
        // PEC the host claims to send.
        pec = pec_opt == smbus::send_correct_pec ? write_pec(addr7, cc, *data)
                                                 : static_cast<std::uint8_t>(pec_opt);
        if (pec != write_pec(addr7, cc, *data))  // the chip rejects a wrong PEC byte
            effective.rules.push_back(
                {fault_kind::pec_error, std::nullopt, std::nullopt, std::nullopt});
    }
    auto r = word_transaction(chip, addr7, cc, data, effective);
    // For a read that got past the address, the PEC is computed over the returned word and
    // inverted on pec_err so the host sees a mismatch. A write keeps the PEC byte it sent, and a
    // NACKed read leaves 0.
    if (!is_write && r.status != smbus::i2c_err) {
        pec = word_pec(addr7, cc, r.data);
        if (r.status == smbus::pec_err)
            pec ^= 0xFF;
    }
    byte_writer w;
    // The reply verb is read even for a write request. The 16-byte record is noun, verb, address,
    // code, data word, PEC, status, timestamp, tag.
    w.u8(smbus::word_pec_v2).u8(smbus::read).u8(addr7).u8(cc).u16(r.data).u8(pec).u8(r.status);
    return w.u32(ts).u32(reply_tag(tag, faults)).take();
}

// Replies in the Read Word layout without PEC (noun 13).
bytes word_v2(chip_model& chip, request_span req, std::uint32_t ts, const applied_faults& faults) {
    bool is_write = req[1] == smbus::write;
    std::uint8_t addr7 = req[2], cc = req[3];
    std::optional<std::uint16_t> data;
    if (is_write)
        data = read_u16(req, 4);
    // Without a PEC option the write's tag follows the data directly at offset 6 (a 10-byte
    // request); reads keep it at offset 4.
    std::uint32_t tag = read_u32(req, is_write ? 6 : 4);
    auto r = word_transaction(chip, addr7, cc, data, faults);
    byte_writer w;
    w.u8(smbus::word_v2).u8(smbus::read).u8(addr7).u8(cc).u16(r.data).u8(r.status);
    return w.u32(ts).u32(reply_tag(tag, faults)).take();
}

std::vector<std::uint8_t> bitmap_codes(request_span bitmap) {
    std::vector<std::uint8_t> codes;
    // Tests bit c % 8 of byte c / 8, least significant bit first: a first byte of 0x05 selects
    // codes 0 and 2, and bit 0 of the second byte selects code 8. The span must hold 32 bytes.
    for (unsigned c = 0; c < 256; ++c) {
        if ((bitmap[c / 8] >> (c % 8)) & 1U)
            codes.push_back(static_cast<std::uint8_t>(c));
    }
    return codes;
}

// List read (nouns 11 and 14): the words in ascending code order, then the success bitmap.
bytes word_list(chip_model& chip, request_span req, std::uint32_t ts,
                const applied_faults& faults) {
    std::uint8_t addr7 = req[2];
    // A list request has no command code: the tag sits at offset 3 and the bitmap at offset 7.
    std::uint32_t tag = read_u32(req, 3);
    auto bitmap = req.subspan(7, bitmap_size);
    byte_writer words;
    std::array<std::uint8_t, bitmap_size> success{};
    // Every requested code adds a word in ascending order, 0 for one that failed, so the host
    // pairs words with the request bitmap by position and reads the success bitmap to tell which
    // are valid.
    for (auto cc : bitmap_codes(bitmap)) {
        auto r = word_transaction(chip, addr7, cc, std::nullopt, faults);
        words.u16(r.data);
        if (r.status == smbus::ok)
            success[cc / 8] |= static_cast<std::uint8_t>(1U << (cc % 8));
    }
    byte_writer w;
    // Unlike the word layouts, the tag comes before the timestamp here. Both list nouns are
    // answered the same way, with the noun echoed from the request.
    w.u8(req[0]).u8(smbus::read).u8(addr7).bytes(bitmap).u32(reply_tag(tag, faults)).u32(ts);
    return w.bytes(words.take()).bytes(success).take();
}

// Alert Response read, with (noun 9) or without (noun 8) PEC.
bytes alert_response(chip_model& chip, request_span req, std::uint32_t ts,
                     const applied_faults& faults) {
    bool with_pec = req[0] == smbus::ara_pec;
    std::uint32_t tag = read_u32(req, 2);
    std::optional<std::uint8_t> responder;
    // has without a code matches a nack rule on any code, so any NACK fault suppresses the alert
    // responder.
    if (!faults.has(fault_kind::nack))
        responder = chip.alert_response();
    std::uint8_t addr = responder.value_or(0);
    // Sampled after the alert response read, so any change that read makes to the line shows here.
    std::uint8_t active = chip.smbalert_active() ? 1 : 0;
    byte_writer w;
    w.u8(req[0]).u8(smbus::read).u8(addr).u8(active);
    if (!with_pec)
        return w.u8(responder ? 1 : 0).u32(ts).u32(reply_tag(tag, faults)).take();
    // Status faults are looked up for code 0, so only rules with no command code or with code 0
    // reach this transaction.
    std::uint8_t status = responder ? faulted_status(true, 0, faults) : smbus::i2c_err;
    // The PEC covers the read address of the Alert Response Address and the returned device
    // address. It is 0 when no device answered.
    std::array<std::uint8_t, 2> bus{read_address(smbus::alert_response_address), addr};
    std::uint8_t pec = responder ? smbus_pec(bus) : 0;
    if (status == smbus::pec_err)
        pec ^= 0xFF;
    return w.u8(status).u8(pec).u32(ts).u32(reply_tag(tag, faults)).take();
}

bytes smbalert_read(chip_model& chip, request_span req, std::uint32_t ts,
                    const applied_faults& faults) {
    byte_writer w;
    // Only samples the line: there is no chip transaction, and wrong_tag is the only fault that
    // can show.
    w.u8(smbus::smbalert).u8(smbus::read).u8(chip.smbalert_active() ? 1 : 0).u32(ts);
    return w.u32(reply_tag(read_u32(req, 2), faults)).take();
}

// Read Byte gives the register's low byte; the chip takes no byte writes, so Write Byte is
// NACKed. Both reply in the Read Byte layout.
bytes byte_v2(chip_model& chip, request_span req, std::uint32_t ts, const applied_faults& faults) {
    bool is_write = req[1] == smbus::write;
    std::uint8_t addr7 = req[2], cc = req[3];
    // Writes carry one data byte at offset 4, which pushes the tag to offset 5 (9 bytes); reads
    // keep it at offset 4.
    std::uint32_t tag = read_u32(req, is_write ? 5 : 4);
    std::uint8_t data = is_write ? req[4] : 0;
    // A write never reaches the chip and always reports i2c_err, echoing the byte it was given.
    std::uint8_t status = smbus::i2c_err;
    if (!is_write) {
        auto r = word_transaction(chip, addr7, cc, std::nullopt, faults);
        data = static_cast<std::uint8_t>(r.data & 0xFF);
        status = r.status;
    }
    byte_writer w;
    w.u8(smbus::byte_v2).u8(smbus::read).u8(addr7).u8(cc).u8(data).u8(status).u32(ts);
    return w.u32(reply_tag(tag, faults)).take();
}

// Send Byte: the chip acknowledges its address and ignores the byte.
bytes send_byte(chip_model&, request_span req, std::uint32_t ts, const applied_faults& faults) {
    std::uint8_t addr7 = req[2], cc = req[3];
    // The chip is not called; only the address match and the status faults decide the outcome.
    std::uint8_t status = faulted_status(addr7 == chip_model::address, cc, faults);
    byte_writer w;
    // The reply keeps the send verb and has no data byte.
    w.u8(smbus::byte_v2).u8(smbus::send).u8(addr7).u8(cc).u8(status).u32(ts);
    return w.u32(reply_tag(read_u32(req, 4), faults)).take();
}

// First protocol version: no tag, no status; a failed transaction gets no reply.
std::optional<bytes> word_pec_v1(chip_model& chip, request_span req, const applied_faults& faults) {
    bool is_write = req[1] == smbus::write;
    std::uint8_t addr7 = req[2], cc = req[3];
    std::optional<std::uint16_t> data;
    if (is_write) {
        data = read_u16(req, 4);
        // A wrong PEC byte on a write gets no reply at all and leaves the chip untouched; this
        // version has no send-correct option.
        if (req[6] != write_pec(addr7, cc, *data))
            return std::nullopt;
    }
    auto r = word_transaction(chip, addr7, cc, data, faults);
    // With no status field, a NACK can only show as silence and pec_err only as the inverted PEC;
    // an unknown_status fault has no way to show, so that reply goes out as normal.
    if (r.status == smbus::i2c_err)
        return std::nullopt;
    std::uint8_t pec = word_pec(addr7, cc, r.data);
    if (r.status == smbus::pec_err)
        pec ^= 0xFF;
    byte_writer w;
    return w.u8(smbus::word_pec).u8(smbus::read).u8(addr7).u8(cc).u16(r.data).u8(pec).take();
}

// A command the module does not know, answered in the Read Word with PEC layout.
bytes not_implemented(request_span req, std::uint32_t ts) {
    // Reads past the end of a short request give 0, so even an empty payload gets a full 16-byte
    // reply that echoes whatever bytes it has.
    auto at = [&req](std::size_t i) -> std::uint8_t { return i < req.size() ? req[i] : 0; };
    // The tag is taken from offset 4 only when the request holds all 4 of its bytes.
    std::uint32_t tag = req.size() >= 8 ? read_u32(req, 4) : 0;
    byte_writer w;
    w.u8(at(0)).u8(at(1)).u8(at(2)).u8(at(3)).u16(0).u8(0).u8(smbus::not_implemented);
    return w.u32(ts).u32(tag).take();
}

// The size a recognised request needs, or 0 for an unknown noun and verb.
std::size_t request_size(std::uint8_t noun, std::uint8_t verb) {
    struct shape {
        std::uint8_t noun, verb;
        std::size_t size;
    };
    // Minimum sizes per noun and verb: a longer request is accepted and its extra bytes ignored.
    // Any pair not listed, such as word_v2 with send, is unknown.
    static constexpr shape shapes[] = {
        {smbus::word_pec_v2, smbus::read, 8},  {smbus::word_pec_v2, smbus::write, 12},
        {smbus::word_v2, smbus::read, 8},      {smbus::word_v2, smbus::write, 10},
        {smbus::list_pec_v2, smbus::read, 39}, {smbus::list, smbus::read, 39},
        {smbus::ara_pec, smbus::read, 6},      {smbus::ara, smbus::read, 6},
        {smbus::smbalert, smbus::read, 6},     {smbus::byte_v2, smbus::read, 8},
        {smbus::byte_v2, smbus::write, 9},     {smbus::byte_v2, smbus::send, 8},
        {smbus::word_pec, smbus::read, 4},     {smbus::word_pec, smbus::write, 7},
    };
    for (const auto& s : shapes) {
        if (s.noun == noun && s.verb == verb)
            return s.size;
    }
    return 0;
}

bool recognised(request_span req) {
    // A request needs at least a noun and a verb; the size check then guarantees that every fixed
    // offset a builder reads lies inside the span.
    if (req.size() < 2)
        return false;
    auto size = request_size(req[0], req[1]);
    return size != 0 && req.size() >= size;
}

}  // namespace

bool applied_faults::has(fault_kind kind, std::optional<std::uint8_t> code) const {
    return std::any_of(rules.begin(), rules.end(), [&](const fault_rule& r) {
        // A rule matches when its kind does and either no code is asked about, the rule names no
        // code (so it hits every code), or the codes agree. A nack rule on 0x3A matches has(nack,
        // 0x3A) and has(nack), but not has(nack, 0x10).
        return r.kind == kind && (!code || !r.command_code || r.command_code == code);
    });
}

std::vector<std::uint8_t> request_codes(std::span<const std::uint8_t> request) {
    if (!recognised(request))
        return {};
    switch (request[0]) {
        case smbus::list_pec_v2:
        case smbus::list:
            return bitmap_codes(request.subspan(7, bitmap_size));
        case smbus::ara_pec:
        case smbus::ara:
        case smbus::smbalert:
            return {};
        default:
            // Every other recognised noun keeps its command code at offset 3.
            return {request[3]};
    }
}

bool reaches_bus(std::span<const std::uint8_t> request) {
    // The Alert Response reads count as reaching the bus.
    return recognised(request) && request[0] != smbus::smbalert;
}

std::optional<std::vector<std::uint8_t>> answer_smbus_request(chip_model& chip,
                                                              std::span<const std::uint8_t> req,
                                                              std::uint32_t ts,
                                                              const applied_faults& faults) {
    // Unknown requests, including known nouns that are too short, get an answer rather than being
    // dropped.
    if (!recognised(req))
        return not_implemented(req, ts);
    switch (req[0]) {
        case smbus::word_pec_v2:
            return word_pec_v2(chip, req, ts, faults);
        case smbus::word_v2:
            return word_v2(chip, req, ts, faults);
        case smbus::list_pec_v2:
        case smbus::list:
            return word_list(chip, req, ts, faults);
        case smbus::ara_pec:
        case smbus::ara:
            return alert_response(chip, req, ts, faults);
        case smbus::smbalert:
            return smbalert_read(chip, req, ts, faults);
        case smbus::byte_v2:
            // Send shares noun 12 with Read and Write Byte but has its own layout.
            return req[1] == smbus::send ? send_byte(chip, req, ts, faults)
                                         : byte_v2(chip, req, ts, faults);
        default:
            // Only noun 3 is left once the request is recognised; this is the only path that can
            // return no reply.
            return word_pec_v1(chip, req, faults);
    }
}

}  // namespace tarvic::sim
