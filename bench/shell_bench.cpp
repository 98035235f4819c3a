// The running application against the simulated board (in process): the CPU time it takes per
// second while the Dashboard's fields are refreshed five times a second, while the Engineering
// tab reads every category continuously (with the board present and with it unplugged), and the
// time from the start of the loop (board scan included) to the first batch of data drawn.
//
// The stand-in Dashboard lists the fields of the real one; the register browser is the real
// Engineering tab. The simulated board runs in the same process, so its own work is counted too.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <ctime>

#include "browser/display_item_group.h"
#include "browser/tab_group.h"
#include "browser/tab_view.h"
#include "maps/variants.h"
#include "shell/gui_application.h"
#include "shell/register_browser_tab.h"
#include "shell/tarvic_demo.h"
#include "shell/ui_mainwindow.h"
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

    // Runs one pass; `during` is called once the pass is built.
    void run(const std::function<void(GUI_Application&)>& during) {
        testing::reset_process_state();
        startup_config config;
        config.paths = AppPaths::for_machine(home.path(), {}, {});
        config.ports = &ports;
        config.select_module = [](const std::string& code) {
            return variants::module_for_edition(code);
        };
        config.pages.dashboard = [this](Ui_MainWindow&, const Tarvic&) {
            dashboard = new testing::test_dashboard(dashboard_fields);
            return dashboard;
        };
        config.pages.engineering = register_browser_tab;
        config.pass_pause = std::chrono::milliseconds(0);
        config.on_pass_started = [&](GUI_Application& app) {
            during(app);
            app.window()->close();
        };
        Tarvic_demo(config).run();
        testing::reset_process_state();
    }
    bool first_batch_drawn() const { return dashboard && !dashboard->shown.empty(); }
};

void BM_RefreshCpuAt5Hz(benchmark::State& state) {
    double percent = 0;
    for (auto _ : state) {
        session s;
        s.run([&](GUI_Application&) {
            if (!QTest::qWaitFor([&] { return s.first_batch_drawn(); }, 10000)) {
                state.SkipWithError("no batch drawn");
            }
            const double cpu0 = cpu_seconds();
            QElapsedTimer wall;
            wall.start();
            QEventLoop idle;  // the application's own events only: no polling here
            QTimer::singleShot(10000, &idle, &QEventLoop::quit);
            idle.exec();
            percent = 100.0 * (cpu_seconds() - cpu0) / (wall.nsecsElapsed() * 1e-9);
        });
    }
    state.counters["cpu_percent_of_one_core"] = percent;
}
BENCHMARK(BM_RefreshCpuAt5Hz)->Iterations(1)->Unit(benchmark::kSecond);

// The CPU share of one core over `span` of the application's own event loop.
double cpu_percent_over(std::chrono::milliseconds span) {
    const double cpu0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;  // the application's own events only: no polling here
    QTimer::singleShot(span, &idle, &QEventLoop::quit);
    idle.exec();
    return 100.0 * (cpu_seconds() - cpu0) / (wall.nsecsElapsed() * 1e-9);
}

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
            constexpr std::chrono::milliseconds span{5000};
            percent = cpu_percent_over(span);
            answers = count * 1000.0 / static_cast<double>(span.count());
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
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    tarvic::console::set_copy_to_stderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
