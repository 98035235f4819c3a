#include "shell/ui_mainwindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <optional>

#include "browser/elided_label.h"
#include "engine/engine_errors.h"
#include "engine/tarvic.h"
#include "link/link_errors.h"
#include "maps/variants.h"
#include "shell/board_settings.h"
#include "shell/gui_application.h"
#include "shell/window_fit.h"
#include "shell_fixture.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace tarvic {
namespace {

using testing::console_capture;
using testing::kind_error;

// A window of one pass over a chip whose bus answers zeros; the board record names a port of the
// simulated board and the edition `edition`.
class MainWindow : public ::testing::Test {
  protected:
    MainWindow() {
        testing::reset_process_state();
        port = ports.open(sim::default_board_device);
        custom_widgets().gl_board_info->set_port(port);
        custom_widgets().gl_board_info->set_identity("KP0", "1.4.2");
        chip = std::make_unique<Tarvic>(
            variants::find_module("Tarvic_BASE"), [](int, int) { return value(0); },
            [this](int, int, std::uint16_t) {
                if (refusing_writes) {
                    throw i2c_error("i2c NACK or error");
                }
                if (unanswered_writes) {
                    throw timeout("No timely response packet from demoboard");
                }
            },
            false,
            [this](int, const std::set<int>& codes) {
                if (timing_out) {
                    throw receive_timeout("No timely response packet from demoboard");
                }
                if (rescanning) {
                    // As the link does when its port fails: the scan meets the port held.
                    get_board_connection(ports, *custom_widgets().gl_board_info);
                }
                std::map<int, value> words;
                for (int code : codes) {
                    words[code] = 0;
                }
                return words;
            });
        chip->set_SMBALERT([this] {
            smbalert_thread = QThread::currentThread();
            ++smbalert_reads;
            smbalert_gate.acquire();
            return value(1);
        });
    }
    ~MainWindow() override {
        smbalert_gate.release(1000);
        app.reset();
        testing::reset_process_state();
    }

    Ui_MainWindow& start(bool with_chip = true, std::optional<page_factories> pages = {}) {
        session_config config{AppPaths::for_machine(home.path(), {}, {}),
                              pages.value_or(testing::test_pages(&dashboard)),
                              {[] { return board_recorded(); }, [] {}}};
        app = std::make_unique<GUI_Application>(with_chip ? chip.get() : nullptr, config);
        return *app->window();
    }

