/*
 * Holds one module's fixed entries, format records and constants, and publishes its changing state
 * (entry settings, constants, built formats) as immutable snapshots behind shared pointers. Two
 * mutexes split the work. change_mutex_ serialises every change, and each change builds its new
 * snapshot aside. state_mutex_ is held only to copy or swap a pointer, so readers never wait for a
 * rebuild. A change reads the current snapshots through the locking getters, so it must not
 * already hold state_mutex_ at that point. Names, indexes and format records never change after
 * construction and are read without a lock.
 */
#include "engine/map_module.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/engine_errors.h"

namespace tarvic {
namespace {

// The comparison ignores case, so "None", "NONE" and "none" all select no conversion.
bool reads_none(const std::string& text) {
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "none";
}

// A constant must be a finite number; a sense resistor must also be above zero, or every
// current format would divide by zero or turn its direction.
void check_constant(const std::string& name, const value& v) {
    if (!v.is_number() || !std::isfinite(v.as_real()))
        throw value_error("Constant " + name + " must be a finite number, not " + to_text(v));
    // Only these two names carry the extra bound; zero or a negative value is refused before any
    // format is rebuilt.
    if ((name == "RSNSI" || name == "RSNSB") && v.as_real() <= 0)
        throw value_error("Constant " + name + " must be above zero, not " + to_text(v));
}

}  // namespace

map_module::map_module(map_data data)
    : module_name_(std::move(data.module_name)),
      chip_name_(std::move(data.chip_name)),
      format_whole_numbers_only_(data.format_whole_numbers_only),
      xml_formats_(std::move(data.formats)),
      formatters_(std::make_shared<const formatter_table>()) {
    for (auto& e : data.entries) {
        // The index and names_ take their copies of the name before the entry is moved into its
        // snapshot, since a moved-from e.name can no longer be relied on.
        if (!index_.emplace(e.name, names_.size()).second)
            throw lookup_error("Duplicate register map entry: " + e.name);
        names_.push_back(e.name);
        entries_.push_back(std::make_shared<const map_entry>(std::move(e)));
    }
    for (std::size_t i = 0; i < xml_formats_.size(); ++i) {
        if (!xml_index_.emplace(xml_formats_[i].name, i).second)
            throw lookup_error("Duplicate format record: " + xml_formats_[i].name);
    }
    for (const auto& c : data.constants) {
        if (!constants_.emplace(c.name, c.value).second)
            throw lookup_error("Duplicate constant: " + c.name);
    }
}

bool map_module::has_entry(std::string_view name) const {
    return index_.find(name) != index_.end();
}

std::size_t map_module::index_of(std::string_view name) const {
    auto it = index_.find(name);
    if (it == index_.end())
        throw lookup_error(std::string(name));
    return it->second;
}

std::shared_ptr<const map_entry> map_module::entry(std::string_view name) const {
    // index_ never changes after construction, so the name is resolved without a lock; only
    // copying the pointer needs state_mutex_.
    std::size_t index = index_of(name);
    std::lock_guard lock(state_mutex_);
    return entries_[index];
}

const format_record* map_module::find_xml_format(std::string_view name) const {
    auto it = xml_index_.find(name);
    return it == xml_index_.end() ? nullptr : &xml_formats_[it->second].record;
}

const format_record& map_module::xml_format(std::string_view name) const {
    if (const format_record* record = find_xml_format(name))
        return *record;
    throw lookup_error(std::string(name));
}

std::shared_ptr<const formatter_table> map_module::formatters() const {
    std::lock_guard lock(state_mutex_);
    return formatters_;
}

void map_module::rebuild_formats() {
    std::lock_guard change(change_mutex_);
    auto fresh = std::make_shared<const formatter_table>(
        rebuild_formatters(*formatters(), xml_formats_, as_reals(constants())));
    std::lock_guard lock(state_mutex_);
    formatters_ = std::move(fresh);
}

void map_module::create_format(const std::string& name, built_format format) {
    std::lock_guard change(change_mutex_);
    // The published table is never modified: a copy gets the new format and replaces it whole.
    auto table = std::make_shared<formatter_table>(*formatters());
    (*table)[name] = std::move(format);
    std::lock_guard lock(state_mutex_);
    formatters_ = std::move(table);
}

value map_module::get_constant(std::string_view name) const {
    std::lock_guard lock(state_mutex_);
    auto it = constants_.find(std::string(name));
    if (it == constants_.end())
        throw lookup_error(std::string(name));
    return it->second;
}

std::map<std::string, value> map_module::constants() const {
    std::lock_guard lock(state_mutex_);
    return constants_;
}

void map_module::set_constant(const std::string& name, const value& v) {
    // The check runs before any lock, so a bad value fails with no state touched.
    check_constant(name, v);
    std::lock_guard change(change_mutex_);
    auto candidate = constants();
    candidate[name] = v;
    // Everything is built aside first: a failure leaves the old value and formats in place.
    auto fresh = std::make_shared<const formatter_table>(
        rebuild_formatters(*formatters(), xml_formats_, as_reals(candidate)));
    std::lock_guard lock(state_mutex_);
    constants_ = std::move(candidate);
    // Both are swapped under one hold of the lock, so there is no moment when the constants are
    // new and the formats old.
    formatters_ = std::move(fresh);
}

std::map<std::string, double> map_module::as_reals(const std::map<std::string, value>& constants) {
    std::map<std::string, double> reals;
    for (const auto& [name, v] : constants)
        reals[name] = v.as_real();  // constants are numbers: set_constant takes no other
    return reals;
}

template <typename Change>
void map_module::change_entry(std::size_t index, Change change) {
    // Runs with state_mutex_ held, so change must not call entry(), formatters() or constants().
    // Anyone holding the old snapshot keeps it unchanged.
    std::lock_guard lock(state_mutex_);
    auto changed = std::make_shared<map_entry>(*entries_[index]);
    change(*changed);
    entries_[index] = std::move(changed);
}

void map_module::set_active_format(std::string_view name, const std::optional<std::string>& format,
                                   bool force) {
    std::lock_guard change(change_mutex_);
    // Resolving the index first makes an unknown name fail with lookup_error before the format is
    // examined.
    std::size_t index = index_of(name);
    std::string chosen = "None";
    if (format && !reads_none(*format)) {
        // entry() takes state_mutex_ itself, so the allowed list is read before change_entry locks
        // it.
        const auto& allowed = entry(name)->allowed_formats;
        if (!force && std::find(allowed.begin(), allowed.end(), *format) == allowed.end())
            throw Tarvic_APIException("Format " + *format + " not allowed for field " +
                                      std::string(name));
        chosen = *format;
    }
    change_entry(index, [&](map_entry& e) { e.active_format = chosen; });
}

void map_module::set_read_presets_enabled(std::string_view name, bool enabled) {
    std::lock_guard change(change_mutex_);
    change_entry(index_of(name), [&](map_entry& e) { e.read_presets_enabled = enabled; });
}

void map_module::disable_presets_and_formats() {
    std::lock_guard change(change_mutex_);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        // Each entry is published on its own, so a reader between two steps sees some entries
        // already cleared.
        change_entry(i, [](map_entry& e) {
            e.presets.clear();
            e.active_format = "None";
        });
    }
}

void map_module::disable_binary_read_presets() {
    std::lock_guard change(change_mutex_);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        // Only one-bit entries change; every other entry keeps its flag as it was.
        if (entry(names_[i])->size == 1)
            change_entry(i, [](map_entry& e) { e.read_presets_enabled = false; });
    }
}

}  // namespace tarvic
