/*
 * Builds record layouts from named fields with a byte-order character, then unpacks byte sequences
 * into records and packs records back into bytes. make_structtuple_class checks the field list and
 * fixes each fixed-size field's kind, offset and size; a last field with no format code catches
 * every byte after the fixed part. from_bytes unpacks and can check the leading fields against a
 * match template, raising NoMatch on a mismatch, while to_bytes packs a record. Records hold each
 * value as an integer or a byte string and share their class through a shared pointer.
 */
#include "link/structtuple.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "link/link_errors.h"

namespace tarvic {
namespace {

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string field_text(const field_def& f) {
    // A field without a format code is shown as None.
    return "(" + quoted(f.name) + ", " + (f.format ? quoted(*f.format) : std::string("None")) + ")";
}

std::string fieldlist_text(const std::vector<field_def>& fieldlist) {
    std::string text = "[";
    for (std::size_t i = 0; i < fieldlist.size(); ++i)
        text += (i ? ", " : "") + field_text(fieldlist[i]);
    return text + "]";
}

// The size of an "Ns" code, or nothing when the code is not one.
std::optional<std::size_t> string_size(const std::string& code) {
    // Accepts one to six digits followed by 's': '4s' gives 4, while 's' and '1234567s' give
    // nothing. Allowing six digits at most keeps std::stoul in range.
    if (code.size() < 2 || code.back() != 's')
        return std::nullopt;
    auto digits = code.substr(0, code.size() - 1);
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    if (digits.size() > 6)
        return std::nullopt;
    return std::stoul(digits);
}

std::string template_text(const match_template& t) {
    std::string text = "(";
    for (std::size_t i = 0; i < t.size(); ++i)
        text += (i ? ", " : "") + t[i].to_string();
    return text + ")";
}

}  // namespace

NoMatch::NoMatch(const std::string& text, std::shared_ptr<const structtuple> rejected_record)
    : ParseException(text), rejected(std::move(rejected_record)) {}

match_element match_element::predicate(predicate_fn fn, std::string description) {
    match_element e;
    e.test_ = named_predicate{std::move(fn), std::move(description)};
    return e;
}

// An empty element accepts any value. A fixed value needs an equal value of the same kind, so an
// integer never equals a byte string. A predicate sees both the value and the whole record.
bool match_element::matches(const field_value& value, const structtuple& record) const {
    if (std::holds_alternative<std::monostate>(test_))
        return true;
    if (auto* wanted = std::get_if<field_value>(&test_))
        return *wanted == value;
    return std::get<named_predicate>(test_).fn(value, record);
}

std::string match_element::to_string() const {
    if (std::holds_alternative<std::monostate>(test_))
        return "None";
    if (auto* wanted = std::get_if<field_value>(&test_))
        return tarvic::to_string(*wanted);
    return std::get<named_predicate>(test_).description;
}

// Integers print in decimal. Byte strings print as b'...': backslash and quote are escaped, tab,
// newline and return become \t, \n and \r, other printable ASCII stays as itself, and every other
// byte becomes \x with two lowercase hex digits, so bytes 0x41 0x00 print as b'A\x00'.
std::string to_string(const field_value& value) {
    if (auto* n = std::get_if<std::int64_t>(&value))
        return std::to_string(*n);
    static const char* digits = "0123456789abcdef";
    std::string text = "b'";
    for (std::uint8_t b : std::get<byte_string>(value)) {
        if (b == '\\' || b == '\'') {
            text += '\\';
            text += static_cast<char>(b);
        } else if (b == '\t') {
            text += "\\t";
        } else if (b == '\n') {
            text += "\\n";
        } else if (b == '\r') {
            text += "\\r";
        } else if (b >= 0x20 && b < 0x7f) {
            text += static_cast<char>(b);
        } else {
            text += "\\x";
            text += digits[b >> 4];
            text += digits[b & 15];
        }
    }
    return text + "'";
}

structtuple_class_ptr make_structtuple_class(std::string struct_name, std::string_view endianness,
                                             std::vector<field_def> fieldlist) {
    if (struct_name.empty())
        throw assertion_failure("struct_name must be a non-empty string");
    // '!' is accepted and packs like '>', because only '<' reverses byte order in pack_field and
    // unpack_field.
    if (endianness != ">" && endianness != "!" && endianness != "<") {
        throw assertion_failure("Endianness must be one of ('>', '!', '<'). Got '" +
                                std::string(endianness) + "' instead");
    }
    auto cls = std::shared_ptr<structtuple_class>(new structtuple_class());
    cls->name_ = std::move(struct_name);
    cls->endianness_ = endianness[0];
    cls->struct_fmt_ = std::string(endianness);
    std::set<std::string> names;
    for (std::size_t i = 0; i < fieldlist.size(); ++i) {
        const auto& f = fieldlist[i];
        // Field names must be unique, since index_of returns the first match.
        if (!names.insert(f.name).second) {
            throw assertion_failure("Duplicate field name '" + field_text(f) + "' in fieldlist " +
                                    fieldlist_text(fieldlist));
        }
        // A field with no format code is the catch-all. It must be last, takes no layout entry and
        // adds nothing to fmt_length_, so fields_ then has one more entry than layout_.
        if (!f.format) {
            if (i + 1 != fieldlist.size()) {
                throw assertion_failure("Struct format None for " + f.name + " isn't a string.");
            }
            cls->catchall_field_name_ = f.name;
            break;
        }
        const auto& code = *f.format;
        // Starts as a one-byte integer, which is what 'B' needs; the other codes replace it.
        // Offsets accumulate: fields 'B', 'H' and '4s' sit at 0, 1 and 3, giving a fixed length of
        // 7 and the format '>BH4s' under '>'.
        structtuple_class::layout l{structtuple_class::kind::u8, cls->fmt_length_, 1};
        if (code == "H") {
            l = {structtuple_class::kind::u16, cls->fmt_length_, 2};
        } else if (code == "L") {
            l = {structtuple_class::kind::u32, cls->fmt_length_, 4};
        } else if (auto n = string_size(code)) {
            l = {structtuple_class::kind::string, cls->fmt_length_, *n};
        } else if (code != "B") {
            throw link_value_error("In field '" + f.name + "', '" + code +
                                   "' is not a valid struct format string.");
        }
        cls->layout_.push_back(l);
        cls->fmt_length_ += l.size;
        cls->struct_fmt_ += code;
    }
    cls->fields_ = std::move(fieldlist);
    return cls;
}

std::size_t structtuple_class::index_of(std::string_view field_name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name == field_name)
            return i;
    }
    throw link_value_error("'" + name_ + "' has no field '" + std::string(field_name) + "'");
}

