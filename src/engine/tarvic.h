#pragma once
// The chip object: every bit field of the chip's 16-bit registers read and written by name, with
// presets and point-format conversions, over three bus callbacks given by its creator. It owns
// no bus, no thread and no state beyond its attributes; the register map and everything that
// operations change in it live in the shared map_module.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine_errors.h"
#include "engine/map_module.h"
#include "engine/value.h"

namespace tarvic {

class Tarvic {
  public:
    // (7-bit address, command code) -> the register's word, or an error object handed back as the
    // value; a bus failure may also be thrown, and passes through unchanged.
    using read_function_t = std::function<value(int addr_7bit, int command_code)>;
    using write_function_t =
        std::function<void(int addr_7bit, int command_code, std::uint16_t word)>;
    // (7-bit address, distinct codes) -> every code to its word or to an error object.
    using read_list_function_t =
        std::function<std::map<int, value>(int addr_7bit, const std::set<int>& command_codes)>;
    // Holds the link's transaction lock while it lives; taken across a read-modify-write.
    using lock_hook_t = std::function<std::unique_lock<std::recursive_mutex>()>;
    using operation_hook_t = std::function<value()>;

    static constexpr int default_addr_7bit = 0x68;
    static constexpr int word_size = 16;

    // Rebuilds the module's formats from its current constants; fails when they do not build.
    Tarvic(std::shared_ptr<map_module> module, read_function_t read_function,
           write_function_t write_function = {}, bool verbose = false,
           read_list_function_t read_list_function = {});

    // The creator's extras: the transaction lock, and the two link operations ARA and SMBALERT.
    void set_transaction_lock(lock_hook_t hook) { lock_hook_ = std::move(hook); }
    void set_ARA(operation_hook_t hook) { ara_hook_ = std::move(hook); }
    void set_SMBALERT(operation_hook_t hook) { smbalert_hook_ = std::move(hook); }
    value ARA() const;       // attribute_error when no hook was given
    value SMBALERT() const;  // attribute_error when no hook was given

    map_module& module() const { return *module_; }
    std::shared_ptr<map_module> shared_module() const { return module_; }
    std::shared_ptr<const map_entry> entry(std::string_view name) const {
        return module_->entry(name);
    }
    std::string help(std::string_view name) const { return entry(name)->help; }

    // Attributes.
    int addr_7bit() const { return addr_7bit_.load(); }
    bool verbose() const { return verbose_.load(); }
    void set_verbose(bool on) { verbose_ = on; }
    // A whole number below 128 (value_error otherwise, nothing changes).
    void set_device_address(const value& addr);

    // Mapping interface: entry names; reading a name reads the field from the chip every time.
    std::size_t size() const { return module_->size(); }
    explicit operator bool() const { return size() != 0; }
    auto begin() const { return module_->entry_names().begin(); }
    auto end() const { return module_->entry_names().end(); }
    const std::vector<std::string>& keys() const { return module_->entry_names(); }

    // Reads the entry (attribute_error for a name that is no entry).
    value get(std::string_view name) const;
    value operator[](std::string_view name) const { return get(name); }
    // The assignment rule: an entry is written when writable and refused when read-only; the
    // attributes addr_7bit and verbose are replaced; the name of an operation fails with
    // attribute_error; any other name with "Attempted write to non-existent field: {}.".
    void set(std::string_view name, const value& v);

    std::string get_name() const { return module_->chip_name(); }
    std::string to_string() const { return "Tarvic API instance at address 0x68"; }

    // Reads and writes.
    value _read_bf(std::string_view name) const;
    std::map<std::string, value> read_bitfield_list(const std::vector<std::string>& names,
                                                    bool allow_formats_and_presets = true) const;
    std::map<int, value> _read_cc_list(const std::set<int>& command_codes) const;
    void unformatted_bf_write(std::string_view name, const value& raw) const;
    void _write_bf(std::string_view name, const value& v, bool data_is_unformatted = false) const;
    value _extract(const value& word, int size, int offset) const;
    std::int64_t _pack(const value& field, int size, int offset, const value& old_word = 0) const;
    std::map<std::string, value> get_status() const;
    void print_status() const;
    [[noreturn]] static void _error(const std::string& message);

