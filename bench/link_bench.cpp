// The board link's cost per transaction against the in-process simulated board without latency.
#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>

#include "link/evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace {

struct bench_link {
    tarvic::sim::manual_clock clock;
    tarvic::sim::simulated_board board{options(&clock)};
    tarvic::sim::in_process_port_system ports{board};
    tarvic::board_serial_info record;
    std::shared_ptr<tarvic::robust_serial> wrapper =
        std::make_shared<tarvic::robust_serial>(tarvic::board_connect_function(ports, record));
    tarvic::SMBus_Tramlet_interface link{wrapper};

    static tarvic::sim::simulated_board::options options(const tarvic::sim::board_clock* c) {
        tarvic::sim::simulated_board::options o;
        o.clock = c;
        return o;
    }
};

void BM_read_word(benchmark::State& state) {
    bench_link b;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.link.read_word(0x68, 0x1A));
        state.PauseTiming();
        b.board.clear_transactions();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_read_word);

void BM_read_word_list_40(benchmark::State& state) {
    bench_link b;
    std::vector<int> codes(40);
    std::iota(codes.begin(), codes.end(), 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.link.read_word_list(0x68, codes));
        state.PauseTiming();
        b.board.clear_transactions();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_read_word_list_40);

}  // namespace

BENCHMARK_MAIN();
