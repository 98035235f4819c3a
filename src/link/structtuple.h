#pragma once
// Typed byte records: record classes described at run time by a list of named, typed fields.
// A record turns itself into bytes and is built from bytes, optionally only when it fits a match
// template. Every request and reply of the board protocol is such a record.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.h"

namespace tarvic {

using byte_string = std::vector<std::uint8_t>;

// An integer for B, H and L fields, a byte string for Ns fields and the catch-all field.
using field_value = std::variant<std::int64_t, byte_string>;

// A field: its name and its byte-format code ("B", "H", "L" or "Ns"); no code makes it the
// catch-all field, which must come last and receives every byte after the fixed fields.
struct field_def {
    std::string name;
    std::optional<std::string> format;
};

class structtuple;
class structtuple_class;
using structtuple_class_ptr = std::shared_ptr<const structtuple_class>;

// Bytes that could not be parsed into a record.
class ParseException : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(ParseException)
};

// Fewer bytes than the fixed fields occupy.
class NotEnoughBytes : public ParseException {
  public:
    using ParseException::ParseException;
    TARVIC_ERROR_KIND(NotEnoughBytes)
};

// A record that does not fit its match template; `rejected` holds it when it was built.
class NoMatch : public ParseException {
  public:
    explicit NoMatch(const std::string& text, std::shared_ptr<const structtuple> rejected = {});
    std::shared_ptr<const structtuple> rejected;
    TARVIC_ERROR_KIND(NoMatch)
};

// One element of a match template: a wildcard, a value the field must equal, or a predicate
// called with the field's value and the whole record.
class match_element {
  public:
    using predicate_fn = std::function<bool(const field_value&, const structtuple&)>;

    match_element() = default;  // the wildcard
    match_element(std::int64_t value) : test_(field_value(value)) {}
    match_element(byte_string value) : test_(field_value(std::move(value))) {}
    static match_element predicate(predicate_fn fn, std::string description);

    bool matches(const field_value& value, const structtuple& record) const;
    std::string to_string() const;

  private:
    struct named_predicate {
        predicate_fn fn;
        std::string description;
    };
    std::variant<std::monostate, field_value, named_predicate> test_;
};

using match_template = std::vector<match_element>;

// A record class: the field layout and the parsing and packing rules of its records.
class structtuple_class : public std::enable_shared_from_this<structtuple_class> {
  public:
    const std::string& name() const { return name_; }
    char endianness() const { return endianness_; }
    const std::vector<field_def>& fields() const { return fields_; }
    std::size_t field_count() const { return fields_.size(); }
    // The byte-order character followed by the codes of all fields but the catch-all.
    const std::string& struct_fmt() const { return struct_fmt_; }
    // The number of bytes the fixed fields occupy.
    std::size_t fmt_length() const { return fmt_length_; }
    // The catch-all field's name, or empty.
    const std::string& catchall_field_name() const { return catchall_field_name_; }
    // The position of a field; link_value_error for a name the class does not have.
    std::size_t index_of(std::string_view field_name) const;
    // "class name('>', [('field', 'H'), ..., ('rest', None)])": what the class was made from.
    std::string to_string() const;

    // A record with one value per field, in field order.
    structtuple make(std::vector<field_value> values) const;
    // Parses a record from the start of byteseq; bytes after the fixed fields go to the
    // catch-all field or are ignored. Throws NotEnoughBytes, or NoMatch when a non-empty
    // template does not fit.
    structtuple from_bytes(std::span<const std::uint8_t> byteseq,
                           const match_template& match_values = {}) const;

  private:
    friend structtuple_class_ptr make_structtuple_class(std::string, std::string_view,
                                                        std::vector<field_def>);
    friend class structtuple;
    enum class kind { u8, u16, u32, string };
    struct layout {
        kind k;
        std::size_t offset;
        std::size_t size;
    };
    structtuple_class() = default;
    void pack_field(std::size_t i, const field_value& value, std::uint8_t* out) const;
    field_value unpack_field(std::size_t i, const std::uint8_t* in) const;

    std::string name_;
    char endianness_ = '>';
    std::vector<field_def> fields_;
    std::vector<layout> layout_;  // one per fixed field
    std::string struct_fmt_;
    std::size_t fmt_length_ = 0;
    std::string catchall_field_name_;
};

// Makes a record class. Endianness: ">" or "!" (big-endian) or "<" (little-endian).
// Bad arguments fail with assertion_failure, unknown format codes with link_value_error.
structtuple_class_ptr make_structtuple_class(std::string struct_name,
                                             std::string_view endianness = ">",
                                             std::vector<field_def> fieldlist = {
                                                 {"databytes", std::nullopt}});

// An immutable record: one value per field of its class.
class structtuple {
  public:
    const structtuple_class& type() const { return *cls_; }
    std::size_t size() const { return values_.size(); }
    const field_value& operator[](std::size_t i) const { return values_.at(i); }
    const field_value& get(std::string_view field_name) const;
    // The field as an integer or as bytes; link_value_error when it holds the other kind.
    std::int64_t integer(std::string_view field_name) const;
    const byte_string& bytes(std::string_view field_name) const;
    // A copy with the named fields replaced.
    structtuple replace(
        std::initializer_list<std::pair<std::string_view, field_value>> changes) const;

    // The fixed fields packed in the class's byte order, then the catch-all bytes. A value that
    // does not fit its field fails with link_value_error.
    byte_string to_bytes() const;
    // "name(field=value, ...)".
    std::string to_string() const;
    bool operator==(const structtuple& other) const;

  private:
    friend class structtuple_class;
    structtuple(structtuple_class_ptr cls, std::vector<field_value> values)
        : cls_(std::move(cls)), values_(std::move(values)) {}
    structtuple_class_ptr cls_;
    std::vector<field_value> values_;
};

// The printed form of a field value: decimal integers, byte strings as b'..'.
std::string to_string(const field_value& value);

}  // namespace tarvic