    QTemporaryDir home;
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    std::shared_ptr<serial_port> port;
    std::unique_ptr<Tarvic> chip;
    QSemaphore smbalert_gate{1000};
    std::atomic<int> smbalert_reads{0};
    std::atomic<QThread*> smbalert_thread{nullptr};
    std::atomic<bool> timing_out{false};
    // Reads scan the ports for the board, whose port `port` holds.
    std::atomic<bool> rescanning{false};
    std::atomic<bool> refusing_writes{false};
    std::atomic<bool> unanswered_writes{false};
    testing::test_dashboard* dashboard = nullptr;
    std::unique_ptr<GUI_Application> app;
    console_capture console;
};

TEST_F(MainWindow, TheStatusBarShowsEachKindInItsColourAndText) {
    struct case_t {
        status_kind kind;
        std::string colour;
        std::string text;
    };
    const std::string green = "Connected to EVB7315-A (Tarvic-KP0) on sim://EVB7315.";
    const std::string orange =
        "Found EVB7315 on sim://EVB7315 but the board is not responding. Ensure that the Tarvic "
        "is powered.";
    const std::string red =
        "No EVB7315 found. If a board is connected, try reconnecting or reprogramming through "
        "the Settings menu.";
    const std::vector<case_t> cases = {
        {"int", "#008000", green},
        {"receive_timeout", "orange", orange},
        {"i2c_error", "orange", orange},
        {"PEC_error", "orange", orange},
        {"SMBus_Exception", "orange", orange},
        {"port_error", "red", red},
        {"no_such_port", "red", red},  // a listed port gone before it opened: the board is away
        {"write_timeout_error", "red", red},
        {"no_serial_object", "red", red},
    };
    Ui_MainWindow& window = start(false);  // no chip: nothing but the test changes the status
    EXPECT_EQ(window.tabWidget_A->count(), 0);
    EXPECT_EQ(window.statusBar_label->full_text().toStdString(), red);
    for (const auto& c : cases) {
        window.set_msg_StatusBar(c.kind);
        EXPECT_EQ(window.statusBar_label->full_text().toStdString(), c.text) << c.kind;
        EXPECT_EQ(window.statusBar_label->toolTip().toStdString(), c.text) << c.kind;
        EXPECT_NE(window.statusBar()->styleSheet().indexOf(QString::fromStdString(c.colour)), -1)
            << c.kind;
        EXPECT_EQ(custom_widgets().gl_last_board_status, c.kind);
    }
}

TEST_F(MainWindow, ABoardThatStopsAnsweringTurnsTheStatusOrangeAndTheNextValuesGreenAgain) {
    Ui_MainWindow& window = start();
    const auto status = [&] {
        return window.statusBar_label ? window.statusBar_label->full_text() : QString();
    };
    const QString green = "Connected to EVB7315-A (Tarvic-KP0) on sim://EVB7315.";
    static_cast<void>(QTest::qWaitFor([&] { return status() == green; }, 5000));
    ASSERT_EQ(status(), green);
    timing_out = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return status().contains("not responding"); }, 5000));
    EXPECT_NE(window.statusBar()->styleSheet().indexOf("orange"), -1);
    timing_out = false;
    static_cast<void>(QTest::qWaitFor([&] { return status() == green; }, 5000));
    ASSERT_EQ(status(), green);
    EXPECT_NE(window.statusBar()->styleSheet().indexOf("#008000"), -1);
}

// The link's scan meets the board's port held by another program: the status line names it as
// in use, in orange, until values come again.
TEST_F(MainWindow, APortHeldElsewhereDuringThePassIsToldAsBusyUntilValuesCome) {
    Ui_MainWindow& window = start();
    const auto status = [&] {
        return window.statusBar_label ? window.statusBar_label->full_text() : QString();
    };
    const QString green = "Connected to EVB7315-A (Tarvic-KP0) on sim://EVB7315.";
    const QString busy =
        "EVB7315 port sim://EVB7315 is in use by another program. Close that program: this "
        "window connects once the port is free.";
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == green; }, 5000));
    rescanning = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == busy; }, 5000)) << status().toStdString();
    EXPECT_NE(window.statusBar()->styleSheet().indexOf("orange"), -1);
    rescanning = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == green; }, 5000)) << status().toStdString();
}

// The refusal has a box of its own before the board's status, which stays in view: the box's
// background is its own on every colour of the bar. It says in words what happened; the console
// has the failure's kind and the link's text.
TEST_F(MainWindow, AWriteTheBoardRefusesStandsApartOnTheStatusLineWhateverTheStatus) {
    Ui_MainWindow& window = start();
    window.fit_to_screen(QRect(0, 0, 1920, 1080));  // room for the whole message
    window.show();
    refusing_writes = true;
    emit window.request_write_channel_list({{"en_vin_lo_alert", 1}});
    const QString refused = "Write of en_vin_lo_alert failed: the chip refused the write (NACK)";
    auto* box = window.findChild<elided_label*>("statusBar_write_warning");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }, 5000));
    EXPECT_EQ(box->full_text(), refused);
    EXPECT_TRUE(
        console.contains("Write of en_vin_lo_alert failed: i2c_error('i2c NACK or error')\n"))
        << console.all();
    EXPECT_FALSE(console.contains("Unexpected exception")) << console.all();
    for (const char* kind : {"int", "i2c_error", "no_serial_object"}) {  // green, orange, red
        window.set_msg_StatusBar(kind);
        EXPECT_TRUE(box->isVisible()) << kind;
        EXPECT_TRUE(window.statusBar_label->isVisible()) << kind;
        const QImage bar = window.statusBar()->grab().toImage();
        const QPoint padding = box->geometry().topLeft() + QPoint(2, box->height() / 2);
        EXPECT_EQ(bar.pixelColor(padding), QColor("#FFFFC0")) << kind;
    }

    window.write_channel_list("vin", "two volts");  // a typed value no conversion takes
    EXPECT_EQ(box->full_text(), "vin: \"two volts\" is not a number.");
}