// The count must include the catch-all field; kinds and ranges are checked only when the record is
// packed.
structtuple structtuple_class::make(std::vector<field_value> values) const {
    if (values.size() != fields_.size()) {
        throw link_value_error(name_ + " takes " + std::to_string(fields_.size()) +
                               " values, got " + std::to_string(values.size()));
    }
    return structtuple(shared_from_this(), std::move(values));
}

// Builds the integer by shifting in one byte at a time. With '<' it starts from the last byte, so
// bytes 0x34 0x12 read as 'H' give 0x1234, and under '>' they give 0x3412.
field_value structtuple_class::unpack_field(std::size_t i, const std::uint8_t* in) const {
    const auto& l = layout_[i];
    const std::uint8_t* p = in + l.offset;
    if (l.k == kind::string)
        return byte_string(p, p + l.size);
    std::uint64_t v = 0;
    for (std::size_t b = 0; b < l.size; ++b) {
        std::size_t at = endianness_ == '<' ? l.size - 1 - b : b;
        v = (v << 8) | p[at];
    }
    return static_cast<std::int64_t>(v);
}

void structtuple_class::pack_field(std::size_t i, const field_value& value,
                                   std::uint8_t* out) const {
    const auto& l = layout_[i];
    std::uint8_t* p = out + l.offset;
    const auto& field_name = fields_[i].name;
    if (l.k == kind::string) {
        auto* bytes = std::get_if<byte_string>(&value);
        if (!bytes)
            throw link_value_error("argument for field '" + field_name + "' must be bytes");
        // A longer byte string is cut to the field size. A shorter one leaves the rest of the
        // field as the output held, which to_bytes fills with zeros.
        std::copy_n(bytes->begin(), std::min(bytes->size(), l.size), p);
        return;
    }
    auto* n = std::get_if<std::int64_t>(&value);
    if (!n)
        throw link_value_error("required argument for field '" + field_name +
                               "' is not an integer");
    // The integer must fit unsigned into the field, so -1 or 65536 for an 'H' field is rejected.
    if (*n < 0 || static_cast<std::uint64_t>(*n) >> (8 * l.size)) {
        throw link_value_error("argument out of range for field '" + field_name + "' ('" +
                               *fields_[i].format + "')");
    }
    auto v = static_cast<std::uint64_t>(*n);
    // Writes the lowest byte first, at the end of the field under '>' and at its start under '<':
    // 0x1234 in an 'H' field gives 0x12 0x34 or 0x34 0x12.
    for (std::size_t b = 0; b < l.size; ++b) {
        std::size_t at = endianness_ == '<' ? b : l.size - 1 - b;
        p[at] = static_cast<std::uint8_t>(v & 0xFF);
        v >>= 8;
    }
}

