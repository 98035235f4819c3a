/*
 * Tests of the Tarvic chip object against the test map and fake_board from engine_fixture.h,
 * checking the exact bus transactions each call produces. Whole-register writes go out as one
 * write, while narrow fields are read, merged and written back under the transaction lock. Bad
 * values and names are refused before any traffic, or at worst after the read. Reads cut the field
 * and apply presets, and list reads group names by command code. Each TEST_F gets a fresh fixture:
 * a new module, an empty board, and a chip at address 0x68 wired to the board's read, write and
 * list callbacks.
 */
#include <gtest/gtest.h>

#include <future>

#include "engine_fixture.h"

namespace tarvic::testing {
namespace {

// Returns what() of an Error thrown by the action, or "no failure" if it returns normally.
// Exceptions of other types propagate to the test.
template <typename Error, typename Action>
std::string message_of(Action action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "no failure";
}

class chip : public ::testing::Test {
  protected:
    std::shared_ptr<map_module> module = test_module();
    fake_board board;
    Tarvic tarvic{module, board.reader(), board.writer(), false, board.list_reader()};
};

TEST_F(chip, whole_register_write_is_one_write_without_a_read) {
    // CONFIG_REG covers all 16 bits of code 0x11, so there is nothing to merge and no read is
    // needed.
    tarvic.set("CONFIG_REG", 0x1234);
    EXPECT_EQ(board.log, std::vector<std::string>{"write 0x11 0x1234"});
}

TEST_F(chip, narrow_field_is_read_merged_and_written_back) {
    // mode is 2 bits at offset 4 of 0x11. Clearing those bits in 0xFF gives 0xCF, and OR-ing in
    // value << 4 gives 0xcf, 0xdf and 0xff for 0, 1 and 3.
    const std::pair<int, const char*> cases[] = {{0, "0xcf"}, {1, "0xdf"}, {3, "0xff"}};
    for (const auto& [field_value, written] : cases) {
        // Reset on each pass because the previous write changed the register.
        board.registers[0x11] = 0xFF;
        board.log.clear();
        tarvic.set("mode", field_value);
        EXPECT_EQ(board.log,
                  (std::vector<std::string>{"read 0x11", std::string("write 0x11 ") + written}));
    }
}

TEST_F(chip, value_too_wide_for_a_narrow_field_costs_one_read_and_writes_nothing) {
    board.registers[0x11] = 0xFF;
    // 4 needs three bits. The size is checked after the read, so the log holds that one read and
    // no write.
    EXPECT_EQ(message_of<Tarvic_APIException>([&] { tarvic.set("mode", 4); }),
              "Data:0x4 does not fit in field of size:2.");
    EXPECT_EQ(board.log, std::vector<std::string>{"read 0x11"});
}

TEST_F(chip, value_outside_a_whole_register_fails_without_bus_traffic) {
    // A whole-register write is range-checked before any read: 65536 is 0x10000, one past 16 bits,
    // and negative values are refused too.
    const std::pair<std::int64_t, const char*> cases[] = {
        {65536, "Data:0x10000 does not fit in field:CONFIG_REG of size:16."},
        {-1, "Data:-0x1 does not fit in field:CONFIG_REG of size:16."},
    };
    for (const auto& [raw, text] : cases) {
        // raw is copied into the lambda because C++17 lambdas cannot capture structured bindings.
        EXPECT_EQ(message_of<Tarvic_APIException>(
                      [&, raw = raw] { tarvic.unformatted_bf_write("CONFIG_REG", raw); }),
                  text);
    }
    EXPECT_TRUE(board.log.empty());
}

TEST_F(chip, values_that_are_no_whole_number_never_reach_the_bus) {
    // A numeric string, a fraction and an absent value are all refused for a raw write. "maybe"
    // matches no preset of enable and is refused when written.
    for (const value& v : {value("12"), value(2.5), value()})
        EXPECT_THROW(tarvic.unformatted_bf_write("mode", v), value_error);
    EXPECT_THROW(tarvic.set("enable", "maybe"), value_error);
    EXPECT_TRUE(board.log.empty());
}

TEST_F(chip, failed_read_of_a_read_modify_write_writes_nothing) {
    // The reader answers with an error value instead of a word, which makes set throw before the
    // write step. Without a list callback, this chip reads one code at a time.
    Tarvic failing(
        module, [](int, int) -> value { return error_ptr(value_error("bus down").clone()); },
        board.writer());
    EXPECT_THROW(failing.set("mode", 1), value_error);
    EXPECT_TRUE(board.log.empty());
}

TEST_F(chip, read_modify_write_holds_the_transaction_lock) {
    std::recursive_mutex link_lock;
    // A recursive_mutex held by this thread cannot be taken from another thread, so a failed
    // try_lock there means the lock is held.
    auto held_elsewhere = [&] {
        return !std::async(std::launch::async, [&] {
                    std::unique_lock attempt(link_lock, std::try_to_lock);
                    return attempt.owns_lock();
                }).get();
    };
    std::vector<bool> held;
    Tarvic locked(
        module,
        [&](int, int) -> value {
            held.push_back(held_elsewhere());
            return 0xFF;
        },
        [&](int, int, std::uint16_t) { held.push_back(held_elsewhere()); });
    locked.set_transaction_lock([&] { return std::unique_lock(link_lock); });
    locked.set("mode", 1);
    // Both the read and the write of the merge run with the lock held, and it is released once set
    // returns.
    EXPECT_EQ(held, (std::vector<bool>{true, true}));
    EXPECT_FALSE(held_elsewhere());
}

TEST_F(chip, reads_cut_the_field_and_apply_presets) {
    // (0x0234 >> 8) & 0xF is 2, which matches the "6V Battery" preset.
    board.registers[0x47] = 0x0234;  // cell_count is bits 8-11
    EXPECT_EQ(tarvic["cell_count"], value("6V Battery"));
    // (0x2F >> 4) & 3 is 2, shown as "fast". The whole register has no presets and reads as the
    // number itself.
    board.registers[0x11] = 0x2F;
    EXPECT_EQ(tarvic.get("mode"), value("fast"));
    EXPECT_EQ(tarvic.get("CONFIG_REG"), value(0x2F));
    EXPECT_EQ(board.log.size(), 3u);  // nothing is cached
}

TEST_F(chip, list_read_reads_each_code_once_in_ascending_name_order) {
    board.registers[0x11] = 0x21;
    // Duplicates are dropped, and all of these names live on 0x11, so one list request for {0x11}
    // is made. Results come sorted by name, so uppercase CONFIG_REG sorts first, and false returns
    // raw numbers: enable is bit 0 of 0x21, which is 1, and mode is 2.
    auto values = tarvic.read_bitfield_list({"mode", "enable", "CONFIG_REG", "mode"}, false);
    ASSERT_EQ(board.list_requests, (std::vector<std::set<int>>{{0x11}}));
    std::vector<std::pair<std::string, value>> listed(values.begin(), values.end());
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, value>>{
                          {"CONFIG_REG", 0x21}, {"enable", 1}, {"mode", 2}}));
    // The default list read is formatted, so the enable preset turns 1 into "True".
    EXPECT_EQ(tarvic.read_bitfield_list({"enable", "mode"})["enable"], value("True"));
}

