// The board link's cost per transaction against the in-process simulated board without latency,
// and what a false header before a reply costs an exchange over a pseudo-terminal.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <thread>

#include "link/evb7315_connect.h"
#include "link/packet.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"
#include "link/tramlet_serial_interface.h"
#include "pty_pair.h"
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

constexpr std::int64_t host_id = 0x8000;
constexpr std::int64_t board_id = 0x20;
const std::vector<std::uint8_t> request_payload{0xAA};

std::vector<std::uint8_t> framed(std::int64_t src, std::int64_t dest,
                                 std::vector<std::uint8_t> payload) {
    return tarvic::packet(src, dest, std::nullopt, std::move(payload), std::nullopt)
        .to_byte_array();
}

// A board on the far end of a pseudo-terminal that answers each request at once, in one write,
// with a reply packet, behind a false header (a start marker that claims far more bytes than ever
// come) when asked to.
class answering_board {
  public:
    explicit answering_board(bool false_header) : false_header_(false_header) {
        answering_ = std::thread([this] { answer(); });
    }
    ~answering_board() {
        stop_ = true;
        answering_.join();
    }
    const std::string& port() const { return pty_.path(); }

  private:
    void answer() {
        const auto request_size = framed(host_id, board_id, request_payload).size();
        while (!stop_) {
            if (pty_.receive(request_size, 50).size() < request_size)
                continue;
            std::vector<std::uint8_t> answer;
            if (false_header_)
                answer = {0x51, 0x56, 0x00, 0x20, 0x80, 0x00, 0x70, 0x00};
            const auto reply = framed(board_id, host_id, {1, 7, 0x12, 0x34});
            answer.insert(answer.end(), reply.begin(), reply.end());
            pty_.send(answer);
        }
    }

    tarvic::testing::pty_pair pty_;
    bool false_header_;
    std::atomic<bool> stop_{false};
    std::thread answering_;
};

// One exchange with the transport's usual slots (50, 100, 250 ms). The false header costs the
// read in which the reply arrives and one read more: a quarter of the first slot, about 12.5 ms.
void ask_over_a_pseudo_terminal(benchmark::State& state, bool false_header) {
    answering_board board(false_header);
    tarvic::Tramlet_serial_interface link(board.port());
    const auto reply_type =
        tarvic::make_structtuple_class("reply", ">", {{"noun", "B"}, {"tag", "B"}, {"word", "H"}});
    const tarvic::Tramlet_serial_interface::ask_options options;
    for (auto _ : state) {
        auto reply = link.ask(host_id, board_id, request_payload, *reply_type, {1, 7}, options);
        if (!reply)
            state.SkipWithError("the exchange got no reply");
    }
}
BENCHMARK_CAPTURE(ask_over_a_pseudo_terminal, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ask_over_a_pseudo_terminal, behind_a_false_header, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