std::string structtuple_class::to_string() const {
    return "class " + name_ + "('" + endianness_ + "', " + fieldlist_text(fields_) + ")";
}

// Needs at least the fixed length. Extra bytes go to the catch-all field when there is one and are
// otherwise ignored.
structtuple structtuple_class::from_bytes(std::span<const std::uint8_t> byteseq,
                                          const match_template& match_values) const {
    if (byteseq.size() < fmt_length_) {
        throw NotEnoughBytes("not enough bytes in " +
                             tarvic::to_string(byte_string(byteseq.begin(), byteseq.end())) +
                             " for struct format '" + struct_fmt_ + "'");
    }
    std::vector<field_value> values;
    values.reserve(fields_.size());
    for (std::size_t i = 0; i < layout_.size(); ++i)
        values.push_back(unpack_field(i, byteseq.data()));
    if (!catchall_field_name_.empty())
        values.emplace_back(byte_string(byteseq.begin() + fmt_length_, byteseq.end()));
    structtuple record(shared_from_this(), std::move(values));
    if (match_values.empty())
        return record;
    // A template longer than the record is rejected without a rejected record attached.
    if (match_values.size() > record.size()) {
        throw NoMatch(record.to_string() + " doesn't have enough fields to match " +
                      template_text(match_values));
    }
    // Template element i checks field i, so the template (32, None) accepts any record whose first
    // field is 32. The first mismatch raises NoMatch carrying a copy of the record.
    for (std::size_t i = 0; i < match_values.size(); ++i) {
        if (!match_values[i].matches(record[i], record)) {
            throw NoMatch(
                record.to_string() + " didn't match template " + template_text(match_values),
                std::make_shared<const structtuple>(record));
        }
    }
    return record;
}

// An unknown field name raises link_value_error from index_of.
const field_value& structtuple::get(std::string_view field_name) const {
    return values_[cls_->index_of(field_name)];
}

std::int64_t structtuple::integer(std::string_view field_name) const {
    auto* n = std::get_if<std::int64_t>(&get(field_name));
    if (!n)
        throw link_value_error("field '" + std::string(field_name) + "' does not hold an integer");
    return *n;
}

const byte_string& structtuple::bytes(std::string_view field_name) const {
    auto* b = std::get_if<byte_string>(&get(field_name));
    if (!b)
        throw link_value_error("field '" + std::string(field_name) + "' does not hold bytes");
    return *b;
}

// Returns a new record and leaves this one unchanged. A name given twice takes its last value, and
// the new values are not checked until the record is packed.
structtuple structtuple::replace(
    std::initializer_list<std::pair<std::string_view, field_value>> changes) const {
    auto values = values_;
    for (const auto& [field_name, value] : changes)
        values[cls_->index_of(field_name)] = value;
    return structtuple(cls_, std::move(values));
}

byte_string structtuple::to_bytes() const {
    const byte_string* tail = nullptr;
    if (!cls_->catchall_field_name_.empty()) {
        tail = std::get_if<byte_string>(&values_.back());
        if (!tail) {
            throw link_value_error("catch-all field '" + cls_->catchall_field_name_ +
                                   "' must hold bytes");
        }
    }
    // Sized as the fixed length plus the catch-all bytes; zero-filling pads short byte strings
    // with zeros.
    byte_string out(cls_->fmt_length_ + (tail ? tail->size() : 0), 0);
    for (std::size_t i = 0; i < cls_->layout_.size(); ++i)
        cls_->pack_field(i, values_[i], out.data());
    if (tail)
        std::copy(tail->begin(), tail->end(), out.begin() + cls_->fmt_length_);
    return out;
}

std::string structtuple::to_string() const {
    std::string text = cls_->name_ + "(";
    for (std::size_t i = 0; i < values_.size(); ++i)
        text += (i ? ", " : "") + cls_->fields_[i].name + "=" + tarvic::to_string(values_[i]);
    return text + ")";
}

// Compares values only, so records of different classes with equal values compare equal.
bool structtuple::operator==(const structtuple& other) const {
    return values_ == other.values_;
}

}  // namespace tarvic
