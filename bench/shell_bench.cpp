// The running application against the simulated board (in process): the CPU time it takes per
// second while the Dashboard's fields are refreshed five times a second, and the time from the
// start of the loop (board scan included) to the first batch of data drawn.
//
// The stand-in Dashboard lists the fields of the real one; the register browser is the real
// Engineering tab. The simulated board runs in the same process, so its own work is counted too.
// With the real Dashboard (Qt Quick scenes, thermometers, timers) the CPU share is measured
// again, and so is the longest time the GUI thread stays away from its event loop, while the
// board answers and while it has stopped answering. Continuous read of every category of the
// Engineering tab is measured with the board present and with it unplugged.
// Resident memory is followed over many passes of the start-up loop, each ended by the board
// coming back as another edition.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QQuickWindow>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <ctime>

#include "browser/display_item_group.h"
#include "browser/pixmap_cache.h"
#include "browser/tab_group.h"
#include "browser/tab_view.h"
#include "dashboard/jeita.h"
#include "dashboard/ui_dashboard.h"
#include "maps/variants.h"
#include "shell/gui_application.h"
#include "shell/register_browser_tab.h"
#include "shell/tarvic_demo.h"
#include "shell/ui_mainwindow.h"
#include "process_memory.h"
#include "shell_fixture.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace {

using namespace tarvic;

const std::vector<std::string> dashboard_fields = {"vin",
                                                   "vout",
                                                   "vbat",
                                                   "iin",
                                                   "ibat",
                                                   "die_temp",
                                                   "thermistor_voltage",
                                                   "vin_lo_alert",
                                                   "vin_hi_alert",
                                                   "vout_lo_alert",
                                                   "vout_hi_alert",
                                                   "vbat_lo_alert",
                                                   "vbat_hi_alert",
                                                   "iin_hi_alert",
                                                   "ibat_lo_alert",
                                                   "thermistor_voltage_lo_alert",
                                                   "thermistor_voltage_hi_alert",
                                                   "die_temp_hi_alert",
                                                   "en_vin_lo_alert",
                                                   "en_vin_hi_alert",
                                                   "en_vout_lo_alert",
                                                   "en_vout_hi_alert",
                                                   "en_vbat_lo_alert",
                                                   "en_vbat_hi_alert",
                                                   "en_iin_hi_alert",
                                                   "en_ibat_lo_alert",
                                                   "en_thermistor_voltage_lo_alert",
                                                   "en_thermistor_voltage_hi_alert",
                                                   "en_die_temp_hi_alert",
                                                   "vin_lo_alert_limit",
                                                   "vin_hi_alert_limit",
                                                   "vout_lo_alert_limit",
                                                   "vout_hi_alert_limit",
                                                   "vbat_lo_alert_limit",
                                                   "vbat_hi_alert_limit",
                                                   "iin_hi_alert_limit",
                                                   "ibat_lo_alert_limit",
                                                   "thermistor_voltage_lo_alert_limit",
                                                   "thermistor_voltage_hi_alert_limit",
                                                   "die_temp_hi_alert_limit",
                                                   "input_undervoltage_setting",
                                                   "iin_limit_target",
                                                   "charger_state",
                                                   "charge_status",
                                                   "cell_count",
                                                   "chem",
                                                   "mppt_en",
                                                   "tcvtimer",
                                                   "max_cv_time",
                                                   "tchargetimer",
                                                   "max_charge_time"};

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct session {
    QTemporaryDir home;
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    testing::test_dashboard* dashboard = nullptr;
    bool real_page = false;
    Ui_Dashboard* page = nullptr;

    // Runs one pass; `during` is called once the pass is built.
    void run(const std::function<void(GUI_Application&)>& during) {
        testing::reset_process_state();
        page_factories pages;
        pages.dashboard = [this](Ui_MainWindow& window, const Tarvic& chip,
                                 background_worker* worker) -> dashboard_page* {
            if (real_page) {
                page = Ui_Dashboard::getInstance(&window, &chip, worker);
                return page;
            }
            dashboard = new testing::test_dashboard(dashboard_fields);
            return dashboard;
        };
        pages.engineering = register_browser_tab;
        Tarvic_demo(testing::loop_on(home.path(), ports, pages, [&](GUI_Application& app) {
            during(app);
            app.window()->close();
        })).run();
        testing::reset_process_state();
    }

    bool first_batch_drawn() const {
        if (real_page) {
            return page && page->label_value("chem") != "Unknown";
        }
        return dashboard && !dashboard->shown.empty();
    }
};

