// The identity answers, read the way the board finder reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/in_process_port.h"

namespace tarvic::sim {
namespace {

// Cuts at every comma and keeps empty fields, so there is always one field more than there are
// commas. "a,b," gives {"a", "b", ""}. On the last pass comma is npos, and substr takes the rest
// of the text.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        auto comma = text.find(',', from);
        fields.push_back(text.substr(from, comma - from));
        if (comma == std::string::npos)
            return fields;
        from = comma + 1;
    }
}

// Writes the one-byte question and then asks for up to 50 bytes. How long that read waits depends
// on the read time-out the port was built with.
std::string query(serial_port& port, char q) {
    std::uint8_t byte = static_cast<std::uint8_t>(q);
    port.write(std::span(&byte, 1));
    auto answer = port.read(50);
    return {answer.begin(), answer.end()};
}

TEST(Identity, AnswersReadTheWayTheFinderReadsThem) {
    for (std::string edition : {"KP0", "WQ2X", "YR1"}) {
        simulated_board board({.edition = edition, .firmware_version = "2.0.11"});
        in_process_port port(board, "sim", {port_duration(0.3), port_duration(0.3)});

        auto i = query(port, 'i');
        EXPECT_LE(i.size(), 50U);
        auto fields = split(i);
        fields.pop_back();  // whatever follows the last comma is ignored
        ASSERT_GE(fields.size(), 5U);
        EXPECT_EQ(fields[0], "USBSPI");
        // rfind with a start position of 0 only matches at the front, so it equals 0 exactly when
        // the field starts with the prefix.
        EXPECT_EQ(fields[2].rfind("Tramlet", 0), 0U);
        EXPECT_EQ(fields[3], edition);
        EXPECT_EQ(fields[4], "2.0.11");

        auto I = query(port, 'I');
        EXPECT_LE(I.size(), 50U);
        // The chip answer has no trailing field dropped: only the first and seventh fields are
        // checked.
        auto chip = split(I);
        ASSERT_GE(chip.size(), 7U);
        EXPECT_EQ(chip[0].rfind("Tarvic", 0), 0U);
        EXPECT_EQ(chip[6], "EVB7315");
    }
}

// Right after the write, with nothing read yet, more than 20 bytes already wait. So the default
// board answers within the write itself.
TEST(Identity, AnswerComesAtOnceWithoutLatency) {
    simulated_board board;
    in_process_port port(board, "sim", {port_duration(0.3), {}});
    std::uint8_t q = 'i';
    port.write(std::span(&q, 1));
    EXPECT_GT(port.bytes_waiting(), 20U);
}

// Each bad value would damage the comma-separated answer: an empty field, a comma that shifts
// every later field, or a version 20 digits long. The edition "KP9" is also refused. The streamed
// value names the failing case.
TEST(Identity, FirmwareVersionThatWouldBreakTheAnswersIsRefused) {
    for (std::string bad : {std::string(), std::string("1,2"), std::string(20, '9')}) {
        EXPECT_THROW(simulated_board({.firmware_version = bad}), std::invalid_argument) << bad;
    }
    EXPECT_THROW(simulated_board({.edition = "KP9"}), std::invalid_argument);
}

// An overridden answer skips the fields the finder checks, yet it goes out unchanged.
TEST(Identity, OverriddenAnswersAreSentVerbatim) {
    simulated_board board({.answer_i = std::string("USBSPI,x,Tramlet,WQ1,")});
    in_process_port port(board, "sim", {port_duration(0.05), {}});
    EXPECT_EQ(query(port, 'i'), "USBSPI,x,Tramlet,WQ1,");
}

}  // namespace
}  // namespace tarvic::sim
