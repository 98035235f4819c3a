#pragma once
// The whole client over the in-process simulated board: port wrapper with the board finder,
// SMBus link on top.

#include <gtest/gtest.h>

#include <memory>

#include "link/evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace tarvic::testing {

constexpr int chip = 0x68;

struct board_fixture : ::testing::Test {
    static sim::simulated_board::options board_options(const sim::board_clock* clock) {
        sim::simulated_board::options o;
        o.clock = clock;
        return o;
    }

    sim::manual_clock clock;
    sim::simulated_board board{board_options(&clock)};

    sim::in_process_port_system ports{board};
    board_serial_info record;
    std::shared_ptr<robust_serial> wrapper =
        std::make_shared<robust_serial>(board_connect_function(ports, record));
    SMBus_Tramlet_interface link{wrapper, {.src_id = 0x8123}};

    // The SMBus requests the board saw, oldest first.
    std::vector<std::vector<std::uint8_t>> requests() {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& t : board.transactions()) {
            if (t.kind == sim::transaction::type::smbus)
                out.push_back(t.request);
        }
        return out;
    }
};

}  // namespace tarvic::testing
