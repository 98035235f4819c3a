// tarvic-board-sim over its pseudo-terminal, reached through the native serial port.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "board_exchange.h"
#include "child_program.h"
#include "link/serial_port.h"
#include "sim/board_sim_options.h"

namespace tarvic::sim {
namespace {

using namespace testing;

// The program as a child process whose standard output the test reads line by line.
class board_program : public tarvic::testing::child_program {
  public:
    // Runs the binary named by BOARD_SIM_PROGRAM with `args`; the tests take its first output line
    // as the path of the terminal to open.
    explicit board_program(std::vector<std::string> args)
        : child_program(BOARD_SIM_PROGRAM, std::move(args)) {}
};

// Long enough for a board on a loaded machine: a read ends as soon as the bytes it waits for came.
const port_timeouts patient_timeouts{port_duration(5.0), port_duration(5.0)};

// The board's answer to "i", read until its fifth field's comma, or what came of it within
// `within`: a look for nothing gives a short time.
std::string identity(serial_port& port, std::chrono::milliseconds within = std::chrono::seconds(5)) {
    std::uint8_t q = 'i';
    port.write(std::span(&q, 1));
    const auto deadline = std::chrono::steady_clock::now() + within;
    // A short time-out lets the loop check the deadline every 50 ms instead of blocking in one
    // long read.
    port.set_read_timeout(port_duration(0.05));
    std::string answer;
    // Five commas close the fifth field, so 'USBSPI,EVB7315,Tramlet SMBus,WQ1,1.4.2,' ends the
    // loop; the edition field starts at index 29 (7 + 8 + 14), which the replug tests take with
    // substr(29, 4).
    while (std::ranges::count(answer, ',') < 5 && std::chrono::steady_clock::now() < deadline) {
        auto got = port.read(50 - answer.size());
        answer.append(got.begin(), got.end());
    }
    port.set_read_timeout(patient_timeouts.read);
    return answer;
}

TEST(BoardSimProgram, AnswersIdentityAndSmbusOverItsTerminal) {
    board_program program({"--edition", "WQ1", "--latency", "0"});
    auto path = program.read_line();
    ASSERT_FALSE(path.empty());
    auto port = open_native_port(path, patient_timeouts);
    EXPECT_EQ(identity(*port), "USBSPI,EVB7315,Tramlet SMBus,WQ1,1.4.2,");

    port->write(frame(read_list(11, {0x43}, 42)));
    // The reply frame for one listed code: 10 bytes of framing, 43 payload bytes ahead of the
    // words, 2 bytes per word, and the 32-byte bitmap.
    auto reply = unframe(port->read(10 + 43 + 2 + 32));
    ASSERT_TRUE(reply);
    // The request's tag 42 comes back at payload offset 35; the first word starts at 43.
    EXPECT_EQ(u32_at(*reply, 35), 42U);
    EXPECT_EQ(u16_at(*reply, 43), 0x0604);  // LiFePO4 3.6 V edition, 4 cells
}

TEST(BoardSimProgram, ReplugKeepsTheLinkPointingAtTheBoard) {
    // The process id keeps this link name apart from other test runs on the same machine.
    auto link =
        std::filesystem::temp_directory_path() / ("tarvic-board-" + std::to_string(::getpid()));
    board_program program({"--link", link.string(), "--unplug-after", "3", "--replug-after", "0.2",
                           "--replug-edition", "YR0"});
    auto first = program.read_line();
    ASSERT_FALSE(first.empty());
    auto port = open_native_port(link.string(), patient_timeouts);
    EXPECT_EQ(identity(*port).substr(29, 4), "KP0,");

    auto second = program.read_line(20000);  // printed once the board is plugged in again
    ASSERT_FALSE(second.empty());
    // The terminal the port was opened on went away at the unplug, so the old port fails; the link
    // is then opened again and leads to the replugged board.
    EXPECT_THROW(identity(*port), port_error);
    port = open_native_port(link.string(), patient_timeouts);
    EXPECT_EQ(identity(*port).substr(29, 4), "YR0,");
}

TEST(BoardSimProgram, StalledBoardLetsTheHostsWriteTimeOut) {
    board_program program({"--stall", "0:600"});
    auto path = program.read_line();
    ASSERT_FALSE(path.empty());
    // A 0.3 s write time-out: the stalled board takes no bytes, so the write must give up within
    // it and throw.
    auto port = open_native_port(path, {port_duration(5.0), port_duration(0.3)});
    EXPECT_THROW(port->write(frame(read_word_pec(0x3A, 1))), write_timeout_error);
}

TEST(BoardSimProgram, BadOptionsExitWithCode2) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--edition", "ZZ9"},
                                          {"--fault", "nack:0x300"},
                                          {"--fault", "nack@0"},
                                          {"--fault", "nack@101"},
                                          {"--fault", "nack:3A,2@five"},
                                          {"--latency"},
                                          {"--frobnicate"}}) {
        board_program program(args);
        EXPECT_EQ(program.exit_code(), 2) << args[0];
    }
}

