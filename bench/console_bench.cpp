// What the console keeps costs in memory: the console window's text and the lines that the log
// sink keeps for the window of a later pass. The console is filled as a faulty board fills it, a
// few lines at a time with the GUI thread turning between them, with lines of a given length;
// first up to its cap, then with as many lines again, so that the second figure shows whether the
// memory levels off once the oldest lines are dropped.
//
// Counters: resident memory (and the heap in use, which page reuse does not blur) per line kept,
// and in all at the cap and after twice the cap. The console is hidden, as it is unless the user
// opens it, or shown (second argument 1). Run on a virtual X display (QT_QPA_PLATFORM=xcb) for what
// a real screen costs; offscreen otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/console.h"
#include "core/heap.h"
#include "process_memory.h"
#include "shell/ui_console.h"

namespace {

using namespace tarvic;
using bench::heap_mib;
using bench::resident_mib;

// A line of `length` characters, each line a little different as real lines are.
std::string line_of(std::size_t length, std::size_t n) {
    std::string line = "  read_word_list_pec_v2_response(noun=11, data_and_errors=b'\\x" +
                       std::to_string(n % 256) + "') didn't match template (11, 0) ";
    while (line.size() < length) {
        line += line;
    }
    line.resize(length);
    return line;
}

// The most that the console has cost since `before`, followed batch by batch.
struct peak {
    double rss_before = resident_mib();
    double heap_before = heap_mib();
    double rss = 0;
    double heap = 0;

    void sample() {
        rss = std::max(rss, resident_mib() - rss_before);
        heap = std::max(heap, heap_mib() - heap_before);
    }
};

// Prints `count` lines, five at a time, letting the console take each batch as it would.
void fill(Ui_Console& window, std::size_t count, std::size_t length, std::size_t& printed,
          peak* cost = nullptr) {
    constexpr std::size_t batch = 5;
    for (std::size_t i = 0; i < count; i += batch) {
        for (std::size_t j = 0; j < batch; ++j) {
            console::print(line_of(length, printed++));
        }
        QCoreApplication::processEvents();
        if (cost) {
            cost->sample();
        }
    }
    const QString last = QString::fromStdString(line_of(length, printed - 1));
    const bool taken = QTest::qWaitFor(
        [&] { return window.textBrowser->document()->lastBlock().previous().text() == last; },
        10000);
    if (!taken) {
        std::fprintf(stderr, "console_bench: the console did not take the last line\n");
        std::exit(1);
    }
}

void BM_ConsoleMemory(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const bool shown = state.range(1) != 0;
    for (auto _ : state) {
        Ui_Console window;
        if (shown) {
            window.resize(800, 600);
            window.show();
            QTest::qWait(100);  // drawn once, empty
        }
        return_freed_memory();
        peak cost;
        std::size_t printed = 0;
        // Three times what it keeps, so that it drops the oldest lines many times over.
        fill(window, 3 * console::history_limit, length, printed, &cost);
        const int lines = window.textBrowser->document()->blockCount() - 1;
        state.counters["lines_kept"] = lines;
        state.counters["rss_mib_at_most"] = cost.rss;
        state.counters["heap_mib_at_most"] = cost.heap;
        state.counters["heap_bytes_per_line_kept"] =
            (heap_mib() - cost.heap_before) * 1024 * 1024 / lines;
    }
}

// Line length, and whether the console is shown.
const std::pair<int, int> configurations[] = {{60, 1}, {119, 1}, {119, 0}, {400, 1}, {2000, 1}};

void register_configurations() {
    auto* benchmark = benchmark::RegisterBenchmark("BM_ConsoleMemory", BM_ConsoleMemory)
                          ->ArgNames({"chars", "shown"})
                          ->Iterations(1)
                          ->Unit(benchmark::kSecond);
    for (const auto& [chars, shown] : configurations) {
        benchmark->Args({chars, shown});
    }
}

}  // namespace

// Each configuration starts from an empty console in a process of its own: the lines that the
// sink keeps outlast a configuration, and the memory that a later one frees as it pushes them out
// would blur its figures. Without arguments the program runs itself once for each.
int main(int argc, char** argv) {
    if (argc == 1) {
        for (const auto& [chars, shown] : configurations) {
            const QString only = QString("--benchmark_filter=^BM_ConsoleMemory/chars:%1/shown:%2/")
                                     .arg(chars)
                                     .arg(shown);
            if (QProcess::execute(QString::fromLocal8Bit(argv[0]), {only}) != 0) {
                return 1;
            }
        }
        return 0;
    }
    tarvic::return_large_blocks_to_the_system();  // as the application does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    console::set_copy_to_stderr(false);
    register_configurations();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