// The longest gap between two turns of the GUI thread's event loop while `span_ms` pass.
double longest_stall_ms(int span_ms) {
    QElapsedTimer wall;
    wall.start();
    QElapsedTimer since_tick;
    since_tick.start();
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since_tick.nsecsElapsed() * 1e-6);
        since_tick.restart();
    });
    tick.start();
    QEventLoop idle;
    QTimer::singleShot(span_ms, &idle, &QEventLoop::quit);
    idle.exec();
    return longest;
}

// Runs one pass of `s` and calls `measure` once its first batch has been drawn.
void after_first_batch(session& s, benchmark::State& state,
                       const std::function<void()>& measure) {
    s.run([&](GUI_Application&) {
        if (!QTest::qWaitFor([&] { return s.first_batch_drawn(); }, 10000)) {
            state.SkipWithError("no batch drawn");
            return;
        }
        measure();
    });
}

// The share of one core that the process takes while only the application's own events run.
double cpu_percent_of_one_core(int span_ms) {
    const double cpu0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;  // no polling here
    QTimer::singleShot(span_ms, &idle, &QEventLoop::quit);
    idle.exec();
    return 100.0 * (cpu_seconds() - cpu0) / (wall.nsecsElapsed() * 1e-9);
}

// CPU per second of the running application at the 5 Hz refresh: with the stand-in Dashboard
// (argument 0) and with the real one (argument 1).
void BM_RefreshCpuAt5Hz(benchmark::State& state) {
    double percent = 0;
    for (auto _ : state) {
        session s;
        s.real_page = state.range(0) != 0;
        after_first_batch(s, state, [&] { percent = cpu_percent_of_one_core(10000); });
    }
    state.counters["cpu_percent_of_one_core"] = percent;
}
BENCHMARK(BM_RefreshCpuAt5Hz)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// The real Dashboard: the longest stall of the GUI thread while the board answers (argument 0)
// and while it has stopped answering (argument 1): the worker waits out its time-outs, the GUI
// thread must not.
void BM_RealDashboardLongestStall(benchmark::State& state) {
    double stall = 0;
    for (auto _ : state) {
        session s;
        s.real_page = true;
        after_first_batch(s, state, [&] {
            if (state.range(0) != 0) {
                s.board.inject(sim::fault_kind::no_reply);
            }
            stall = longest_stall_ms(10000);
            s.board.clear_faults();
        });
    }
    state.counters["longest_gui_stall_ms"] = stall;
}
BENCHMARK(BM_RealDashboardLongestStall)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Continuous read of every category of the Engineering tab. The first argument 1 unplugs the
// board first; the second is the board's reply latency in milliseconds: 0 answers at once, 10
// stands for a real link, whose list read of every category takes about that long on the bus.
void BM_ContinuousReadCpu(benchmark::State& state) {
    const bool unplugged = state.range(0) == 1;
    const auto latency = std::chrono::milliseconds(state.range(1));
    double percent = 0;
    double answers = 0;
    for (auto _ : state) {
        session s;
        s.board.set_reply_latency(latency);
        s.run([&](GUI_Application& app) {
            if (!QTest::qWaitFor([&] { return s.first_batch_drawn(); }, 10000)) {
                state.SkipWithError("no batch drawn");
                return;
            }
            QTabWidget* tabs = app.window()->tabWidget_A;
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) == "Engineering") {
                    tabs->setCurrentIndex(i);
                }
            }
            auto* group = qobject_cast<tab_group*>(app.window()->engineeringGuiTabs->widget);
            tab_view* view = group->active_tab();
            int count = 0;
            QObject::connect(group, &tab_group::channel_data_ready, group,
                             [&count](const channel_data_map&) { ++count; });
            view->selector()->select_all(true);
            if (unplugged) {
                s.board.unplug();
            }
            view->group()->set_continuous_read(true);
            // Settled: the rescans after an unplug are done, and the flashes of the values that
            // turned into errors have faded (3.5 s).
            QTest::qWait(4000);
            count = 0;
            constexpr int span_ms = 5000;
            percent = cpu_percent_of_one_core(span_ms);
            answers = count * 1000.0 / span_ms;
            view->group()->set_continuous_read(false);
        });
    }
    state.counters["cpu_percent_of_one_core"] = percent;
    state.counters["answers_per_second"] = answers;
}
BENCHMARK(BM_ContinuousReadCpu)
    ->Args({0, 0})
    ->Args({0, 10})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Resident memory over passes of the start-up loop with the real pages (Dashboard, JEITA,
// Engineering), each pass ended the way a user ends it by plugging in a board of another
// edition: once the pass has drawn its first batch, the board is unplugged and comes back as the
// other edition, and the main window ends the pass. The argument is the number of passes; the
// memory after the tenth pass is compared with the memory after the last.
void BM_ResidentMemoryOverPasses(benchmark::State& state) {
    const int passes = static_cast<int>(state.range(0));
    std::vector<double> after_pass;
    for (auto _ : state) {
        testing::reset_process_state();
        QTemporaryDir home;
        sim::simulated_board board;
        sim::in_process_port_system ports{board};
        Ui_Dashboard* page = nullptr;
        page_factories pages;
        pages.dashboard = [&page](Ui_MainWindow& window, const Tarvic& chip,
                                  background_worker* worker) -> dashboard_page* {
            page = Ui_Dashboard::getInstance(&window, &chip, worker);
            return page;
        };
        pages.jeita = jeita_tab;
        pages.engineering = register_browser_tab;
        const std::string editions[] = {"KP0", "YR0"};
        Tarvic_demo(testing::loop_on(home.path(), ports, pages, [&](GUI_Application& app) {
            if (!QTest::qWaitFor([&] { return page && page->label_value("chem") != "Unknown"; },
                                 10000)) {
                state.SkipWithError("no batch drawn");
                app.window()->close();
                return;
            }
            after_pass.push_back(bench::resident_mib());
            if (static_cast<int>(after_pass.size()) >= passes) {
                app.window()->close();
                return;
            }
            page = nullptr;
            board.unplug();
            board.replug(editions[after_pass.size() % 2]);
        })).run();
        testing::reset_process_state();
    }
    if (after_pass.size() >= 10) {
        const double tenth = after_pass[9];
        const double last = after_pass.back();
        state.counters["rss_mib_after_pass_10"] = tenth;
        state.counters["rss_mib_after_last_pass"] = last;
        state.counters["growth_percent"] = 100.0 * (last - tenth) / tenth;
        state.counters["kib_per_pass"] =
            1024.0 * (last - tenth) / static_cast<double>(after_pass.size() - 10);
    }
}
BENCHMARK(BM_ResidentMemoryOverPasses)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

void BM_StartToFirstBatch(benchmark::State& state) {
    for (auto _ : state) {
        session s;
        QElapsedTimer since_start;
        since_start.start();
        double seconds = 0;
        s.run([&](GUI_Application&) {
            if (!QTest::qWaitFor([&] { return s.first_batch_drawn(); }, 10000)) {
                state.SkipWithError("no batch drawn");
            }
            seconds = since_start.nsecsElapsed() * 1e-9;
        });
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartToFirstBatch)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    tarvic::turn_off_pixmap_cache();  // as the application does
    QApplication::setQuitOnLastWindowClosed(false);
    tarvic::console::set_copy_to_stderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