TEST(BoardSimOptions, FaultTakesCodeCountAndShare) {
    // The share after @ is read as a percentage, so 2.5 becomes 0.025; the code before the comma
    // is hex, so 3A gives 0x3A.
    auto parsed = parse_board_sim_options({"--fault", "corrupt_crc:3A,7@2.5", "--control"});
    auto& o = std::get<board_sim_options>(parsed);
    ASSERT_EQ(o.faults.size(), 1U);
    EXPECT_EQ(o.faults[0].kind, fault_kind::corrupt_crc);
    EXPECT_EQ(o.faults[0].command_code, 0x3A);
    EXPECT_EQ(o.faults[0].remaining, 7);
    EXPECT_DOUBLE_EQ(o.faults[0].share.value_or(0), 0.025);
    EXPECT_TRUE(o.control);
}

TEST(BoardSimOptions, FaultCountsBeyondTheLargestAreRefusedNotCut) {
    // 2147483647 is the largest 32-bit signed value; 4294967297 is 2^32 + 1, which would turn into
    // 1 if cut to 32 bits, so refusing it shows the count is range-checked, not truncated.
    EXPECT_EQ(parse_fault("nack,2147483647")->remaining, 2147483647);
    for (const char* text : {"nack,2147483648", "nack,99999999999", "nack:3A,4294967297"})
        EXPECT_FALSE(parse_fault(text)) << text;
    // A bad fault text makes the whole option parse yield its string alternative rather than
    // options.
    EXPECT_TRUE(std::holds_alternative<std::string>(
        parse_board_sim_options({"--fault", "nack,99999999999"})));
}

TEST(BoardSimProgram, ControlChannelSwitchesFaultsAndPlugsTheBoard) {
    board_program program({"--control"});
    auto path = program.read_line();
    ASSERT_FALSE(path.empty());
    auto port = open_native_port(path, patient_timeouts);
    program.write_input("fault no_reply\n");
    // The fault command reaches the program through its input with no acknowledgement, so the
    // lambda keeps asking, up to 50 times with 300 ms each, until one identity query gets no
    // answer at all.
    auto silent = [&] {
        for (int tries = 0; tries < 50; ++tries) {
            if (identity(*port, std::chrono::milliseconds(300)).empty())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(silent());
    program.write_input("clear\nunplug\nreplug YR0\n");
    // After the replug the program prints a path for the new terminal, and the port is opened
    // again on that path.
    auto replugged = program.read_line();
    ASSERT_FALSE(replugged.empty());
    port = open_native_port(replugged, patient_timeouts);
    EXPECT_EQ(identity(*port).substr(29, 4), "YR0,");
}

TEST(BoardSimProgram, ControlChannelOpensTheThermistorAndWritesRegisters) {
    board_program program({"--control", "--edition", "WQ2X", "--latency", "0"});
    auto path = program.read_line();
    ASSERT_FALSE(path.empty());
    auto port = open_native_port(path, patient_timeouts);
    // Reads thermistor_voltage (0x40) and max_charge_time (0x1E) until both are as wanted, or
    // until a deadline.
    auto reads = [&](std::uint16_t thermistor, std::uint16_t max_charge) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Keeps polling because the control commands take effect at some later point; each
            // pass sends a new request with the same tag.
            port->write(frame(read_list(11, {0x40, 0x1E}, 42)));
            // Two words this time, so 4 bytes of words sit between the 43-byte head and the
            // bitmap.
            auto reply = unframe(port->read(10 + 43 + 4 + 32));
            // The words come in the order of their codes.
            if (reply && u16_at(*reply, 43) == max_charge && u16_at(*reply, 45) == thermistor)
                return true;
        }
        return false;
    };
    program.write_input("thermistor open\nwrite 1E 600\n");
    EXPECT_TRUE(reads(21684, 600));
    // The second write, 70000, does not fit a 16-bit word, so the register stays at the 0 the
    // first write left.
    program.write_input("write 0x1E 0x0\nwrite 1E 70000\n");
    EXPECT_TRUE(reads(21684, 0));
}

