// The rules that every LiFePO4 and lead-acid map obeys: storage order, whole-register entries,
// non-overlapping fields, presets and formats.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "maps/families.h"

namespace tarvic::maps {
namespace {

const std::vector<map_data>& all_maps() {
    // Built once on first call: the LiFePO4 maps followed by the lead-acid maps, moved into one
    // list so map() can hand out references that stay valid for the whole run.
    static const std::vector<map_data> maps = [] {
        auto list = lifepo4_maps();
        for (auto& map : lead_acid_maps()) {
            list.push_back(std::move(map));
        }
        return list;
    }();
    return maps;
}

// The module names, in list order, become the test parameters and, through the name generator
// below, the test name suffixes, so googletest needs them unique and made of letters, digits and
// underscores.
std::vector<std::string> module_names() {
    std::vector<std::string> names;
    for (const auto& map : all_maps()) {
        names.push_back(map.module_name);
    }
    return names;
}

// Parameterised by module name, so that test names and failures name the module.
class map_rules : public testing::TestWithParam<std::string> {
  protected:
    const map_data& map() const {
        // Every parameter comes from all_maps, so the search always finds a map; with duplicate
        // names it would take the first.
        return *std::find_if(all_maps().begin(), all_maps().end(),
                             [&](const map_data& m) { return m.module_name == GetParam(); });
    }
};

// Whole-register entries are told apart by the _REG suffix alone.
bool is_whole_register(const map_entry& e) {
    return e.name.ends_with("_REG");
}

TEST_P(map_rules, lists_codes_ascending_fields_descending_and_whole_register_last) {
    const auto& entries = map().entries;
    // Command codes never decrease; within one code a _REG entry may only come last, and the
    // fields before it run from high offset to low, e.g. offset 8 then 0.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const auto& a = entries[i - 1];
        const auto& b = entries[i];
        ASSERT_LE(a.command_code, b.command_code) << b.name;
        if (a.command_code == b.command_code) {
            ASSERT_FALSE(is_whole_register(a)) << a.name;
            if (!is_whole_register(b)) {
                EXPECT_GT(a.offset, b.offset) << b.name;
            }
        }
    }
}

TEST_P(map_rules, fields_of_one_code_share_category_and_access_and_never_overlap) {
    std::map<int, std::vector<const map_entry*>> fields;
    std::map<int, int> whole_registers;
    for (const auto& e : map().entries) {
        if (is_whole_register(e)) {
            ++whole_registers[e.command_code];
        } else {
            fields[e.command_code].push_back(&e);
        }
    }
    for (const auto& [code, list] : fields) {
        unsigned used = 0;
        for (const auto* e : list) {
            // A field of size 6 at offset 2 covers mask 0xFC; any of its bits already in used
            // means two fields of the code overlap.
            const unsigned bits = ((1u << e->size) - 1u) << e->offset;
            EXPECT_EQ(used & bits, 0u) << e->name;
            EXPECT_LE(e->offset + e->size, 16) << e->name;
            used |= bits;
            EXPECT_EQ(e->category, list.front()->category) << e->name;
            EXPECT_EQ(e->writable, list.front()->writable) << e->name;
        }
        // A register needs exactly one _REG entry when it holds several fields or one narrower
        // than 16 bits, while a lone 16-bit field must have none; operator[] reads a code with no
        // _REG entry as zero.
        const bool needs_whole = list.size() > 1 || list.front()->size < 16;
        EXPECT_EQ(whole_registers[code], needs_whole ? 1 : 0) << "code " << code;
    }
}

TEST_P(map_rules, whole_registers_are_plain_sixteen_bit_words_with_their_fields_access) {
    const auto& entries = map().entries;
    for (const auto& e : entries) {
        if (!is_whole_register(e)) {
            continue;
        }
        EXPECT_EQ(e.size, 16) << e.name;
        EXPECT_EQ(e.offset, 0) << e.name;
        EXPECT_EQ(e.category, "whole_register") << e.name;
        EXPECT_TRUE(e.presets.empty()) << e.name;
        EXPECT_TRUE(e.allowed_formats.empty()) << e.name;
        EXPECT_EQ(e.active_format, "None") << e.name;
        const auto field = std::find_if(entries.begin(), entries.end(), [&](const map_entry& f) {
            return f.command_code == e.command_code && !is_whole_register(f);
        });
        // A _REG entry whose code has no field fails here, which the previous test, walking only
        // codes that have fields, cannot catch.
        ASSERT_NE(field, entries.end()) << e.name;
        EXPECT_EQ(e.writable, field->writable) << e.name;
    }
}

TEST_P(map_rules, presets_fit_their_field_and_one_bit_fields_read_true_or_false) {
    const std::vector<preset> true_false = {{"True", 1}, {"False", 0}};
    for (const auto& e : map().entries) {
        EXPECT_TRUE(e.readable && e.read_presets_enabled) << e.name;
        // telemetry_speed is the one-bit field exempt from True/False presets.
        if (e.size == 1 && e.name != "telemetry_speed") {
            EXPECT_EQ(e.presets, true_false) << e.name;
        }
        std::set<std::string> names;
        std::set<std::int64_t> values;
        for (const auto& p : e.presets) {
            EXPECT_GE(p.value, 0) << e.name;
            // A preset must fit the field's width, e.g. 0 to 15 for a 4-bit field, and names and
            // values must each be unique within the field.
            EXPECT_LT(p.value, std::int64_t{1} << e.size) << e.name;
            EXPECT_TRUE(names.insert(p.name).second) << e.name << " " << p.name;
            EXPECT_TRUE(values.insert(p.value).second) << e.name << " " << p.name;
        }
    }
}

TEST_P(map_rules, every_entry_has_at_most_one_defined_format_and_every_format_is_used) {
    std::set<std::string> defined;
    for (const auto& f : map().formats) {
        defined.insert(f.name);
    }
    std::set<std::string> used;
    for (const auto& e : map().entries) {
        // An entry with no allowed format must show None as active; otherwise its single allowed
        // format is the active one and must be defined in the map.
        ASSERT_LE(e.allowed_formats.size(), 1u) << e.name;
        if (e.allowed_formats.empty()) {
            EXPECT_EQ(e.active_format, "None") << e.name;
            continue;
        }
        EXPECT_EQ(e.active_format, e.allowed_formats.front()) << e.name;
        EXPECT_TRUE(defined.contains(e.active_format)) << e.name;
        used.insert(e.active_format);
    }
    // Equal sets mean no defined format goes unused.
    EXPECT_EQ(used, defined);
}

TEST_P(map_rules, signed_formats_serve_sixteen_bit_fields_only) {
    for (const auto& e : map().entries) {
        for (const auto& f : map().formats) {
            // A signed format is only allowed on an entry that fills the full 16 bits.
            if (f.record.is_signed && e.active_format == f.name) {
                EXPECT_EQ(e.size, 16) << e.name;
            }
        }
    }
}

TEST_P(map_rules, is_a_subset_of_the_base_map_keeping_place_access_and_category) {
    // The base map is built once; each entry must exist in it by name at the same code and offset
    // with the same access and category, while size and presets are not compared.
    static const map_data base = base_map();
    for (const auto& e : map().entries) {
        const auto found = std::find_if(base.entries.begin(), base.entries.end(),
                                        [&](const map_entry& b) { return b.name == e.name; });
        ASSERT_NE(found, base.entries.end()) << e.name;
        EXPECT_EQ(e.command_code, found->command_code) << e.name;
        EXPECT_EQ(e.offset, found->offset) << e.name;
        EXPECT_EQ(e.writable, found->writable) << e.name;
        EXPECT_EQ(e.category, found->category) << e.name;
    }
}

TEST_P(map_rules, carries_the_thirty_three_constants_with_their_defaults) {
    const auto& constants = map().constants;
    // Exactly 33 constants, with RSNSI first at 0.01, VREF at index 10 and R150 last at 302.36.
    ASSERT_EQ(constants.size(), 33u);
    EXPECT_EQ(constants.front().name, "RSNSI");
    EXPECT_DOUBLE_EQ(constants.front().value, 0.01);
    EXPECT_EQ(constants[10].name, "VREF");
    EXPECT_EQ(constants.back().name, "R150");
    EXPECT_DOUBLE_EQ(constants.back().value, 302.36);
}

// Runs every test above once for each module name.
INSTANTIATE_TEST_SUITE_P(lifepo4_and_lead_acid, map_rules, testing::ValuesIn(module_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tarvic::maps