    // Conversions. A format name of nullopt means the entry's active format; "None" the identity.
    value _format(std::string_view name, const value& v,
                  const std::optional<std::string>& format_name = std::nullopt,
                  bool allow_presets = true) const;
    value _unformat(std::string_view name, const value& v,
                    const std::optional<std::string>& chosen_format = std::nullopt) const;
    // What _unformat gives, and, instead of printing it, the warning that the value had to be
    // clamped to fit the field (empty when it fits).
    struct unformat_result {
        value raw;
        std::string clamp_warning;
    };
    unformat_result unformat_checked(
        std::string_view name, const value& v,
        const std::optional<std::string>& chosen_format = std::nullopt) const;
    value _reformat(std::string_view name, const value& v, const std::string& new_format,
                    bool allow_presets = true) const;
    value _signedToTwosComplement(const value& v, int bits) const;
    value _twosComplementToSigned(const value& v, int bits) const;

    // Formats, presets and constants (the module's, shared by every chip object of it).
    void _update_xml_formatters() const { module_->rebuild_formats(); }
    conversion _transform_from_points(const std::vector<std::string>& raw_expressions,
                                      const std::vector<std::string>& real_expressions,
                                      const std::string& direction) const;
    void set_constant(const std::string& name, const value& v) const {
        module_->set_constant(name, v);
    }
    value get_constant(std::string_view name) const { return module_->get_constant(name); }
    // A copy of the constants; they change only through set_constant.
    std::map<std::string, value> list_constants() const { return module_->constants(); }
    void create_format(const std::string& name, conversion format, conversion unformat,
                       bool is_signed = false, std::optional<std::string> description = {},
                       std::string units = "") const;
    std::vector<std::string> get_formats(std::string_view name) const;
    std::string get_units(std::string_view name) const;
    std::string get_units_for_format(std::string_view format_name) const;
    std::string get_active_format(std::string_view name) const;
    void set_active_format(std::string_view name, const std::optional<std::string>& format,
                           bool force = false) const {
        module_->set_active_format(name, format, force);
    }
    void enable_read_presets(std::string_view name, bool enabled = true) const {
        module_->set_read_presets_enabled(name, enabled);
    }
    void disable_read_presets(std::string_view name, bool enabled = false) const {
        module_->set_read_presets_enabled(name, enabled);
    }
    void disable_binary_read_presets() const { module_->disable_binary_read_presets(); }
    void disable_presets_and_formats() const { module_->disable_presets_and_formats(); }

  private:
    value format_entry(const map_entry& e, const value& v,
                       const std::optional<std::string>& format_name, bool allow_presets,
                       const formatter_table& formats) const;
    static const built_format& find_format(const formatter_table& formats, const std::string& name);
    static bool is_whole_result(const value& v);
    static value clamp_unsigned(const value& raw, int bits, std::string& warning);
    value signed_to_twos_complement(const value& v, int bits, std::string& warning) const;
    void print_verbose(const std::string& text) const;
    value read_word(int command_code) const;
    void write_word(int command_code, std::int64_t word) const;

    std::shared_ptr<map_module> module_;
    read_function_t read_function_;
    write_function_t write_function_;
    read_list_function_t read_list_function_;
    lock_hook_t lock_hook_;
    operation_hook_t ara_hook_;
    operation_hook_t smbalert_hook_;
    std::atomic<int> addr_7bit_ = default_addr_7bit;
    std::atomic<bool> verbose_ = false;
    mutable std::once_flag read_cc_list_warning_;
};

// The lowest and highest value that `_format` shows, without presets, for the raw values of the
// field in the named format ("None" for raw counts), each as `_format` gives it: over both ends
// of the field's raw values, which for a signed format lie on both sides of zero, and whichever
// way its table runs. Absent when the format shows no number there.
std::optional<std::pair<value, value>> shown_range(const Tarvic& chip, std::string_view name,
                                                   const std::string& format_name);

}  // namespace tarvic
