// The data logger against the simulated board (in process, through the real link): samples per
// second at full speed for 40 fields as a share of a bare loop of the same formatted list reads
// (the median of five alternations), the resident memory while a long run at full speed goes
// on, and how fast a run's spool reads back when the run is saved.
//
// Run by hand: build/bench/logger_bench

#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

#include "browser/chip_on_link.h"
#include "engine/tarvic.h"
#include "link/evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"
#include "maps/variants.h"
#include "shell/logger_worker.h"
#include "shell/sample_spool.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace {

using namespace tarvic;

constexpr int field_count = 40;

struct board_session {
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    board_serial_info record;
    std::shared_ptr<robust_serial> wrapper =
        std::make_shared<robust_serial>(board_connect_function(ports, record));
    std::unique_ptr<Tarvic> chip = chip_on_link(variants::find_module("Tarvic_KP0"),
                                                std::make_shared<SMBus_Tramlet_interface>(wrapper));

    // The first 40 bit fields of the map by name.
    std::vector<std::string> fields() const {
        std::vector<std::string> names;
        for (const auto& name : chip->keys()) {
            if (chip->entry(name)->category != "whole_register") {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        names.resize(field_count);
        return names;
    }
};

long resident_kib() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Reads at full speed for `seconds`, polling the resident memory once a second; returns the
// number of samples written.
std::size_t logger_run(board_session& s, double seconds, const QString& path,
                       std::vector<long>* resident = nullptr) {
    logger_worker worker(s.chip.get());
    const QString folder = QFileInfo(path).absolutePath();
    worker.prepare({s.fields(), seconds, 0.0, path, folder, folder});
    worker.start();
    while (!worker.wait(1000)) {
        if (resident) {
            resident->push_back(resident_kib());
        }
    }
    QFile out(path);
    out.open(QIODevice::ReadOnly);
    std::size_t rows = 0;
    while (!out.atEnd()) {
        out.readLine();
        ++rows;
    }
    return rows - 1;  // the header
}

// On a new thread, as each logger run reads on one, so that both sides meet the same CPUs.
std::size_t bare_reads(board_session& s, double seconds) {
    const auto names = s.fields();
    std::size_t reads = 0;
    std::thread reader([&] {
        QElapsedTimer timer;
        timer.start();
        while (timer.nsecsElapsed() < static_cast<qint64>(seconds * 1e9)) {
            benchmark::DoNotOptimize(s.chip->read_bitfield_list(names, true));
            ++reads;
        }
    });
    reader.join();
    return reads;
}

struct rates {
    double bare_per_s = 0;
    double logged_per_s = 0;
    double percent_of_bare() const { return 100.0 * logged_per_s / bare_per_s; }
};

// One alternation: short phases in the order bare, logger, logger, bare, ten times over, each
// side on a board of its own that serves as long as the other's. A shared machine changes speed
// from one second to the next; so finely interleaved, a change falls on both sides alike, and
// neither gains from the order.
rates alternation(double seconds_each, const QString& path) {
    constexpr int rounds = 10;
    const double phase = seconds_each / (2 * rounds);
    board_session bare_board;
    board_session logger_board;
    std::size_t bare = 0;
    std::size_t logged = 0;
    for (int round = 0; round < rounds; ++round) {
        bare += bare_reads(bare_board, phase);
        logged += logger_run(logger_board, phase, path);
        logged += logger_run(logger_board, phase, path);
        bare += bare_reads(bare_board, phase);
    }
    return {static_cast<double>(bare) / seconds_each, static_cast<double>(logged) / seconds_each};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The phases alternate five times; the median share is the figure, with the lowest and highest
// beside it to show how steady the machine was.
void BM_FullSpeedSamplesAgainstBareListReads(benchmark::State& state) {
    constexpr int turns = 5;
    constexpr double seconds_each = 2.0;
    QTemporaryDir dir;
    for (auto _ : state) {
        std::vector<double> shares;
        std::vector<double> bare;
        std::vector<double> logged;
        for (int turn = 0; turn < turns; ++turn) {
            const rates measured = alternation(seconds_each, dir.filePath("bench.csv"));
            shares.push_back(measured.percent_of_bare());
            bare.push_back(measured.bare_per_s);
            logged.push_back(measured.logged_per_s);
        }
        state.counters["bare_reads_per_s"] = median(bare);
        state.counters["logged_samples_per_s"] = median(logged);
        state.counters["percent_of_bare"] = median(shares);
        state.counters["percent_lowest"] = *std::min_element(shares.begin(), shares.end());
        state.counters["percent_highest"] = *std::max_element(shares.begin(), shares.end());
    }
}
BENCHMARK(BM_FullSpeedSamplesAgainstBareListReads)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ResidentMemoryDuringALongRun(benchmark::State& state) {
    board_session s;
    const double seconds = static_cast<double>(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        std::vector<long> resident;
        const std::size_t logged = logger_run(s, seconds, dir.filePath("long.csv"), &resident);
        state.counters["samples"] = static_cast<double>(logged);
        state.counters["rss_kib_after_1s"] = resident.empty() ? -1.0 : resident.front();
        state.counters["rss_kib_at_end"] = resident.empty() ? -1.0 : resident.back();
    }
}
BENCHMARK(BM_ResidentMemoryDuringALongRun)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

// Reading back the spool of a long run at full speed, as the save at its end does: the argument
// is the number of samples, each of the 40 fields a number.
void BM_SpoolReadBack(benchmark::State& state) {
    QTemporaryDir dir;
    sample_spool spool(field_count, dir.path());
    const std::vector<value> values(field_count, value(3.25));
    for (std::int64_t n = 0; n < state.range(0); ++n) {
        spool.append(0.001 * static_cast<double>(n), values);
    }
    spool.flush();
    for (auto _ : state) {
        std::size_t seen = 0;
        spool.for_each([&](std::size_t, double, const std::vector<value>&) { ++seen; });
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpoolReadBack)->Arg(200000)->Unit(benchmark::kMillisecond);

// Every thread of the process on the core it starts on: the two sides then meet the same core,
// where a free choice of cores on a shared machine gives one of them a busier or slower one for a
// whole phase (here, medians of 86 % to 98 % unpinned and of 95 % to 97.4 % pinned).
void stay_on_one_core() {
    const int core = sched_getcpu();
    if (core < 0) {
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
}

}  // namespace

int main(int argc, char** argv) {
    stay_on_one_core();
    QCoreApplication app(argc, argv);  // the SQLite driver and the threads' event dispatch
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
