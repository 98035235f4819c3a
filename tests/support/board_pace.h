#pragma once
// The paces at which the tests that replug, write and recover from faults run the simulated
// board, in milliseconds from a request to its reply: the board's own, and a real board's (a list
// read of some 40 registers on a 100 kHz SMBus plus the USB serial bridge's delay), at which a
// fault that only a real board's pace shows comes out.
//
//   INSTANTIATE_TEST_SUITE_P(BoardPace, Fixture, board_paces, board_pace_name);

#include <gtest/gtest.h>

#include <string>

namespace tarvic::testing {

inline const auto board_paces = ::testing::Values(1, 30);

// "at_30_ms": the test's name ends with the pace.
inline std::string board_pace_name(const ::testing::TestParamInfo<int>& pace) {
    return "at_" + std::to_string(pace.param) + "_ms";
}

}  // namespace tarvic::testing
