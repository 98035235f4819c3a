#pragma once
// Command-line options of the tarvic-board-sim program.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/fault.h"

namespace tarvic::sim {

struct board_sim_options {
    std::string edition = "KP0";
    std::string firmware_version = "1.4.2";
    std::optional<std::string> link;
    std::chrono::milliseconds latency{1};
    std::chrono::milliseconds late_delay{250};
    std::vector<fault_rule> faults;
    // Stall the host's writes from `at` for `length` (after start).
    std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> stall;
    std::optional<std::chrono::milliseconds> unplug_after;  // after start
    std::optional<std::chrono::milliseconds> replug_after;  // after the unplug
    std::optional<std::string> replug_edition;
    bool log = false;
    bool control = false;  // commands on standard input
};

struct help_request {};

// The options, a request for help, or the error message for bad options.
using parse_result = std::variant<board_sim_options, help_request, std::string>;

parse_result parse_board_sim_options(const std::vector<std::string>& args);

std::string board_sim_usage();

// One --fault value: KIND[:CODE][,TIMES][@PERCENT]; nothing when it is malformed.
std::optional<fault_rule> parse_fault(const std::string& text);

// The control command "write CODE WORD": the command code in hex ("0x1E" or "1E") and the
// 16-bit word in decimal or in hex with "0x"; nothing when either is malformed or too large.
std::optional<std::pair<std::uint8_t, std::uint16_t>> parse_register_write(const std::string& code,
                                                                           const std::string& word);

// The control command "cells COUNT": a decimal cell count from 0 to 15 (what the chip's 4-bit
// field holds); nothing when it is malformed or too large.
std::optional<unsigned> parse_cell_count(const std::string& count);

}  // namespace tarvic::sim