TEST_F(chip, list_read_of_no_names_still_asks_once) {
    EXPECT_TRUE(tarvic.read_bitfield_list({}).empty());
    // An empty name list returns nothing but still calls the list reader once, with an empty set.
    EXPECT_EQ(board.list_requests, (std::vector<std::set<int>>{{}}));
}

TEST_F(chip, list_read_shares_one_error_object_among_the_fields_of_a_code) {
    auto failure = error_ptr(value_error("i2c").clone());
    // Code 0x11 fails in list reads while 0x10 still answers. Fields on the failing code get the
    // same error object back, formatted or not.
    board.failing[0x11] = failure;
    board.registers[0x10] = 1;
    for (bool formatted : {false, true}) {
        auto values = tarvic.read_bitfield_list({"mode", "enable", "alert_flag"}, formatted);
        EXPECT_EQ(values["mode"].error(), failure);
        EXPECT_EQ(values["enable"].error(), failure);
        EXPECT_EQ(values["alert_flag"], formatted ? value("True") : value(1));
    }
}

TEST_F(chip, list_read_of_an_unknown_name_fails_before_the_bus) {
    EXPECT_THROW(tarvic.read_bitfield_list({"mode", "vbatt"}), lookup_error);
    EXPECT_THROW(tarvic.get("vbatt"), attribute_error);
    EXPECT_THROW(tarvic.unformatted_bf_write("vbatt", 1), lookup_error);
    EXPECT_TRUE(board.log.empty());
    EXPECT_TRUE(board.list_requests.empty());
}

// The notice is printed once per chip, not per call. Each call reads every distinct code once in
// ascending order: 0x10 and 0x11 for the first, 0x11 for the second.
TEST_F(chip, without_a_list_callback_reads_one_code_at_a_time_and_says_so_once) {
    printed_lines printed;
    Tarvic single(module, board.reader(), board.writer());
    single.read_bitfield_list({"mode", "enable", "STATUS_REG"});
    single.read_bitfield_list({"mode"});
    EXPECT_EQ(printed.lines(), std::vector<std::string>{
                                   "Defaulting to reading one command code at a time because no "
                                   "read_list_function was given to the Tarvic constructor."});
    EXPECT_EQ(board.log, (std::vector<std::string>{"read 0x10", "read 0x11", "read 0x11"}));
}

