#include "shell/tarvic_demo.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>
#include <string>

#include "board_pace.h"
#include "browser/display_item.h"
#include "browser/display_item_group.h"
#include "browser/elided_label.h"
#include "browser/tab_group.h"
#include "browser/tab_view.h"
#include "browser/write_dialog.h"
#include "maps/variants.h"
#include "shell/gui_application.h"
#include "shell/register_browser_tab.h"
#include "shell/ui_logger.h"
#include "shell/ui_mainwindow.h"
#include "shell_fixture.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"
#include "sim/smbus_module.h"

namespace tarvic {
namespace {

using testing::board_pace_name;
using testing::board_paces;
using testing::console_capture;

constexpr int deadline_ms = 10000;
const std::string red_text =
    "No EVB7315 found. If a board is connected, try reconnecting or reprogramming through the "
    "Settings menu.";
const std::string green_kp0 = "Connected to EVB7315-A (Tarvic-KP0) on sim://EVB7315.";
const std::string orange_text =
    "Found EVB7315 on sim://EVB7315 but the board is not responding. Ensure that the Tarvic is "
    "powered.";

const std::string busy_text =
    "EVB7315 port sim://EVB7315 is in use by another program. Close that program: this window "
    "connects once the port is free.";

std::string status_text(const Ui_MainWindow& window) {
    return window.statusBar_label ? window.statusBar_label->full_text().toStdString() : "";
}

bool wait_for_status(const Ui_MainWindow& window, const std::string& text) {
    return QTest::qWaitFor([&] { return status_text(window) == text; }, deadline_ms);
}

// The simulated board on in-process ports, every file below a temporary folder, and a loop whose
// passes a test scripts through on_pass_started.
class StartupLoop : public ::testing::Test {
  protected:
    StartupLoop() { testing::reset_process_state(); }
    ~StartupLoop() override { testing::reset_process_state(); }

    // Runs the loop; `script` is called with the pass number (from 1) and the application.
    int run(std::function<void(int, GUI_Application&)> script, page_factories pages = {}) {
        startup_config config;
        config.paths = AppPaths::for_machine(home.path(), {}, {});
        config.ports = &ports;
        config.select_module = [](const std::string& code) {
            // Every edition the board reports is served by the base map here.
            return code.empty() ? nullptr : variants::find_module("Tarvic_BASE");
        };
        config.pages = pages.dashboard || pages.engineering ? std::move(pages)
                                                            : testing::test_pages(&dashboard);
        config.pass_pause = std::chrono::milliseconds(10);
        config.on_pass_started = [&](GUI_Application& app) { script(++passes, app); };
        Tarvic_demo running(config);
        loop = &running;
        const int status = running.run();
        loop = nullptr;
        return status;
    }

    // The board's exchanges with the chip since its transactions were last cleared.
    int chip_exchanges() const {
        int exchanges = 0;
        for (const auto& exchange : board.transactions()) {
            exchanges += !sim::request_codes(exchange.request).empty();
        }
        return exchanges;
    }

    // The requests that the board took twice in a row since its transactions were last cleared:
    // the link makes one exchange at a time, so a request sent again follows itself.
    int resent_requests() const {
        int resent = 0;
        const std::vector<std::uint8_t>* last = nullptr;
        const auto exchanges = board.transactions();
        for (const auto& exchange : exchanges) {
            if (exchange.kind != sim::transaction::type::smbus) {
                continue;
            }
            resent += last && *last == exchange.request;
            last = &exchange.request;
        }
        return resent;
    }

    QTemporaryDir home;
    sim::simulated_board board;  // a KP0 board
    sim::in_process_port_system ports{board};
    int passes = 0;
    testing::test_dashboard* dashboard = nullptr;
    Tarvic_demo* loop = nullptr;  // while run() runs
    console_capture console;
};

// The loop's tests of a board that goes and comes back, with the board answering at its own pace
// and at a real board's (30 ms a reply), at which the board finder's scan outlasts a read's slot.
// After each reconnect every request is asked once, and no stray reply is met.
class StartupLoopAtBoardPace : public StartupLoop, public ::testing::WithParamInterface<int> {
  protected:
    StartupLoopAtBoardPace() { board.set_reply_latency(std::chrono::milliseconds(GetParam())); }

    // Plugs the board in again (with another edition when one is given), from here on counting
    // the requests it takes.
    void replug(std::optional<std::string> edition = std::nullopt) {
        board.clear_transactions();
        board.replug(std::move(edition));
    }