// A write the board did not answer may have reached the chip: the status line says so, cut to its
// box with an ellipsis and whole in its tooltip, and the console has it whole.
TEST_F(MainWindow, AnUnansweredWriteSaysTheChipMayHoldTheValueInAnElidedBox) {
    Ui_MainWindow& window = start();
    window.show();
    unanswered_writes = true;
    emit window.request_write_channel_list({{"en_vin_lo_alert", 1}});
    const QString unconfirmed =
        "Write of en_vin_lo_alert unconfirmed: the board did not answer in time, so the chip may "
        "hold the new value; the next read shows which.";
    auto* box = window.findChild<elided_label*>("statusBar_write_warning");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }, 5000));
    EXPECT_TRUE(console.contains(unconfirmed.toStdString() + "\n")) << console.all();
    EXPECT_EQ(box->toolTip(), unconfirmed);
    for (const int wide : {900, 1400, 1940}) {  // re-elided whenever the window's width changes
        window.resize(wide, window.height());
        const int room = wide * 3 / 4;
        static_cast<void>(QTest::qWaitFor(
            [&] { return box->width() == std::min(box->whole_text_width(), room); }, 5000));
        ASSERT_EQ(box->width(), std::min(box->whole_text_width(), room));
        const QString shown = box->text();
        const bool whole = box->whole_text_width() <= room;
        EXPECT_EQ(shown == unconfirmed, whole) << wide;
        if (!whole) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(unconfirmed.startsWith(shown.chopped(1))) << shown.toStdString();
            // The ellipsis is drawn whole, before the box's padding (4 px inside its border).
            const QImage drawn = box->grab().toImage();
            for (int x = drawn.width() - 5; x < drawn.width() - 1; ++x) {
                for (int y = 1; y < drawn.height() - 1; ++y) {
                    ASSERT_EQ(drawn.pixelColor(x, y), QColor("#FFFFC0")) << x << ", " << y;
                }
            }
        }
        EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), box->contentsRect().width());
        // The board's status follows the box, in view.
        EXPECT_TRUE(window.statusBar_label->isVisible());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return box->geometry().right() < window.statusBar_label->geometry().left(); },
            5000));
    }
}

// While a write warning takes its part of the bar, the board's status keeps the rest: a text too
// long for it ends with an ellipsis after a whole character, and the tooltip holds it whole.
TEST_F(MainWindow, TheStatusLineIsCutWithAnEllipsisBesideAWriteWarningAndWholeInItsTooltip) {
    Ui_MainWindow& window = start();
    window.fit_to_screen(QRect(0, 0, 1920, 1080));
    window.show();
    window.set_msg_StatusBar("i2c_error");  // the longest status text
    window.show_write_warning(
        "Write of en_vin_lo_alert unconfirmed: the board did not answer in time, so the chip may "
        "hold the new value; the next read shows which.");
    elided_label& status = *window.statusBar_label;
    const QString whole = status.full_text();
    EXPECT_EQ(status.toolTip(), whole);
    bool cut_once = false;
    for (const int wide : {1080, 1400, 1940}) {
        window.resize(wide, window.height());
        static_cast<void>(QTest::qWaitFor([&] { return window.width() == wide; }, 5000));
        ASSERT_EQ(window.width(), wide);
        // The status text lies inside the bar, its size grip aside.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return status.geometry().right() < window.statusBar()->width() - 10; }, 5000));
        const QString shown = status.text();
        EXPECT_LE(status.fontMetrics().horizontalAdvance(shown), status.contentsRect().width());
        if (shown != whole) {
            cut_once = true;
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
        }
    }
    EXPECT_TRUE(cut_once);  // at the window's own width the text does not fit beside the box
}