TEST_F(chip, assignment_rule) {
    tarvic.set("addr_7bit", 0x69);
    tarvic.get("mode");
    // The address set through set("addr_7bit") is the one passed to the next bus callback.
    EXPECT_EQ(board.addresses.back(), 0x69);
    EXPECT_EQ(tarvic.to_string(), "Tarvic API instance at address 0x68");
    tarvic.set("verbose", 1);
    EXPECT_TRUE(tarvic.verbose());

    // Names that are not fields, and read-only fields or registers, are refused by set with these
    // messages. get_name names a method, and setting it raises attribute_error instead.
    const std::pair<const char*, const char*> refused[] = {
        {"vbatt", "Attempted write to non-existent field: vbatt."},
        {"write_function", "Attempted write to non-existent field: write_function."},
        {"alert_flag", "Write access not allowed to field alert_flag"},
        {"STATUS_REG", "Write access not allowed to register STATUS_REG"},
    };
    for (const auto& [name, text] : refused)
        EXPECT_EQ(message_of<Tarvic_APIException>([&, name = name] { tarvic.set(name, 1); }), text);
    EXPECT_THROW(tarvic.set("get_name", 1), attribute_error);
    // The refusals caused no bus traffic, so only the get("mode") read is in the log.
    EXPECT_TRUE(board.log.size() == 1);  // only the read above

    tarvic.unformatted_bf_write("alert_flag", 1);  // raw writes ignore `writable`
    EXPECT_EQ(board.log.back(), "write 0x10 0x1");
}

TEST_F(chip, device_address_must_fit_seven_bits) {
    // 128 needs eight bits and 1.5 is not a whole number. Refused addresses leave 0x68 in place.
    EXPECT_THROW(tarvic.set_device_address(128), value_error);
    EXPECT_THROW(tarvic.set_device_address(1.5), value_error);
    EXPECT_EQ(tarvic.addr_7bit(), 0x68);
    tarvic.set_device_address(0x69);
    EXPECT_EQ(tarvic.addr_7bit(), 0x69);
}

TEST_F(chip, mapping_names_help_and_the_added_operations) {
    // One name for each of the twelve entries in test_map.
    EXPECT_EQ(tarvic.size(), 12u);
    EXPECT_TRUE(static_cast<bool>(tarvic));
    std::set<std::string> names(tarvic.begin(), tarvic.end());
    EXPECT_EQ(names.size(), 12u);
    EXPECT_TRUE(names.count("vbat_lo_alert_limit"));
    EXPECT_EQ(tarvic.get_name(), "Tarvic-TEST");
    EXPECT_EQ(tarvic.help("mode"), "Help of mode");

    // ARA raises attribute_error until a callback is given with set_ARA.
    EXPECT_THROW(tarvic.ARA(), attribute_error);
    tarvic.set_ARA([] { return value(0x68); });
    tarvic.set_SMBALERT([] { return value(1); });
    EXPECT_EQ(tarvic.ARA(), value(0x68));
    EXPECT_EQ(tarvic.SMBALERT(), value(1));
}

TEST_F(chip, print_status_lines_up_the_values_with_dots) {
    // 0x0200 puts 2 in cell_count, which is shown as "6V Battery" with its space printed as a dot.
    board.registers[0x47] = 0x0200;
    printed_lines printed;
    tarvic.print_status();
    auto lines = printed.lines();
    ASSERT_EQ(lines.size(), 12u);
    // The longest name, charge_current_setting, has 22 characters: values start at column 26.
    EXPECT_EQ(lines[0], "CONFIG_REG................0");
    EXPECT_EQ(lines[3], "cell_count................6V.Battery");
    // Lines are sorted by name, so cell_count and charge_current_setting are 4th and 5th. Raw 0 of
    // icharge is 1.2 / 32 / 37.5 / 0.01 = 0.1.
    EXPECT_EQ(lines[4], "charge_current_setting....0.1");
}

TEST_F(chip, verbose_prints_the_bits_of_a_merge) {
    printed_lines printed;
    tarvic.set_verbose(true);
    board.registers[0x11] = 0xFF;
    tarvic.unformatted_bf_write("mode", 1);
    // The mask clears bits 4-5 of 16, masked_old is 0xCF, and merging 1 << 4 gives 0xDF.
    EXPECT_EQ(printed.lines(), (std::vector<std::string>{
                                   "Packing new data:0b1, size:2, offset:4 into 0b0000000011111111",
                                   "mask:0b1111111111001111, masked_old:0b0000000011001111, "
                                   "merged:0b0000000011011111"}));
    EXPECT_EQ(tarvic._extract(0xFF, 2, 4), value(3));
    EXPECT_EQ(printed.lines().back(),
              "Extracting data:0b11, size:2, offset:4 from raw data:0b0000000011111111.");
}

}  // namespace
}  // namespace tarvic::testing
