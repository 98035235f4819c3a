/*
 * Implements the chip object's reads, writes and conversions over the bus callbacks and the shared
 * map_module. A read takes a register word from `read_function_`, cuts out the field with
 * `_extract`, and passes it through `format_entry`, which tries presets, decodes two's complement
 * for signed formats and applies the format. A write goes through `_unformat`, which handles
 * preset names, the format's inverse and clamping. `_write_bf` then takes the optional transaction
 * lock and writes either the whole word or a read-modify-write merged by `_pack`. The formatter
 * table is fetched from the module on each call, so a rebuild there is seen on the next read or
 * write.
 */
#include "engine/tarvic.h"

#include <algorithm>
#include <cmath>

#include "core/console.h"

namespace tarvic {
namespace {

// Names of the chip object's operations and tables: an assignment to one of them is refused.
constexpr std::string_view operation_names[] = {"ARA",
                                                "SMBALERT",
                                                "get",
                                                "set",
                                                "get_name",
                                                "_read_bf",
                                                "read_bitfield_list",
                                                "_read_cc_list",
                                                "unformatted_bf_write",
                                                "_write_bf",
                                                "_extract",
                                                "_pack",
                                                "get_status",
                                                "print_status",
                                                "set_device_address",
                                                "_error",
                                                "_format",
                                                "_unformat",
                                                "_reformat",
                                                "_signedToTwosComplement",
                                                "_twosComplementToSigned",
                                                "_update_xml_formatters",
                                                "_transform_from_points",
                                                "set_constant",
                                                "get_constant",
                                                "list_constants",
                                                "create_format",
                                                "get_formats",
                                                "get_units",
                                                "get_units_for_format",
                                                "get_active_format",
                                                "set_active_format",
                                                "enable_read_presets",
                                                "disable_read_presets",
                                                "disable_binary_read_presets",
                                                "disable_presets_and_formats",
                                                "_register_map",
                                                "_xml_formats",
                                                "_constants",
                                                "_formatters",
                                                "word_size",
                                                "keys",
                                                "help"};

// Linear search over the fixed name list; `set` consults it only after entry names, so an entry
// that shares an operation's name is still written.
bool is_operation(std::string_view name) {
    return std::ranges::find(operation_names, name) != std::end(operation_names);
}

bool is_whole_register(const map_entry& e) {
    return e.category == "whole_register";
}

// At most 62 bits keeps `1 << bits` and `shown_range`'s `2 * half - 1` within a signed 64-bit
// value.
void check_width(int bits) {
    if (bits < 1 || bits > 62)
        throw value_error("A bit count of " + std::to_string(bits) + " is not supported");
}

// All ones in the low `bits` bits, e.g. field_max(4) = 15 and field_max(16) = 0xFFFF.
std::int64_t field_max(int bits) {
    return (std::int64_t{1} << bits) - 1;
}

// Tabs expanded to the next multiple of `size` columns, as a terminal shows them.
std::string expand_tabs(const std::string& line, std::size_t size) {
    std::string out;
    for (char c : line) {
        if (c == '\t') {
            // Pads to the next tab stop, e.g. "ab\tc" with size 4 appends 4 - 2 = 2 spaces and
            // gives "ab  c".
            out.append(size - out.size() % size, ' ');
        } else {
            out += c;
        }
    }
    return out;
}

// A given value read as a number where it can be: a real that is whole becomes whole.
value as_number(const value& v) {
    // Wholes, absent values and other kinds pass unchanged; text that parse_decimal cannot read
    // also stays text, for the checks further on to refuse.
    if (!v.is_real() && !v.is_text())
        return v;
    std::optional<double> real = v.is_real() ? std::optional(v.real()) : parse_decimal(v.text());
    return real ? whole_if_integral(*real) : v;
}

}  // namespace

Tarvic::Tarvic(std::shared_ptr<map_module> module, read_function_t read_function,
               write_function_t write_function, bool verbose,
               read_list_function_t read_list_function)
    : module_(std::move(module)),
      read_function_(std::move(read_function)),
      write_function_(std::move(write_function)),
      read_list_function_(std::move(read_list_function)),
      verbose_(verbose) {
    // A missing write_function is allowed here and refused only when a write is attempted.
    if (!module_)
        throw value_error("A chip object needs a register-map module");
    if (!read_function_)
        throw value_error("A chip object needs a read_function");
    // Formats are rebuilt from the module's current constants, so a constructor call throws when
    // those constants no longer build.
    module_->rebuild_formats();
}

value Tarvic::ARA() const {
    if (!ara_hook_)
        throw attribute_error("'Tarvic' object has no attribute 'ARA'");
    return ara_hook_();
}

value Tarvic::SMBALERT() const {
    if (!smbalert_hook_)
        throw attribute_error("'Tarvic' object has no attribute 'SMBALERT'");
    return smbalert_hook_();
}

void Tarvic::set_device_address(const value& addr) {
    if (!addr.is_whole() || addr.whole() >= 128)
        throw value_error("A 7-bit device address is a whole number below 128, not " +
                          to_text(addr));
    addr_7bit_ = static_cast<int>(addr.whole());
}

// Checked first so an unknown name gives attribute_error, as an attribute lookup would, rather
// than the module's own error.
value Tarvic::get(std::string_view name) const {
    if (!module_->has_entry(name))
        throw attribute_error("'Tarvic' object has no attribute '" + std::string(name) + "'");
    return _read_bf(name);
}

void Tarvic::set(std::string_view name, const value& v) {
    std::string text(name);
    // Order matters: entries first, then operation names, then the two attributes, and only then
    // the non-existent-field error.
    if (module_->has_entry(name)) {
        auto e = entry(name);
        if (!e->writable)
            _error(std::string(is_whole_register(*e) ? "Write access not allowed to register "
                                                     : "Write access not allowed to field ") +
                   text);
        _write_bf(name, v);
    } else if (is_operation(name)) {
        throw attribute_error("'Tarvic' object attribute '" + text + "' is read-only");
    } else if (name == "addr_7bit") {
        if (!v.is_whole())
            throw value_error("addr_7bit must be a whole number, not " + to_text(v));
        addr_7bit_ = static_cast<int>(v.whole());
    } else if (name == "verbose") {
        if (!v.is_whole())
            throw value_error("verbose must be 0 or 1, not " + to_text(v));
        // Any nonzero whole turns verbose on, e.g. 2 behaves like 1.
        verbose_ = v.whole() != 0;
    } else {
        _error("Attempted write to non-existent field: " + text + ".");
    }
}

// get_status relies on this exception type to tell unreadable fields from other failures.
void Tarvic::_error(const std::string& message) {
    throw Tarvic_APIException(message);
}

void Tarvic::print_verbose(const std::string& text) const {
    if (verbose_)
        console::print(text);
}

value Tarvic::read_word(int command_code) const {
    return read_function_(addr_7bit_, command_code);
}

// The cast keeps only the low 16 bits, so callers range-check the word before it gets here.
void Tarvic::write_word(int command_code, std::int64_t word) const {
    write_function_(addr_7bit_, command_code, static_cast<std::uint16_t>(word));
}

value Tarvic::_read_bf(std::string_view name) const {
    // Reads use the entry's active format with presets allowed.
    auto e = entry(name);
    value word = read_word(e->command_code);
    return format_entry(*e, _extract(word, e->size, e->offset), std::nullopt, true,
                        *module_->formatters());
}

std::map<std::string, value> Tarvic::read_bitfield_list(const std::vector<std::string>& names,
                                                        bool allow_formats_and_presets) const {
    // The set reads each command code once even when several requested fields share a register;
    // the name-keyed map also drops repeated names.
    std::map<std::string, std::shared_ptr<const map_entry>> wanted;
    std::set<int> codes;
    for (const auto& name : names) {
        auto e = entry(name);
        codes.insert(e->command_code);
        wanted.emplace(name, std::move(e));
    }
    std::map<int, value> words = _read_cc_list(codes);
    // One table pointer is held for the whole loop, so every field is formatted with the same
    // formats even if the module is rebuilt meanwhile.
    auto formats = module_->formatters();
    std::map<std::string, value> result;
    for (const auto& [name, e] : wanted) {
        auto word = words.find(e->command_code);
        if (word == words.end())
            throw lookup_error("The list read gave no word for command code " +
                               hex_text(e->command_code));
        value field = _extract(word->second, e->size, e->offset);
        if (allow_formats_and_presets)
            field = format_entry(*e, field, std::nullopt, true, *formats);
        // `wanted` iterates in name order, so each new name goes at the end of `result`.
        result.emplace_hint(result.end(), name, std::move(field));
    }
    return result;
}

std::map<int, value> Tarvic::_read_cc_list(const std::set<int>& command_codes) const {
    // The list callback gets the distinct codes; the fallback below calls `read_word` once per
    // code.
    if (read_list_function_)
        return read_list_function_(addr_7bit_, command_codes);
    // The once_flag is a member, so the notice prints once per chip object, not once per call.
    std::call_once(read_cc_list_warning_, [] {
        console::print(
            "Defaulting to reading one command code at a time because no read_list_function "
            "was given to the Tarvic constructor.");
    });
    std::map<int, value> words;
    for (int code : command_codes)
        words.emplace(code, read_word(code));
    return words;
}

void Tarvic::unformatted_bf_write(std::string_view name, const value& raw) const {
    _write_bf(name, raw, true);
}

void Tarvic::_write_bf(std::string_view name, const value& v, bool data_is_unformatted) const {
    auto e = entry(name);
    // Unformatting runs before the lock and any bus traffic, so its clamp warning prints and its
    // errors fire before a transaction starts.
    value raw = data_is_unformatted ? v : _unformat(name, v);
    // Only whole numbers reach the bus; anything else is refused before any transaction.
    if (!raw.is_whole())
        throw value_error("Cannot write " + to_text(raw) + " to " + std::string(name) +
                          ": a whole number is required");
    if (!write_function_)
        throw value_error("No write_function was given to the Tarvic constructor");
    // Left empty when no hook is set; otherwise it holds the link lock until return, so no other
    // transaction falls between the read and the write below.
    std::unique_lock<std::recursive_mutex> transaction;
    if (lock_hook_)
        transaction = lock_hook_();
    // A full-width field needs no old word; its range is checked here because `_pack` is skipped,
    // e.g. 70000 exceeds 0xFFFF and fails.
    if (e->size == word_size) {
        if (raw.whole() < 0 || raw.whole() > field_max(word_size))
            _error("Data:" + hex_text(raw.whole()) + " does not fit in field:" + std::string(name) +
                   " of size:" + std::to_string(word_size) + ".");
        write_word(e->command_code, raw.whole());
        return;
    }
    // If the read gives an error object instead of a whole word, `_pack` refuses it and nothing is
    // written.
    value old_word = read_word(e->command_code);
    write_word(e->command_code, _pack(raw, e->size, e->offset, old_word));
}

value Tarvic::_extract(const value& word, int size, int offset) const {
    // Non-whole words, such as an error object from the read callback, pass through; format_entry
    // also returns non-numbers unchanged.
    if (!word.is_whole())
        return word;
    check_width(size);
    if (offset < 0 || offset > 62)
        throw value_error("An offset of " + std::to_string(offset) + " is not supported");
    // E.g. word 180 (0b10110100), size 3, offset 2: 180 >> 2 = 45 (0b101101), & 7 gives 5 (0b101).
    std::int64_t field = (word.whole() >> offset) & field_max(size);
    print_verbose("Extracting data:" + binary_text(field) + ", size:" + std::to_string(size) +
                  ", offset:" + std::to_string(offset) +
                  " from raw data:" + binary_text(word.whole(), 18) + ".");
    return field;
}

std::int64_t Tarvic::_pack(const value& field, int size, int offset, const value& old_word) const {
    if (!field.is_whole())
        throw value_error("Cannot pack " + to_text(field) + ": a whole number is required");
    if (!old_word.is_whole())
        throw value_error("Cannot merge into the register word " + to_text(old_word));
    check_width(size);
    // The field must lie inside the 16-bit word, e.g. size 4 at offset 13 reaches bit 16 and
    // fails.
    if (offset < 0 || offset + size > word_size)
        throw value_error("A field of size " + std::to_string(size) + " at offset " +
                          std::to_string(offset) + " does not fit the register");
    print_verbose("Packing new data:" + binary_text(field.whole()) +
                  ", size:" + std::to_string(size) + ", offset:" + std::to_string(offset) +
                  " into " + binary_text(old_word.whole(), 18));
    // Clears the field's bits in the old word, e.g. size 3, offset 2: 0xFFFF ^ 0x1C = 0xFFE3; old
    // 0x00FF becomes 0x00E3, and field 5 (0x14) merges to 0x00F7.
    std::int64_t mask = field_max(word_size) ^ (field_max(size) << offset);
    std::int64_t masked_old = old_word.whole() & mask;
    // A negative field or one wider than `size` bits is refused before merging, so it cannot spill
    // into neighbouring bits.
    if (field.whole() < 0 || field.whole() > field_max(size))
        _error("Data:" + hex_text(field.whole()) +
               " does not fit in field of size:" + std::to_string(size) + ".");
    std::int64_t merged = (field.whole() << offset) | masked_old;
    print_verbose("mask:" + binary_text(mask, 18) + ", masked_old:" + binary_text(masked_old, 18) +
                  ", merged:" + binary_text(merged, 18));
    return merged;
}

std::map<std::string, value> Tarvic::get_status() const {
    std::map<std::string, value> status;
    // Every entry is read from the chip; errors other than Tarvic_APIException, such as
    // value_error or lookup_error, still propagate.
    for (const auto& name : keys()) {
        try {
            status.emplace(name, get(name));
        } catch (const Tarvic_APIException&) {
            // A field the engine cannot read is left out of the status.
        }
    }
    return status;
}

void Tarvic::print_status() const {
    auto status = get_status();
    std::size_t longest = 0;
    for (const auto& [name, v] : status)
        longest = std::max(longest, name.size());
    for (const auto& [name, v] : status) {
        // Names are padded to the longest name plus 4 columns, then every space, including any
        // inside the value, becomes a dot, e.g. longest 6: "VOUT\t1.2" becomes "VOUT......1.2".
        std::string line = expand_tabs(name + "\t" + to_text(v), longest + 4);
        std::replace(line.begin(), line.end(), ' ', '.');
        console::print(line);
    }
}

value Tarvic::_format(std::string_view name, const value& v,
                      const std::optional<std::string>& format_name, bool allow_presets) const {
    // Non-numbers come back as given; when the module formats whole numbers only, reals also come
    // back unformatted.
    if (!v.is_number() || (module_->format_whole_numbers_only() && !v.is_whole()))
        return v;
    return format_entry(*entry(name), v, format_name, allow_presets, *module_->formatters());
}

value Tarvic::format_entry(const map_entry& e, const value& v,
                           const std::optional<std::string>& format_name, bool allow_presets,
                           const formatter_table& formats) const {
    if (!v.is_number())
        return v;
    // Presets apply only when the entry enables them and the caller allows them; the first preset
    // in list order that matches numerically wins.
    if (e.read_presets_enabled && allow_presets) {
        for (const auto& p : e.presets) {
            if (numerically_equal(p.value, v)) {
                print_verbose("Read matched preset " + p.name + " with value " + to_text(v));
                return p.name;
            }
        }
    }
    // nullopt selects the entry's active format; an unknown name fails in find_format with
    // lookup_error.
    const std::string& chosen = format_name ? *format_name : e.active_format;
    const built_format& f = find_format(formats, chosen);
    print_verbose("Applying format: " + chosen);
    // Signed formats see the field decoded with the entry's size, e.g. an 8-bit 255 reaches the
    // conversion as -1.
    value raw = f.is_signed ? _twosComplementToSigned(v, e.size) : v;
    return f.format(raw);
}

const built_format& Tarvic::find_format(const formatter_table& formats, const std::string& name) {
    auto it = formats.find(name);
    if (it == formats.end())
        throw lookup_error(name);
    return it->second;
}

value Tarvic::_unformat(std::string_view name, const value& v,
                        const std::optional<std::string>& chosen_format) const {
    unformat_result result = unformat_checked(name, v, chosen_format);
    if (!result.clamp_warning.empty())
        console::print(result.clamp_warning);
    return result.raw;
}

Tarvic::unformat_result Tarvic::unformat_checked(
    std::string_view name, const value& v, const std::optional<std::string>& chosen_format) const {
    auto e = entry(name);
    // A text that names a preset gives its value directly and skips conversion and clamping; the
    // comparison is exact.
    if (v.is_text()) {
        for (const auto& p : e->presets) {
            if (p.name == v.text()) {
                print_verbose("Write matched preset " + p.name + " with value " +
                              std::to_string(p.value));
                return {p.value, {}};
            }
        }
    }
    // Runs after the preset search, so presets are tried before an absent value is refused.
    if (v.is_absent())
        throw value_error("Cannot convert an absent value for " + std::string(name));
    value given = as_number(v);
    const std::string& chosen = chosen_format ? *chosen_format : e->active_format;
    // "None" returns the given value without clamping or a whole-number check; _write_bf then
    // refuses anything that is not whole.
    if (chosen == "None")
        return {given, {}};
    // The pointer keeps this table alive while `f` refers into it.
    auto formats = module_->formatters();
    const built_format& f = find_format(*formats, chosen);
    print_verbose("Un-applying format: " + chosen);
    value raw = f.unformat(given);
    // Refuses fractional results such as 2.5, and NaN since it differs from its own rounding; huge
    // rounded reals and infinities pass and are clamped below.
    if (!is_whole_result(raw))
        throw value_error("The conversion of format " + chosen + " gave " + to_text(raw) +
                          ", not a whole number");
    unformat_result result;
    // Signed formats are clamped to the signed range and encoded; others are clamped to 0 through
    // the field maximum.
    result.raw = f.is_signed ? signed_to_twos_complement(raw, e->size, result.clamp_warning)
                             : clamp_unsigned(raw, e->size, result.clamp_warning);
    return result;
}

bool Tarvic::is_whole_result(const value& v) {
    // A real can stand here only for a rounded value too large for 64 bits, or an infinity.
    return v.is_whole() || (v.is_real() && v.real() == std::round(v.real()));
}

value Tarvic::clamp_unsigned(const value& raw, int bits, std::string& warning) {
    check_width(bits);
    std::int64_t top = field_max(bits);
    // Compared as reals so huge reals and infinities clamp too, e.g. 8 bits: 300 gives 255 and -4
    // gives 0, each with the warning.
    if (raw.as_real() < 0 || raw.as_real() > static_cast<double>(top)) {
        warning = "WARNING: unformatted data " + to_text(raw) + " clamped to fit bitfield";
        return raw.as_real() < 0 ? 0 : top;
    }
    return raw;
}

value Tarvic::_reformat(std::string_view name, const value& v, const std::string& new_format,
                        bool allow_presets) const {
    // The value is read in the entry's active format, with preset names, clamping and any warning,
    // then shown in `new_format`.
    return _format(name, _unformat(name, v), new_format, allow_presets);
}

value Tarvic::_signedToTwosComplement(const value& v, int bits) const {
    std::string warning;
    value result = signed_to_twos_complement(v, bits, warning);
    if (!warning.empty())
        console::print(warning);
    return result;
}

value Tarvic::signed_to_twos_complement(const value& v, int bits, std::string& warning) const {
    if (!v.is_number())
        throw value_error("Cannot convert " + to_text(v) + " to two's complement");
    check_width(bits);
    // E.g. 8 bits: high 127, low -128; 200 clamps to 127 with a warning, and -1 encodes as (-1 +
    // 256) & 255 = 255.
    std::int64_t high = field_max(bits - 1);
    std::int64_t low = -high - 1;
    value result = v;
    if (v.as_real() > static_cast<double>(high) || v.as_real() < static_cast<double>(low)) {
        warning = "WARNING: unformatted data " + to_text(v) + " clamped to fit signed bitfield";
        result = v.as_real() > 0 ? high : low;
    }
    if (!(result.as_real() < 0))  // not-a-number is no negative number either
        return result;
    print_verbose("Converting negative number:" + to_text(result) +
                  " of size:" + std::to_string(bits) + " to two's complement.");
    // Negative fractional values cannot be encoded and fail; non-negative reals have already
    // returned unchanged above.
    if (!result.is_whole())
        throw value_error("Cannot convert the real " + to_text(result) + " to two's complement");
    return (result.whole() + (std::int64_t{1} << bits)) & field_max(bits);
}

value Tarvic::_twosComplementToSigned(const value& v, int bits) const {
    if (!v.is_number())
        throw value_error("Cannot decode " + to_text(v) + " as two's complement");
    check_width(bits);
    double top = static_cast<double>(field_max(bits));
    // `v != v` catches NaN; the value must lie within 0 through the field maximum.
    if (v.as_real() < 0 || v.as_real() > top || v.as_real() != v.as_real())
        throw value_error("The value " + to_text(v) + " does not fit " + std::to_string(bits) +
                          " bits");
    // Values below the sign bit are returned unchanged, e.g. 8 bits: 100 stays 100, while 200
    // decodes to 200 - 256 = -56.
    if (v.as_real() < static_cast<double>(std::int64_t{1} << (bits - 1)))
        return v;
    value decoded = v.is_whole() ? value(v.whole() - (std::int64_t{1} << bits))
                                 : value(v.real() - static_cast<double>(std::int64_t{1} << bits));
    print_verbose(
        "Converting binary number:" + (v.is_whole() ? binary_digits(v.whole()) : to_text(v)) +
        " of size:" + std::to_string(bits) + " to negative int:" + to_text(decoded) + ".");
    return decoded;
}

conversion Tarvic::_transform_from_points(const std::vector<std::string>& raw_expressions,
                                          const std::vector<std::string>& real_expressions,
                                          const std::string& direction) const {
    // The module's constants are read now; a conversion built here keeps them and does not follow
    // later set_constant calls.
    return transform_from_points(raw_expressions, real_expressions, direction,
                                 module_->real_constants());
}

void Tarvic::create_format(const std::string& name, conversion format, conversion unformat,
                           bool is_signed, std::optional<std::string> description,
                           std::string units) const {
    // Registered under its own name in the module; a later rebuild keeps it unless a record or
    // "None" takes the same name.
    module_->create_format(name, built_format{std::move(format), std::move(unformat),
                                              std::move(description), is_signed, std::move(units)});
}

std::vector<std::string> Tarvic::get_formats(std::string_view name) const {
    return entry(name)->allowed_formats;
}

std::string Tarvic::get_units(std::string_view name) const {
    std::string active = get_active_format(name);
    // Only the identity format has no units; any other active format is looked up in the module's
    // format records.
    if (active == "None")
        return "";
    return module_->xml_format(active).transformed_units;
}

std::string Tarvic::get_units_for_format(std::string_view format_name) const {
    return module_->xml_format(format_name).transformed_units;
}

std::string Tarvic::get_active_format(std::string_view name) const {
    return entry(name)->active_format;
}

std::optional<std::pair<value, value>> shown_range(const Tarvic& chip, std::string_view name,
                                                   const std::string& format_name) {
    // E.g. 8 bits: half = 128, so the raw values tried are 0, 127, 128 and 255, the ends of both
    // halves.
    const int bits = chip.entry(name)->size;
    check_width(bits);
    // A table may fall as raw rises, and a signed format reads the upper half as negative: the
    // ends shown lie among the ends of both halves.
    const std::int64_t half = std::int64_t{1} << (bits - 1);
    std::optional<std::pair<value, value>> range;
    for (const std::int64_t raw : {std::int64_t{0}, half - 1, half, 2 * half - 1}) {
        // Presets are off, so each end is the format's own output; values the format does not show
        // as numbers are skipped, and if none is a number the range stays absent.
        const value shown = chip._format(name, raw, format_name, false);
        if (!shown.is_number())
            continue;
        // The first number seeds both ends; later ones widen them by real comparison but are kept
        // exactly as `_format` gave them.
        if (!range)
            range.emplace(shown, shown);
        if (shown.as_real() < range->first.as_real())
            range->first = shown;
        if (shown.as_real() > range->second.as_real())
            range->second = shown;
    }
    return range;
}

}  // namespace tarvic