// Each warning takes the width of its own text: a short one after a long one leaves the rest of
// the bar to the board's status.
TEST_F(MainWindow, AShortWarningAfterALongOneTakesTheWidthOfItsOwnText) {
    Ui_MainWindow& window = start();
    window.show();
    auto* box = window.findChild<elided_label*>("statusBar_write_warning");
    window.show_write_warning("VIN HI ALERT limit: the write went unanswered; the next read "
                              "shows whether the chip took it");
    const int long_width = box->width();
    window.show_write_warning("jeita_t3: the chip refused the write (NACK)");
    EXPECT_LT(box->whole_text_width(), long_width);
    EXPECT_EQ(box->width(), box->whole_text_width());
}

// A warning stays long enough to be read whole, longer for a longer text, unless the pages' next
// write comes first: what it said was about the write before.
TEST_F(MainWindow, AWriteWarningStaysLongEnoughToReadOrUntilTheNextWrite) {
    using std::chrono::milliseconds;
    const std::vector<std::pair<int, milliseconds>> reading = {{0, milliseconds(5000)},
                                                               {15, milliseconds(6000)},
                                                               {60, milliseconds(9000)},
                                                               {150, milliseconds(15000)}};
    for (const auto& [length, shown] : reading) {
        EXPECT_EQ(time_to_read(QString(length, 'x')), shown) << length;
    }
    Ui_MainWindow& window = start();
    window.show();
    auto* box = window.findChild<elided_label*>("statusBar_write_warning");
    const QString message = QString(150, 'x');
    window.show_write_warning(message);
    EXPECT_TRUE(box->isVisible());
    const auto timers = window.findChildren<QTimer*>();
    EXPECT_TRUE(std::any_of(timers.begin(), timers.end(), [](const QTimer* timer) {
        return timer->isActive() && timer->isSingleShot() && timer->interval() == 15000;
    }));
    window.write_channel_list("vin", "2.0");
    EXPECT_FALSE(box->isVisible());
}

// A value beyond what its field holds is written as the field's nearest end; the message says so
// in the unit the entry takes (the field's own where the entry gives none), and it is short enough
// to be read whole in its box at the window's own width.
TEST_F(MainWindow, AClampedValueIsToldWholeInTheEntrysUnit) {
    struct case_t {
        std::string field;
        std::string text;
        entered_value entered;
        QString said;
    };
    const std::vector<case_t> cases = {
        {"vin", "99999", {}, "99999 is too high: the highest, 54.04 V, written"},
        {"vin", " -99999 ", {}, "-99999 is too low: the lowest, -54.04 V, written"},
        {"vbat", "14.4", {"", "V/cell", 1}, "14.4 is too high: the highest, 6.3 V/cell, written"},
        // A pack voltage of two cells, written per cell.
        {"vbat", "14.4", {"28.8", "V", 2}, "28.8 is too high: the highest, 12.61 V, written"},
    };
    Ui_MainWindow& window = start();
    window.fit_to_screen(QRect(0, 0, 1920, 1080));
    window.show();
    static_cast<void>(QTest::qWaitFor([&] { return window.width() == 1080; }, 5000));
    ASSERT_EQ(window.width(), 1080);
    auto* box = window.findChild<elided_label*>("statusBar_write_warning");
    for (const auto& c : cases) {
        window.write_channel_list(c.field, c.text, c.entered);
        EXPECT_EQ(box->full_text(), c.said) << c.field;
        EXPECT_EQ(box->text(), c.said) << c.field;  // whole, no ellipsis
    }
}

