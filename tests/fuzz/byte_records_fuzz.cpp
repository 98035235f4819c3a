// Byte records: a record class built from the input's first bytes parses the rest. Property: a
// record that parses packs back to the very bytes it came from, and fits the template of its
// own values; bytes too short for the fixed fields fail with NotEnoughBytes alone.
#include "fuzz_check.h"
#include "link/structtuple.h"

namespace {

using namespace tarvic;

// One field a selector byte: B, H, L or 1s to 8s; up to six fixed fields and maybe a catch-all.
structtuple_class_ptr record_class(fuzz::byte_reader& in) {
    auto shape = in.byte();
    std::vector<field_def> fields;
    for (int i = 0; i < (shape & 7) % 7; ++i) {
        auto code = in.byte();
        static const char* fixed[] = {"B", "H", "L"};
        std::string format =
            code % 4 < 3 ? fixed[code % 4] : std::to_string(1 + code / 4 % 8) + "s";
        fields.push_back({"f" + std::to_string(i), format});
    }
    if (shape & 8)
        fields.push_back({"rest", std::nullopt});
    return make_structtuple_class("fuzzed", shape & 16 ? "<" : ">", fields);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::byte_reader in(data, size);
    auto cls = record_class(in);
    auto input = in.rest();
    std::optional<structtuple> record;
    try {
        record = cls->from_bytes(input);
    } catch (const NotEnoughBytes&) {
        fuzz::require(input.size() < cls->fmt_length(), "only short input lacks bytes");
        return 0;
    }
    fuzz::require(input.size() >= cls->fmt_length(), "short input does not parse");
    auto packed = record->to_bytes();
    auto expected_size = cls->catchall_field_name().empty() ? cls->fmt_length() : input.size();
    fuzz::require(packed == byte_string(input.begin(),
                                        input.begin() + static_cast<std::ptrdiff_t>(expected_size)),
                  "a parsed record packs back to its bytes");
    match_template own_values;
    for (std::size_t i = 0; i < record->size(); ++i)
        own_values.push_back(
            std::visit([](const auto& v) { return match_element(v); }, (*record)[i]));
    fuzz::require(cls->from_bytes(packed, own_values) == *record,
                  "a record fits the template of its own values");
    return 0;
}
