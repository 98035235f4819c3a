/*
 * Tests records built by make_structtuple_class from a name, a byte-order prefix and an ordered
 * field list, where each field has a struct format code or no format, which makes it a catch-all
 * for trailing bytes. Each record class decodes with from_bytes, optionally checking a template,
 * and encodes back with to_bytes. The tests cover round trips, byte order, fixed-size strings,
 * template matching and error messages, and refusal of bad definitions or out-of-range values.
 */
#include "link/structtuple.h"

#include <gtest/gtest.h>

#include "link/link_errors.h"

namespace tarvic {
namespace {

using bytes = byte_string;

// Big-endian one-byte a and two-byte b make a 3-byte fixed part; rest takes everything after it.
structtuple_class_ptr with_catchall() {
    return make_structtuple_class("rec", ">", {{"a", "B"}, {"b", "H"}, {"rest", std::nullopt}});
}

TEST(Structtuple, CatchAllTakesTheRestAndRoundTrips) {
    auto cls = with_catchall();
    // With an empty tail and with a two-byte tail, the catch-all holds the bytes from offset 3 on,
    // and re-encoding reproduces the input exactly.
    for (const bytes& input : {bytes{1, 0, 2}, bytes{1, 0, 2, 9, 8}}) {
        auto r = cls->from_bytes(input);
        EXPECT_EQ(r.integer("a"), 1);
        EXPECT_EQ(r.integer("b"), 2);
        EXPECT_EQ(r.bytes("rest"), bytes(input.begin() + 3, input.end()));
        EXPECT_EQ(r.to_bytes(), input);
    }
}

TEST(Structtuple, WithoutCatchAllExtraBytesAreIgnored) {
    auto cls = make_structtuple_class("rec", ">", {{"a", "B"}, {"b", "B"}});
    // Without a catch-all, the two bytes past the fixed part are dropped, not kept.
    auto r = cls->from_bytes(bytes{5, 6, 7, 8});
    EXPECT_EQ(r.size(), 2u);
    EXPECT_EQ(r.to_bytes(), (bytes{5, 6}));
}

TEST(Structtuple, ByteOrderDecidesHowWordsAreRead) {
    // Bytes {1, 2} read big-endian give 1*256+2 = 258, and little-endian give 2*256+1 = 513; '!'
    // reads like '>'.
    const std::pair<const char*, std::int64_t> cases[] = {{">", 258}, {"!", 258}, {"<", 513}};
    for (auto [order, expected] : cases) {
        auto cls = make_structtuple_class("w", order, {{"h", "H"}});
        auto r = cls->from_bytes(bytes{1, 2});
        EXPECT_EQ(r.integer("h"), expected) << order;
        EXPECT_EQ(r.to_bytes(), (bytes{1, 2})) << order;
    }
}

TEST(Structtuple, StringFieldsHaveTheirExactSize) {
    auto cls = make_structtuple_class(
        "big", ">",
        {{"a", "B"}, {"b", "B"}, {"c", "B"}, {"s", "32s"}, {"x", "L"}, {"y", "L"}, {"t", {}}});
    // 3 single bytes + 32 + 4 + 4 = 43; the catch-all adds nothing to the format.
    EXPECT_EQ(cls->fmt_length(), 43u);
    EXPECT_EQ(cls->struct_fmt(), ">BBB32sLL");
    EXPECT_EQ(cls->catchall_field_name(), "t");
    // Values are given in field order; s occupies offsets 3 to 34 and is zero-filled after its one
    // byte.
    auto r = cls->make({1, 2, 3, bytes{0xAA}, 4, 5, bytes{}});
    auto out = r.to_bytes();
    ASSERT_EQ(out.size(), 43u);
    EXPECT_EQ(out[3], 0xAA);
    EXPECT_EQ(out[4], 0);  // padded
    EXPECT_EQ(out[34], 0);
    // x spans offsets 35 to 38 big-endian, so its value 4 lands in the last byte.
    EXPECT_EQ(out[38], 4);
    // A 40-byte s is cut to its 32-byte slot, leaving the length at 43.
    auto longer = r.replace({{"s", bytes(40, 7)}}).to_bytes();
    EXPECT_EQ(longer.size(), 43u);  // cut
}

TEST(Structtuple, TemplatesCompareOnlyTheirOwnElements) {
    auto cls = with_catchall();
    auto input = bytes{1, 0, 2, 3};
    // A template checks only as many leading fields as it has elements, and a default
    // match_element accepts any value; four elements for three fields fail.
    EXPECT_NO_THROW(cls->from_bytes(input, {}));
    EXPECT_NO_THROW(cls->from_bytes(input, {1}));
    EXPECT_NO_THROW(cls->from_bytes(input, {match_element(), 2, bytes{3}}));
    EXPECT_THROW(cls->from_bytes(input, {2}), NoMatch);
    EXPECT_THROW(cls->from_bytes(input, {1, 2, bytes{3}, 4}), NoMatch);
}

TEST(Structtuple, PredicateSeesValueAndRecordAndRejects) {
    auto cls = with_catchall();
    std::int64_t seen_value = -1;
    std::int64_t seen_a = -1;
    auto pred = match_element::predicate(
        [&](const field_value& v, const structtuple& r) {
            seen_value = std::get<std::int64_t>(v);
            seen_a = r.integer("a");
            return false;
        },
        "<never>");
    try {
        // The predicate receives b's value and the whole decoded record; returning false raises
        // NoMatch carrying that record, and the message shows the default element as None and the
        // predicate by its label.
        cls->from_bytes(bytes{1, 0, 9}, {{}, pred});
        FAIL() << "no NoMatch";
    } catch (const NoMatch& e) {
        EXPECT_EQ(seen_value, 9);
        EXPECT_EQ(seen_a, 1);
        ASSERT_TRUE(e.rejected);
        EXPECT_EQ(e.rejected->integer("b"), 9);
        EXPECT_STREQ(e.what(), "rec(a=1, b=9, rest=b'') didn't match template (None, <never>)");
    }
}

TEST(Structtuple, ShortInputIsNotEnoughBytes) {
    auto cls = with_catchall();
    try {
        // Two bytes fall short of the 3-byte fixed part.
        cls->from_bytes(bytes{1, 0});
        FAIL();
    } catch (const NotEnoughBytes& e) {
        EXPECT_STREQ(e.what(), "not enough bytes in b'\\x01\\x00' for struct format '>BH'");
    }
}

TEST(Structtuple, PrintedForm) {
    auto cls = make_structtuple_class(
        "read_smbalert_response", ">",
        {{"noun", "B"}, {"verb", "B"}, {"active", "B"}, {"timestamp", "L"}, {"tag", "L"}});
    EXPECT_EQ(cls->make({4, 0, 1, 256, 7}).to_string(),
              "read_smbalert_response(noun=4, verb=0, active=1, timestamp=256, tag=7)");
    // Bytes print as a quoted literal, with zero as \x00 and the quote escaped.
    EXPECT_EQ(to_string(field_value(bytes{'Q', 'V', 0, '\''})), "b'QV\\x00\\''");
}

TEST(Structtuple, BadDefinitionsAndValuesAreRefused) {
    EXPECT_THROW(make_structtuple_class("", ">", {{"a", "B"}}), assertion_failure);
    try {
        make_structtuple_class("x", "=", {{"a", "B"}});
        FAIL();
    } catch (const assertion_failure& e) {
        EXPECT_STREQ(e.what(), "Endianness must be one of ('>', '!', '<'). Got '=' instead");
    }
    try {
        make_structtuple_class("x", ">", {{"a", "B"}, {"a", "H"}});
        FAIL();
    } catch (const assertion_failure& e) {
        EXPECT_STREQ(e.what(),
                     "Duplicate field name '('a', 'H')' in fieldlist "
                     "[('a', 'B'), ('a', 'H')]");
    }
    // A catch-all anywhere but last is refused.
    EXPECT_THROW(make_structtuple_class("x", ">", {{"a", {}}, {"b", "H"}}), assertion_failure);
    try {
        make_structtuple_class("x", ">", {{"a", "Q"}});
        FAIL();
    } catch (const link_value_error& e) {
        EXPECT_STREQ(e.what(), "In field 'a', 'Q' is not a valid struct format string.");
    }
    // A byte above 0x7F is no digit on any platform.
    EXPECT_THROW(make_structtuple_class("x", ">", {{"a", "\xB2s"}}), link_value_error);
    auto cls = make_structtuple_class("x", ">", {{"b", "B"}, {"h", "H"}, {"l", "L"}});
    // Range checks happen at encoding: B, H and L take 0 up to 255, 65535 and 2^32-1, and
    // negatives fail.
    EXPECT_THROW(cls->make({256, 0, 0}).to_bytes(), link_value_error);
    EXPECT_THROW(cls->make({0, 65536, 0}).to_bytes(), link_value_error);
    EXPECT_THROW(cls->make({0, 0, std::int64_t{1} << 32}).to_bytes(), link_value_error);
    EXPECT_THROW(cls->make({-1, 0, 0}).to_bytes(), link_value_error);
    EXPECT_EQ(cls->make({255, 65535, 4294967295}).to_bytes(),
              (bytes{255, 255, 255, 255, 255, 255, 255}));
}

}  // namespace
}  // namespace tarvic