// The window keeps its own sizes where the screen has room for them; on a smaller screen it takes
// the room there is and its pages scroll.
TEST(MainWindowFit, TheWindowFitsTheScreenItOpensOn) {
    struct case_t {
        QSize available;
        QSize minimum;
        QSize initial;
        bool pages_scroll;
    };
    const QMargins frame = usual_window_frame;  // 4, 32, 4, 4
    const std::vector<case_t> cases = {
        {{1920, 1080}, {1080, 860}, {1080, 840}, false},
        {{1088, 896}, {1080, 860}, {1080, 840}, false},  // just room
        {{1088, 895}, {1080, 859}, {1080, 840}, true},
        {{1366, 768}, {1080, 732}, {1080, 732}, true},
        {{1280, 720}, {1080, 684}, {1080, 684}, true},
        {{1024, 600}, {1016, 564}, {1016, 564}, true},
        {{0, 0}, {0, 0}, {0, 0}, true},
    };
    for (const auto& c : cases) {
        const window_fit fit = main_window_fit(c.available, frame);
        EXPECT_EQ(fit.minimum, c.minimum) << c.available.width() << " x " << c.available.height();
        EXPECT_EQ(fit.initial, c.initial) << c.available.width() << " x " << c.available.height();
        EXPECT_EQ(fit.pages_scroll, c.pages_scroll) << c.available.width();
    }
}

TEST_F(MainWindow, OnASmallScreenTheWindowFitsItAndOnALargeOneKeepsItsOwnSizes) {
    Ui_MainWindow& window = start();
    auto* central = window.centralWidget();
    window.fit_to_screen(QRect(0, 0, 1366, 768));
    static_cast<void>(QTest::qWaitFor([&] { return window.size() == QSize(1080, 732); }, 5000));
    ASSERT_EQ(window.size(), QSize(1080, 732));
    EXPECT_EQ(window.minimumSize(), QSize(1080, 732));
    EXPECT_EQ(central->minimumSize(), QSize(0, 0));
    EXPECT_EQ(window.tabWidget_A->minimumSize(), QSize(0, 0));
    window.fit_to_screen(QRect(0, 0, 1920, 1080));
    static_cast<void>(QTest::qWaitFor([&] { return window.size() == QSize(1080, 860); }, 5000));
    ASSERT_EQ(window.size(), QSize(1080, 860));
    EXPECT_EQ(window.minimumSize(), QSize(1080, 860));
    EXPECT_EQ(central->minimumSize(), QSize(1080, 820));
    EXPECT_EQ(window.tabWidget_A->minimumSize(), QSize(1040, 760));
    // Each page sits in a scroll area of its own, and is found through it.
    EXPECT_EQ(window.page_at(0), window.Dashboard);
    EXPECT_EQ(window.current_page(), window.Dashboard);
    EXPECT_EQ(window.page_at(1), nullptr);
}

TEST_F(MainWindow, BoardTextsInTheStatusBarAreNeverMarkup) {
    custom_widgets().gl_board_info->set_identity("K<b>P0</b>", "1.4.2");
    Ui_MainWindow& window = start(false);
    window.set_msg_StatusBar("int");
    EXPECT_EQ(window.statusBar_label->textFormat(), Qt::PlainText);
    EXPECT_EQ(window.statusBar_label->full_text(),
              "Connected to EVB7315-? (Tarvic-K<b>P0</b>) on sim://EVB7315.");
}

TEST_F(MainWindow, ANewEditionEndsThePassOnceWithStatusOne) {
    Ui_MainWindow& window = start();
    custom_widgets().gl_board_info->set_identity("WQ1", "1.4.2");
    window.draw_channel_data({{"vin", 1}});
    window.set_msg_StatusBar("int");
    EXPECT_EQ(app->exec(), 1);
    EXPECT_EQ(custom_widgets().gl_exit_code, 1);
    const std::string all = console.all();
    const std::string line = "New Board variant found: WQ1\n";
    ASSERT_NE(all.find(line), std::string::npos);
    EXPECT_EQ(all.find(line), all.rfind(line));
}