// The program with its standard error on the same pipe as its standard output: it answers its
// commands there.
class answering_board_program : public tarvic::testing::child_program {
  public:
    explicit answering_board_program(std::vector<std::string> args)
        : child_program("/bin/sh", with_shell(std::move(args))) {}

  private:
    static std::vector<std::string> with_shell(std::vector<std::string> args) {
        // sh runs the script with $0 set to the program and $@ set to `args`; exec replaces the
        // shell, so the child is the program itself, with standard error joined to standard
        // output.
        args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", BOARD_SIM_PROGRAM});
        return args;
    }
};

TEST(BoardSimProgram, ControlChannelSetsTheReportedCellCountAndRefusesReadOnlyWrites) {
    answering_board_program program({"--control", "--edition", "WQ1", "--latency", "0"});
    auto path = program.read_line();
    ASSERT_FALSE(path.empty());
    auto port = open_native_port(path, patient_timeouts);
    auto chem_cells = [&] {
        port->write(frame(read_list(11, {0x43}, 42)));
        auto reply = unframe(port->read(10 + 43 + 2 + 32));
        // -1 marks a missing or invalid reply, a value no 16-bit register word can take.
        return reply ? u16_at(*reply, 43) : -1;
    };
    // Each answer is printed once the command has been applied.
    auto answer = [&](const std::string& command) {
        program.write_input(command + "\n");
        return program.read_line();
    };
    EXPECT_EQ(answer("write 43 0"),
              "tarvic-board-sim: read-only register, the chip ignores writes to it: write 43 0");
    EXPECT_EQ(chem_cells(), 0x0604);  // LiFePO4 3.6 V edition, 4 cells
    EXPECT_EQ(answer("write 0x13 1"), "tarvic-board-sim: no register at this code: write 0x13 1");
    EXPECT_EQ(answer("cells 0"), "tarvic-board-sim: done: cells 0");
    // cells changes only the low bits: 0x0604 becomes 0x0600 with 0 cells, and later 0x060F with
    // 15.
    EXPECT_EQ(chem_cells(), 0x0600);
    // Every refused count, whether out of range or not a number, leaves the last good count of 0
    // in place.
    for (std::string bad : {"cells 16", "cells -1", "cells four", "cells"})
        EXPECT_EQ(answer(bad), "tarvic-board-sim: bad cell count (0 to 15): " + bad);
    EXPECT_EQ(chem_cells(), 0x0600);
    EXPECT_EQ(answer("cells 15"), "tarvic-board-sim: done: cells 15");
    EXPECT_EQ(chem_cells(), 0x060F);
}

TEST(BoardSimOptions, CellCountsTakeADecimalCountThatTheFieldHolds) {
    EXPECT_EQ(parse_cell_count("0"), 0U);
    EXPECT_EQ(parse_cell_count("15"), 15U);
    for (const char* text : {"16", "-1", "", "0x4", "4 cells", "four"})
        EXPECT_FALSE(parse_cell_count(text)) << text;
}

TEST(BoardSimOptions, RegisterWritesTakeAHexCodeAndAWord) {
    EXPECT_EQ(parse_register_write("1E", "600"),
              (std::pair<std::uint8_t, std::uint16_t>{0x1E, 600}));
    EXPECT_EQ(parse_register_write("0x1d", "0xFFFF"),
              (std::pair<std::uint8_t, std::uint16_t>{0x1D, 0xFFFF}));
    // "100" is the hex code 0x100, past a byte; 65536 and -1 fall outside a 16-bit word; empty and
    // non-numeric fields are refused too.
    for (auto [code, word] :
         {std::pair{"100", "1"}, std::pair{"1E", "65536"}, std::pair{"1E", "-1"},
          std::pair{"", "1"}, std::pair{"1E", "ten"}, std::pair{"1E", ""}}) {
        EXPECT_FALSE(parse_register_write(code, word)) << code << " " << word;
    }
}

TEST(BoardSimOptions, ReplugOptionsWithoutTheirTimingAreRefused) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--replug-after", "1"},
                                          {"--replug-edition", "YR0"},
                                          {"--unplug-after", "1", "--replug-edition", "YR0"}}) {
        // Replug timing and replug edition are refused without the unplug and replug delays they
        // depend on.
        EXPECT_TRUE(std::holds_alternative<std::string>(parse_board_sim_options(args))) << args[0];
    }
    EXPECT_TRUE(std::holds_alternative<board_sim_options>(parse_board_sim_options(
        {"--unplug-after", "1", "--replug-after", "1", "--replug-edition", "YR0"})));
}

}  // namespace
}  // namespace tarvic::sim
