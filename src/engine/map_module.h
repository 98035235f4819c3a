#pragma once
// The live state of one register-map module: its entries, format records, constants, built
// formats, and the presets, active formats and read-preset flags that operations change. One
// object per module lives for the whole process and is shared by every chip object of the
// module and by every thread. Readers take snapshots (an entry, the formatter table) that never
// change under them; every change publishes a new snapshot whole.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/map_data.h"
#include "engine/point_format.h"
#include "engine/value.h"

namespace tarvic {

class map_module {
  public:
    // Fails with lookup_error on two entries, two format records or two constants of one name.
    // Formats are built by the first chip object (or rebuild_formats), as before that nothing
    // converts.
    explicit map_module(map_data data);

    const std::string& module_name() const { return module_name_; }
    const std::string& chip_name() const { return chip_name_; }
    bool format_whole_numbers_only() const { return format_whole_numbers_only_; }

    // Entries.
    std::size_t size() const { return names_.size(); }
    const std::vector<std::string>& entry_names() const { return names_; }  // map order
    bool has_entry(std::string_view name) const;
    // A snapshot of the entry as it stands now; lookup_error for a name that is no entry.
    std::shared_ptr<const map_entry> entry(std::string_view name) const;

    // Format records (fixed).
    const std::vector<named_format>& xml_formats() const { return xml_formats_; }
    const format_record* find_xml_format(std::string_view name) const;
    const format_record& xml_format(std::string_view name) const;  // lookup_error when missing

    // Built formats. Empty until the first rebuild.
    std::shared_ptr<const formatter_table> formatters() const;
    // Rebuilds "None" and every record's format from the current constants.
    void rebuild_formats();
    // Adds or replaces one built format; a rebuild replaces it only under a record's name.
    void create_format(const std::string& name, built_format format);

    // Constants, as they were given (whole or real).
    value get_constant(std::string_view name) const;  // lookup_error when missing
    std::map<std::string, value> constants() const;
    // The same, every value as a real, as the point expressions take them.
    std::map<std::string, double> real_constants() const { return as_reals(constants()); }
    // Builds the whole new formatter table with the new value aside and commits both together
    // only when every format built; otherwise the old value and formats stay and the error
    // propagates. The value must be a finite number; the sense resistors RSNSI and RSNSB must
    // be above zero.
    void set_constant(const std::string& name, const value& v);

    // Entry settings, seen by every chip object of the module.
    // Absent or any spelling of "none" selects "None"; otherwise the format must be allowed for
    // the entry unless forced (Tarvic_APIException "Format {} not allowed for field {}").
    void set_active_format(std::string_view name, const std::optional<std::string>& format,
                           bool force = false);
    void set_read_presets_enabled(std::string_view name, bool enabled);
    // Every entry: no presets, active format "None".
    void disable_presets_and_formats();
    // Every one-bit entry: read presets off (its reads show 0 and 1 instead of names).
    void disable_binary_read_presets();

  private:
    struct name_hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using index_map = std::unordered_map<std::string, std::size_t, name_hash, std::equal_to<>>;

    std::size_t index_of(std::string_view name) const;
    template <typename Change>
    void change_entry(std::size_t index, Change change);
    static std::map<std::string, double> as_reals(const std::map<std::string, value>& constants);

    std::string module_name_;
    std::string chip_name_;
    bool format_whole_numbers_only_;
    std::vector<std::string> names_;
    index_map index_;
    std::vector<named_format> xml_formats_;
    index_map xml_index_;

    // Serialises the changes (a rebuild takes long; readers must not wait for it).
    std::mutex change_mutex_;
    // Guards the published snapshots below; held only to copy or swap a pointer.
    mutable std::mutex state_mutex_;
    std::vector<std::shared_ptr<const map_entry>> entries_;
    std::map<std::string, value> constants_;
    std::shared_ptr<const formatter_table> formatters_;
};

}  // namespace tarvic