TEST_F(MainWindow, AValueThatCannotBeShownLeavesTheRestOfItsBatchShown) {
    Ui_MainWindow& window = start();
    ASSERT_NE(dashboard, nullptr);
    dashboard->throwing_field = "charger_state";
    for (int batch = 0; batch < 2; ++batch) {
        window.draw_channel_data(
            {{"cell_count", 4}, {"charger_state", 4096}, {"chem", 0}, {"vin", 100 + batch}});
        EXPECT_EQ(dashboard->shown["vin"], window.display_item("vin")->format(100 + batch, false));
        EXPECT_EQ(custom_widgets().gl_cell_count, 4);
    }
    const std::string all = console.all();
    const std::string report = "Cannot show charger_state";
    ASSERT_NE(all.find(report), std::string::npos);
    EXPECT_EQ(all.find(report), all.rfind(report));  // reported once, not with every batch
}

// A JEITA page that shows nothing.
class blank_jeita : public jeita_page {
  public:
    std::vector<QWidget*> active_wgt_list() const override { return {}; }
    void draw_00() override {}
    void draw_10() override {}
    void draw_graph_jeita() override {}
};

TEST_F(MainWindow, ABatchLateForAWindowTheUserClosedIsNotDrawn) {
    int jeita_pages = 0;
    page_factories pages = testing::test_pages(&dashboard);
    pages.jeita = [&](Ui_MainWindow&, const Tarvic&) {
        ++jeita_pages;
        return new blank_jeita;
    };
    Ui_MainWindow& window = start(true, pages);
    ASSERT_EQ(jeita_pages, 1);
    QPointer<QLabel> vin_label = dashboard->labels.front();
    window.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(vin_label.isNull());
    window.draw_channel_data({{"vin", 1}, {"cell_count", 4}});
    EXPECT_EQ(jeita_pages, 1);  // no page is built again for a window that is closing
    EXPECT_EQ(window.JEITA, nullptr);
    EXPECT_EQ(app->exec(), 0);
}

// The status bar tells of a chip that NACKs and of a board that does not reply in time alike;
// the widgets keep what they showed, and the rest of the batch still reaches them.
TEST_F(MainWindow, ErrorObjectsAreNotHandedToTheWidgets) {
    Ui_MainWindow& window = start();
    const error_ptr nack = std::make_shared<kind_error>("i2c_error");
    const error_ptr late = std::make_shared<kind_error>("receive_timeout");
    window.draw_channel_data({{"vin", nack}, {"vbat", late}, {"chem", 1}});
    EXPECT_FALSE(dashboard->shown.contains("vin"));
    EXPECT_FALSE(dashboard->shown.contains("vbat"));
    EXPECT_TRUE(dashboard->shown.contains("chem"));
}

TEST_F(MainWindow, EachFieldHasOneFormatterForThePass) {
    Ui_MainWindow& window = start();
    const field_formatter* vin = window.display_item("vin");
    for (int i = 0; i < 50; ++i) {
        window.draw_channel_data({{"vin", i}});
        app->active_changed_CGui(0);  // every tab change offers the fields again
    }
    EXPECT_EQ(window.display_item("vin"), vin);
    EXPECT_EQ(window.display_item("no_such_field"), nullptr);
}

TEST_F(MainWindow, TheAlertLineIsReadOffTheGuiThreadOneReadAtATime) {
    smbalert_gate.acquire(1000);  // the board takes as long as the test wants
    Ui_MainWindow& window = start();
    window.draw_channel_data({{"vin", 1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return smbalert_reads == 1; }, 5000));
    EXPECT_NE(smbalert_thread.load(), QThread::currentThread());
    for (int i = 0; i < 5; ++i) {
        window.draw_channel_data({{"vin", 1}});  // returns at once while the read waits
    }
    EXPECT_EQ(smbalert_reads, 1);
    smbalert_gate.release(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dashboard->alerts.empty(); }, 5000));
    EXPECT_TRUE(dashboard->alerts.front());
}