    void expect_each_request_asked_once() {
        EXPECT_EQ(resent_requests(), 0);
        EXPECT_FALSE(console.contains("ask() got a valid Tramlet packet but not the expected one"))
            << console.all();
    }
};

INSTANTIATE_TEST_SUITE_P(BoardPace, StartupLoopAtBoardPace, board_paces, board_pace_name);

TEST_P(StartupLoopAtBoardPace, WithoutABoardTheWindowIsRedUntilTheScanFindsOne) {
    board.unplug();
    const int status = run([&](int pass, GUI_Application& app) {
        Ui_MainWindow& window = *app.window();
        if (pass == 1) {
            EXPECT_EQ(window.tabWidget_A->count(), 0);
            EXPECT_EQ(status_text(window), red_text);
            EXPECT_NE(window.statusBar()->styleSheet().indexOf("background-color: red"), -1);
            replug();  // the refresh thread's scan finds it and ends the pass with 1
            return;
        }
        EXPECT_TRUE(wait_for_status(window, green_kp0));
        EXPECT_NE(window.statusBar()->styleSheet().indexOf("#008000"), -1);
        EXPECT_EQ(window.tabWidget_A->tabText(0), "Dashboard");
        window.close();
    });
    expect_each_request_asked_once();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(passes, 2);
    EXPECT_TRUE(console.contains("Disconnecting on exit response - 1\n"));
    EXPECT_TRUE(console.contains("Disconnecting on exit response - 0\n"));
}

// Another program holds the board's port (here another open of it, refused as the machine refuses
// a second open): the window says so, naming the port, from the moment it opens; a board gone
// meanwhile is no board; the pass ends once the board is there with its port free.
TEST_P(StartupLoopAtBoardPace, APortHeldByAnotherProgramIsToldAsBusyUntilTheBoardConnects) {
    auto holder = ports.open(sim::default_board_device);
    const int status = run([&](int pass, GUI_Application& app) {
        Ui_MainWindow& window = *app.window();
        if (pass == 1) {
            EXPECT_EQ(status_text(window), busy_text);
            EXPECT_NE(window.statusBar()->styleSheet().indexOf("background-color: orange"), -1);
            board.unplug();
            holder->close();
            EXPECT_TRUE(wait_for_status(window, red_text));
            replug();
            return;
        }
        EXPECT_TRUE(wait_for_status(window, green_kp0));
        window.close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(passes, 2);
    expect_each_request_asked_once();
}

TEST_P(StartupLoopAtBoardPace, ANewEditionEndsThePassAndTheNextPassUsesIt) {
    const int status = run([&](int pass, GUI_Application& app) {
        Ui_MainWindow& window = *app.window();
        if (pass == 1) {
            ASSERT_TRUE(wait_for_status(window, green_kp0));
            board.unplug();
            replug("WQ1");
            return;
        }
        EXPECT_EQ(custom_widgets().gl_exit_code, 1);
        EXPECT_TRUE(
            wait_for_status(window, "Connected to EVB7315-F (Tarvic-WQ1) on sim://EVB7315."));
        window.close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(passes, 2);
    EXPECT_TRUE(console.contains("New Board variant found: WQ1\n"));
    expect_each_request_asked_once();
}

TEST_P(StartupLoopAtBoardPace, TheStatusBarFollowsABoardThatStopsAnsweringAndComesBack) {
    run([&](int, GUI_Application& app) {
        Ui_MainWindow& window = *app.window();
        EXPECT_TRUE(wait_for_status(window, green_kp0));
        board.inject(sim::fault_kind::nack);  // the chip stops answering the board
        EXPECT_TRUE(wait_for_status(window, orange_text));
        EXPECT_NE(window.statusBar()->styleSheet().indexOf("orange"), -1);
        board.clear_faults();
        EXPECT_TRUE(wait_for_status(window, green_kp0));
        board.inject(sim::fault_kind::no_reply);            // the board itself falls silent
        EXPECT_TRUE(wait_for_status(window, orange_text));  // a board not responding
        EXPECT_TRUE(dashboard->shown["vin"].is_number());   // the page keeps its last values
        board.clear_faults();
        EXPECT_TRUE(wait_for_status(window, green_kp0));  // green again with the next values
        board.unplug();
        EXPECT_TRUE(wait_for_status(window, red_text));
        replug();
        EXPECT_TRUE(wait_for_status(window, green_kp0));
        window.close();
    });
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(resent_requests(), 0);  // since the replug; the faults before it were resent
}

// With a chip, the refresh thread starts with the first tab's change: a Dashboard starts it, the
// Engineering tab (which reads for itself) leaves it stopped.
TEST_F(StartupLoop, WithTheEngineeringTabFirstTheRefreshStaysStopped) {
    page_factories pages;
    pages.engineering = [](const Tarvic&) {
        engineering_tab tab;
        tab.widget = new QWidget;
        tab.connect_active_view = [] {};
        tab.disconnect_active_view = [] {};
        tab.connect_worker = [](background_worker&) {};
        return tab;
    };
    run(
        [&](int, GUI_Application& app) {
            Ui_MainWindow& window = *app.window();
            EXPECT_EQ(window.tabWidget_A->tabText(0), "Engineering");
            EXPECT_FALSE(app.dfm()->isRunning());  // the thread was never started
            window.close();
        },
        pages);
    EXPECT_EQ(passes, 1);
    run([&](int, GUI_Application& app) {
        EXPECT_EQ(app.window()->tabWidget_A->tabText(0), "Dashboard");
        EXPECT_TRUE(app.dfm()->isRunning());
        app.window()->close();
    });
    EXPECT_EQ(passes, 2);
}

TEST_F(StartupLoop, AnApplicationThatFailsToBuildIsReportedAndTheNextPassRuns) {
    int builds = 0;
    page_factories pages;
    pages.dashboard = [&](Ui_MainWindow&, const Tarvic&, background_worker*) -> dashboard_page* {
        if (++builds == 1) {
            throw std::runtime_error("the page could not be built");
        }
        return new testing::test_dashboard(testing::dashboard_fields);
    };
    run(
        [&](int, GUI_Application& app) {
            EXPECT_EQ(app.window()->tabWidget_A->tabText(0), "Dashboard");
            app.window()->close();
        },
        pages);
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(
        console.contains("Please reconnect the board - Exit Code: 0 ; Application "
                         "Response: 1\n"));
    EXPECT_TRUE(console.contains("Disconnecting on exit response - 1\n"));
    EXPECT_TRUE(console.contains("Disconnecting on exit response - 0\n"));
}

TEST_F(StartupLoop, TheEndOfThePassIsAnnouncedBeforeItsReleaseRuns) {
    run([&](int, GUI_Application& app) {
        app.worker()->stop();  // the write below is left for the end of the pass to perform
        app.worker()->write_channel_list({{"vin_lo_alert_limit", 5}});
        app.window()->close();
    });
    const std::string all = console.all();
    const auto announced = all.find("Disconnecting on exit response - 0\n");
    const auto written = all.find("Write vin_lo_alert_limit to 5\n");
    ASSERT_NE(announced, std::string::npos);
    ASSERT_NE(written, std::string::npos);
    EXPECT_LT(announced, written);
}

// Writes still go to the board at the end of the pass; an alert-line read whose answer nobody
// would see any more does not, so closing never waits on it for a board that does not answer.
TEST_F(StartupLoop, AnAlertLineReadLeftWaitingWhenTheWindowClosesIsNotMade) {
    run([&](int, GUI_Application& app) {
        app.worker()->stop();  // what is posted from here on waits for the end of the pass
        board.clear_transactions();
        app.window()->draw_channel_data({{"vin", value(1000)}});  // asks for the alert line
        app.worker()->write_channel_list({{"vin_lo_alert_limit", 5}});
        app.window()->close();
    });
    int alert_line_reads = 0;
    for (const auto& exchange : board.transactions()) {
        alert_line_reads +=
            !exchange.request.empty() && exchange.request[0] == sim::smbus::smbalert;
    }
    EXPECT_EQ(alert_line_reads, 0);
    EXPECT_TRUE(console.contains("Write vin_lo_alert_limit to 5\n"));
}

// --- A stop asked for from outside the windows (SIGINT, SIGTERM) ---

// The shown window of the kind, titled `title` when one is given.
template <typename Window>
Window* shown_window(const QString& title = {}) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<Window*>(widget);
        if (window && window->isVisible() && (title.isEmpty() || window->windowTitle() == title)) {
            return window;
        }
    }
    return nullptr;
}

// Chooses the menu item from the event loop, as the user's click does: what it opens runs an
// event loop of its own.
void choose(Ui_MainWindow& window, const QString& text) {
    for (QAction* item : window.menuBar()->findChildren<QAction*>()) {
        if (item->text() == text) {
            QMetaObject::invokeMethod(
                item, [item] { item->trigger(); }, Qt::QueuedConnection);
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
}

// Runs `action` from the event loop as soon as `holds` is true, also inside the event loop of a
// dialog, for as long as `owner` lives.
void once(QObject* owner, std::function<bool()> holds, std::function<void()> action) {
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, holds, action] {
        if (holds()) {
            poll->stop();
            action();
        }
    });
    poll->start(5);
}

// A person who comes back long after a stop that waits for them: from then on, while `owner`
// lives, whatever waits for an answer is cancelled, one dialog or menu at a time.
void cancel_late(QObject* owner, bool& waited) {
    QTimer::singleShot(deadline_ms, owner, [owner, &waited] {
        waited = true;
        auto* person = new QTimer(owner);
        QObject::connect(person, &QTimer::timeout, person, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialog->close();
            } else if (QWidget* menu = QApplication::activePopupWidget()) {
                menu->close();
            }
        });
        person->start(50);
    });
}

// A field of the Engineering tab's view of the JEITA settings.
display_item& engineering_field(Ui_MainWindow& window, const std::string& name) {
    auto& tabs = dynamic_cast<tab_group&>(*window.engineeringGuiTabs->widget);
    tabs.active_tab()->selector()->box("jeita_settings")->setChecked(true);
    return *tabs.active_tab()->group()->find_item(name);
}

// What a person leaves open when a stop comes: something that waits for an answer.
struct left_open {
    const char* what;
    std::function<void(Ui_MainWindow&, const QString& home)> open;
    std::function<bool()> shown;
};

// Whatever the user left open, the first stop signal closes it as if cancelled: the pass ends in
// its own order at once, a logger run going on saves its samples, and nothing the open dialog
// would have written is written.
TEST_F(StartupLoop, AStopClosesWhatIsLeftOpenAsCancelledAndKeepsTheLoggerRun) {
    const std::vector<left_open> cases = {
        {"File > Dump Cached Data...'s save dialog",
         [](Ui_MainWindow& window, const QString&) { choose(window, "Dump Cached Data..."); },
         [] { return shown_window<QFileDialog>("Save Dump file") != nullptr; }},
        {"the logger's Load dialog",
         [](Ui_MainWindow& window, const QString&) {
             QMetaObject::invokeMethod(window.logger_dialog->load_button, &QPushButton::click,
                                       Qt::QueuedConnection);
         },
         [] { return shown_window<QFileDialog>("Select Settings to Load") != nullptr; }},
        {"the question whether to replace a dump file",
         [](Ui_MainWindow& window, const QString& home) {
             choose(window, "Dump Cached Data...");
             const auto dialog = [] { return shown_window<QFileDialog>("Save Dump file"); };
             once(
                 &window, [=] { return dialog() != nullptr; },
                 [=] {
                     QFileDialog* save = dialog();
                     save->selectFile(QDir(home).filePath("taken.txt"));
                     static_cast<QDialog*>(save)->accept();  // "Save"
                 });
         },
         [] { return shown_window<QMessageBox>("Save Dump file") != nullptr; }},
        {"a context menu of the Engineering tab",
         [](Ui_MainWindow& window, const QString&) {
             display_item& field = engineering_field(window, "jeita_t1");
             QMetaObject::invokeMethod(
                 &field, [&field] { field.contextMenuRequested(QPoint(2, 2)); },
                 Qt::QueuedConnection);
         },
         [] { return shown_window<QMenu>() != nullptr; }},
        {"a write dialog of the Engineering tab",
         [](Ui_MainWindow& window, const QString&) {
             engineering_field(window, "jeita_t1").display_write_dialog();
         },
         [] { return shown_window<write_channel_dialog>() != nullptr; }},
    };
    page_factories pages = testing::test_pages();
    pages.engineering = register_browser_tab;
    for (const left_open& c : cases) {
        SCOPED_TRACE(c.what);
        const QString run_file = home.filePath("run.csv");
        const QString taken = home.filePath("taken.txt");
        QFile::remove(run_file);
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("kept");
        file.close();
        passes = 0;
        bool stop_waited = false;
        console_capture said;
        const int status = run(
            [&](int, GUI_Application& app) {
                Ui_MainWindow& window = *app.window();
                Ui_Logger& logger = *window.logger_dialog;
                logger.findChild<QCheckBox*>("vin")->setChecked(true);
                logger.duration->setValue(600);
                logger.output_path->setText(run_file);
                logger.start_button->click();
                board.clear_transactions();
                // The worker and the refresh thread are stopped: the logger reads alone.
                if (!QTest::qWaitFor([&] { return chip_exchanges() >= 3; }, deadline_ms)) {
                    ADD_FAILURE() << "the logger read nothing";
                    window.close();
                    return;
                }
                c.open(window, home.path());
                once(&app, c.shown, [&] {
                    loop->request_stop();
                    cancel_late(&app, stop_waited);
                });
            },
            pages);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(passes, 1);
        EXPECT_FALSE(stop_waited);
        EXPECT_TRUE(said.contains("Disconnecting on exit response - 0\n"));
        EXPECT_TRUE(said.contains("Saved to " + run_file.toStdString())) << said.all();
        QFile log(run_file);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_GE(log.readAll().count("\r\n"), 1 + 2);  // the header and two samples or more
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "kept");
        file.close();
    }
}

}  // namespace
}  // namespace tarvic
