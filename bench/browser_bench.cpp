// The settings tree read from files at the limits of what it takes (data_store::largest_file
// bytes, data_store::most_elements elements), from files beyond them that it refuses, and from
// the largest file that the register browser writes itself; and that largest file loaded into
// the stand-alone browser's window, every tab built. Each case gives the time of one read (or
// load) and, as "peak_MiB", the most memory that it takes above what the process held before it:
// a child process makes the read, and its peak resident size less the size it started with is
// the read's own.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "browser/data_store.h"
#include "browser/qlv_lab_gui_main_window.h"
#include "engine/tarvic.h"
#include "largest_settings.h"
#include "maps/board_io_tarvic_base.h"
#include "process_memory.h"
#include "utf7.h"

namespace {

using namespace tarvic;

QByteArray padded_to_the_limit(QByteArray xml) {
    xml.append(QByteArray(data_store::largest_file - xml.size(), ' '));
    return xml;
}

QByteArray root_of(const QByteArray& children) {
    return "<pair>" + children + "</pair>";
}

// The most elements a file may hold, every one but the root `child`, padded with blanks to the
// most bytes.
QByteArray elements_at_the_limits(const QByteArray& child) {
    return padded_to_the_limit(root_of(child.repeated(data_store::most_elements - 1)));
}

QByteArray tiny_elements_at_the_limits() {
    return elements_at_the_limits("<pair/>");
}

// The values take every byte that the elements leave.
QByteArray long_values_at_the_limits() {
    const qsizetype room = data_store::largest_file / data_store::most_elements;
    const QByteArray element = "<pair value=\"\"/>";
    return elements_at_the_limits("<pair value=\"" + QByteArray(room - element.size() - 1, 'v') +
                                  "\"/>");
}

QByteArray blanks_at_the_limit() {
    return padded_to_the_limit("<pair/>");
}

// The file of the fault: the most bytes, all of them tiny elements.
QByteArray tiny_elements_filling_the_file() {
    const QByteArray child = "<pair/>";
    return root_of(child.repeated((data_store::largest_file - 13) / child.size()));
}

QByteArray attributes_filling_the_file() {
    QByteArray tag = "<pair";
    for (int i = 0; tag.size() < data_store::largest_file - 16; ++i) {
        tag += " a" + QByteArray::number(i) + "=''";
    }
    return tag + "/>";
}

QByteArray entities_filling_the_file() {
    QByteArray declarations;
    for (int i = 0; declarations.size() < data_store::largest_file - 64; ++i) {
        declarations += "<!ENTITY e" + QByteArray::number(i) + " \"\">";
    }
    return "<!DOCTYPE pair [" + declarations + "]><pair/>";
}

// The fault of a file in UTF-7: more attributes than any element has, hidden from a scan of the
// bytes by their encoding, as many as fill the file.
QByteArray utf7_attributes_filling_the_file() {
    QByteArray file = test::utf7_file("<pair");
    for (int i = 0; file.size() < data_store::largest_file - 64; ++i) {
        file += test::utf7_encoded(" a" + QByteArray::number(i) + "=''");
    }
    return file + test::utf7_encoded("/>");
}

// And a document type, likewise hidden, whose entity of the most characters that the reader
// expands is named again and again in a file of about a megabyte.
QByteArray utf7_entity_expansion() {
    const QByteArray references = QByteArray("&e;").repeated(100'000);
    return test::utf7_file("<!DOCTYPE pair [<!ENTITY e \"" + QByteArray(4000, 'x') +
                           "\">]><pair value=\"" + references + "\"/>");
}

// The stand-alone browser's chip, on its map, without a board.
const Tarvic& browser_chip() {
    static const Tarvic chip(maps::older_base_module(),
                             [](int, int) { return value(std::int64_t{0}); });
    return chip;
}

// The stand-alone browser's largest settings.
QByteArray largest_written() {
    return test::largest_settings_file(browser_chip());
}

bool read_tree(const QString& file) {
    data_store tree;
    try {
        tree.load(file);
        return true;
    } catch (const DataStoreException&) {
        return false;
    }
}

// The child's peak resident size starts at its size after the fork; what it holds above that at
// its peak is what `work` takes. It writes that, in KiB, to the pipe.
double peak_mib(const std::function<void()>& work) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Memory that the parent freed would be taken again unseen.
        malloc_trim(0);
        const long before = bench::resident_kib();
        work();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long taken = usage.ru_maxrss - before;
        _exit(write(pipe_ends[1], &taken, sizeof taken) == sizeof taken ? 0 : 1);
    }
    close(pipe_ends[1]);
    long taken = -1;
    if (child < 0 || read(pipe_ends[0], &taken, sizeof taken) != sizeof taken) {
        taken = -1;
    }
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    return taken < 0 ? -1 : static_cast<double>(taken) / 1024;
}

// Writes the content as the settings file in the folder; false (and the benchmark skipped) when
// that fails.
bool write_settings_file(benchmark::State& state, const QString& file, const QByteArray& content) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) {
        state.SkipWithError("cannot write the file");
        return false;
    }
    return true;
}

void BM_ReadSettingsFile(benchmark::State& state, QByteArray (*make)(), bool loads) {
    QTemporaryDir dir;
    const QString file = dir.filePath("default.guicfg");
    const QByteArray content = make();
    if (!write_settings_file(state, file, content)) {
        return;
    }
    bool loaded = false;
    for (auto _ : state) {
        loaded = read_tree(file);
    }
    if (loaded != loads) {
        state.SetLabel(loaded ? "LOADED, though it is to be refused" : "REFUSED, though it loads");
    }
    state.counters["file_MiB"] = static_cast<double>(content.size()) / (1024 * 1024);
    state.counters["peak_MiB"] = peak_mib([&] { read_tree(file); });
}

// The largest written file loaded as the stand-alone browser loads it at start: the tree read,
// then every stored tab built on it, in place of the window's one empty tab.
void BM_LoadLargestWrittenIntoTheBrowser(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("default.guicfg");
    if (!write_settings_file(state, file, largest_written())) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<qlv_lab_gui_main_window>(browser_chip());
        state.ResumeTiming();
        window->load_file(file);
        state.PauseTiming();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak_mib([&] {
        qlv_lab_gui_main_window window(browser_chip());
        window.load_file(file);
    });
}

struct settings_file {
    const char* name;
    QByteArray (*make)();
    bool loads;
};

const settings_file files[] = {
    {"largest_written", largest_written, true},
    {"tiny_elements_at_the_limits", tiny_elements_at_the_limits, true},
    {"long_values_at_the_limits", long_values_at_the_limits, true},
    {"blanks_at_the_limit", blanks_at_the_limit, true},
    {"tiny_elements_filling_the_file", tiny_elements_filling_the_file, false},
    {"attributes_filling_the_file", attributes_filling_the_file, false},
    {"entities_filling_the_file", entities_filling_the_file, false},
    {"utf7_attributes_filling_the_file", utf7_attributes_filling_the_file, false},
    {"utf7_entity_expansion", utf7_entity_expansion, false},
};

}  // namespace

// The largest written file is made by the browser's own widgets, offscreen.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    for (const settings_file& file : files) {
        benchmark::RegisterBenchmark((std::string("BM_ReadSettingsFile/") + file.name).c_str(),
                                     BM_ReadSettingsFile, file.make, file.loads)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_LoadLargestWrittenIntoTheBrowser",
                                 BM_LoadLargestWrittenIntoTheBrowser)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