TEST_F(MainWindow, TypedValuesOfShownFieldsBecomeOnePairWriteLists) {
    Ui_MainWindow& window = start();
    QSignalSpy writes(&window, &Ui_MainWindow::request_write_channel_list);
    window.write_channel_list("vin", "2.0");        // converted through its volts format
    window.write_channel_list("vout", "2.0");       // on no tab shown: dropped
    window.write_channel_list("vin", "two volts");  // refused: nothing sent
    ASSERT_EQ(writes.count(), 1);
    const auto list = writes.at(0).at(0).value<write_list>();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].first, "vin");
    EXPECT_EQ(list[0].second, window.display_item("vin")->unformat("2.0", false));
    EXPECT_TRUE(console.contains("cannot write \"two volts\" to vin"));
}

TEST_F(MainWindow, TypedNumbersOfAFieldWithoutFormatAreRefusedWhenNoFieldHoldsThem) {
    const field_formatter timer(*chip, "tcvtimer");  // a field without formats
    for (const std::string typed :
         {"inf", "-inf", "nan", "1e300", "-9.3e18", "9223372036854775808"}) {
        EXPECT_THROW(timer.unformat(typed, false), value_error) << typed;
    }
    EXPECT_EQ(timer.unformat("12", false), value(12));
    EXPECT_EQ(timer.unformat("1e3", false), value(1000));
    EXPECT_EQ(timer.unformat("2.5", false), value(2.5));
    EXPECT_EQ(timer.unformat("-9e18", false), value(std::int64_t{-9000000000000000000}));
}

TEST_F(MainWindow, TheBoardSettingsFileGivesTheSenseResistorsToTheChip) {
    write_board_settings(AppPaths::for_machine(home.path(), {}, {}).board_settings_file(),
                         {20.0, 5.0});
    start();
    EXPECT_EQ(chip->get_constant("RSNSI"), value(0.02));
    EXPECT_EQ(chip->get_constant("RSNSB"), value(0.005));
    EXPECT_EQ(custom_widgets().iin_sense_resistor_val, 20.0);
    app.reset();
    write_board_settings(AppPaths::for_machine(home.path(), {}, {}).board_settings_file(),
                         {10.0, 10.0});
    start();  // the map module is shared: put the defaults back for the other tests
}

TEST_F(MainWindow, ABadBoardSettingsFileIsReportedAndTheValuesStay) {
    const QString file = AppPaths::for_machine(home.path(), {}, {}).board_settings_file();
    write_board_settings(file, {10.0, 10.0});
    QFile(file).resize(8);  // "RSNSI,10" without its second row
    start(false);
    EXPECT_TRUE(
        console.contains("row 2 is missing; the sense resistors stay at 10.0 and 10.0 "
                         "milliohms."));
    EXPECT_EQ(custom_widgets().iin_sense_resistor_val, 10.0);
}

TEST_F(MainWindow, ASenseResistorTheWindowCannotHoldIsRefusedAndBothStayAsTheyWere) {
    const QString file = AppPaths::for_machine(home.path(), {}, {}).board_settings_file();
    const std::vector<std::pair<double, std::string>> cases = {{1e308, "1e+308"},
                                                               {1e-300, "1e-300"}};
    for (const auto& [refused, written] : cases) {
        write_board_settings(file, {20.0, refused});
        start();
        EXPECT_TRUE(console.contains(file.toStdString() + ": row 2 holds \"" + written + "\""))
            << console.all();
        EXPECT_TRUE(console.contains("; the sense resistors stay at 10.0 and 10.0 milliohms."));
        EXPECT_EQ(chip->get_constant("RSNSI"), value(0.01));
        EXPECT_EQ(chip->get_constant("RSNSB"), value(0.01));
        EXPECT_EQ(custom_widgets().iin_sense_resistor_val, 10.0);
        EXPECT_EQ(custom_widgets().ibat_sense_resistor_val, 10.0);
        app.reset();
    }
}

}  // namespace
}  // namespace tarvic
