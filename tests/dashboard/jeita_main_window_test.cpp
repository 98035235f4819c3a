// The JEITA tab inside the main window: built, rebuilt, fed and written through the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "browser/elided_label.h"
#include "dashboard/alert_box.h"
#include "dashboard/jeita.h"
#include "dashboard/scale_meter.h"
#include "dashboard/ui_dashboard.h"
#include "engine/tarvic.h"
#include "jeita_window.h"
#include "maps/variants.h"
#include "shell/gui_application.h"
#include "shell/tarvic_demo.h"
#include "shell/ui_mainwindow.h"
#include "shell_fixture.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace tarvic {
namespace {

constexpr int deadline_ms = 10000;

// Types into the entry and presses Return, as the user does.
void type_and_return(Ui_MainWindow& window, QLineEdit& edit, const QString& text) {
    QApplication::setActiveWindow(&window);
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }, deadline_ms));
    edit.setText(text);
    QTest::keyClick(&edit, Qt::Key_Return);
}

TEST_F(JeitaTab, ANewCellCountRebuildsOnceAndTheWindowFeedsTheNewEntries) {
    Ui_MainWindow& w = window();
    ASSERT_EQ(tab_index(w, "JEITA"), 1);
    Ui_JEITA& page = jeita_of(w);
    w.draw_channel_data({{"cell_count", 4}});
    w.tabWidget_A->setCurrentIndex(1);
    QPointer<QLineEdit> earlier_entry = page.entry("jeita_t1");
    QPointer<QGroupBox> earlier_strip = page.label_jeita();
    ASSERT_EQ(w.lst_wdgt_objs_dict.at("jeita_t1"), earlier_entry.data());

    w.draw_channel_data({{"cell_count", 3}});
    for (const int cells : {3, 0, 3}) {  // the same count, or none, rebuilds nothing
        w.draw_channel_data({{"cell_count", cells}});
    }
    EXPECT_EQ(page.findChildren<QGroupBox*>("label_jeita").size(), 2);
    EXPECT_EQ(page.findChildren<Scale_Graph*>("graph_jeita").size(), 2);
    EXPECT_EQ(page.graph_jeita()->y_left_range().low, 11);
    EXPECT_EQ(page.graph_jeita()->y_left_range().high, 13);
    // The earlier strip is hidden but alive; the window's map already names the new entries.
    ASSERT_FALSE(earlier_entry.isNull());
    EXPECT_FALSE(earlier_strip->isVisibleTo(&page));
    EXPECT_NE(page.entry("jeita_t1"), earlier_entry.data());
    EXPECT_EQ(w.lst_wdgt_objs_dict.at("jeita_t1"), page.entry("jeita_t1"));
    EXPECT_EQ(w.lst_wdgt_objs_dict.at("cell_count"), page.label_jeita());

    // A per-cell voltage of 4.2 V (raw 31) shows as 12.6 with 3 cells, and 12.6 writes 4.2.
    w.draw_channel_data({{"vcharge_jeita_2", 31}});
    EXPECT_EQ(page.entry("vcharge_jeita_2")->text(), "12.6");
    QSignalSpy writes(&w, &Ui_MainWindow::request_write_channel_list);
    type_and_return(w, *page.entry("vcharge_jeita_2"), "12.6");
    ASSERT_EQ(writes.count(), 1);
    const auto sent = writes.at(0).at(0).value<write_list>();
    EXPECT_EQ(sent, write_list({{"vcharge_jeita_2", value(31)}}));

    // A pack voltage beyond the field is written as its top, and told as the entry took it.
    type_and_return(w, *page.entry("vcharge_jeita_2"), "99");
    const double top_per_cell = w.display_item("vcharge_jeita_2")->shown_range()->second;
    EXPECT_EQ(w.findChild<elided_label*>("statusBar_write_warning")->full_text(),
              QString("99 is too high: the highest, %1 V, written")
                  .arg(std::round(top_per_cell * 3 * 100) / 100));
}

TEST_F(JeitaTab, TheJeitaTabBeforeAnyCellCountAsksForOne) {
    Ui_MainWindow& w = window();
    w.tabWidget_A->setCurrentIndex(1);
    EXPECT_TRUE(w.lst_wdgt_objs_dict.contains("cell_count"));
    EXPECT_TRUE(w.lst_wdgt_objs_dict.contains("thermistor_voltage"));
    w.draw_channel_data({{"cell_count", 2}});
    ASSERT_NE(jeita_of(w).label_jeita(), nullptr);
    EXPECT_TRUE(w.lst_wdgt_objs_dict.contains("vcharge_jeita_6"));
}

TEST_F(JeitaTab, TheMarkerFollowsTheNtcTemperatureWhileTheTabIsShown) {
    Ui_MainWindow& w = window();
    w.draw_channel_data({{"cell_count", 2}});
    w.tabWidget_A->setCurrentIndex(1);
    Ui_JEITA& page = jeita_of(w);
    for (const int raw : {16000, 9000}) {  // cold, then warm
        w.draw_channel_data({{"thermistor_voltage", raw}});
        const value celsius = w.display_item("thermistor_voltage")->format(raw, false);
        const auto marker = page.graph_jeita()->left_curves().back()->points();
        EXPECT_EQ(marker.front().x(), std::round(celsius.as_real())) << raw;
        EXPECT_EQ(marker.front().y(), 7);
        EXPECT_EQ(marker.back().y(), 9);
    }
    // An open thermistor's code is no temperature: no marker, and the chart says why.
    w.draw_channel_data({{"thermistor_voltage", 21684}});
    ASSERT_EQ(page.graph_jeita()->left_curves().size(), 1);
    EXPECT_EQ(page.graph_jeita()->left_curves().back()->pen().color(), QColor("#FF0000"));
    const auto* notice = page.graph_jeita()->findChild<QLabel*>("label_thermistor_open");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisibleTo(&page));
    w.draw_channel_data({{"thermistor_voltage", 9000}});
    EXPECT_EQ(page.graph_jeita()->left_curves().size(), 2);
    EXPECT_FALSE(notice->isVisibleTo(&page));
}

// A text that the page refuses is told on the status line in the entry's words, as the
// Dashboard's are, and the entry shows the chip's value again instead of the text.
TEST_F(JeitaTab, ARefusedTextIsToldOnTheStatusLineAndTheEntryShowsTheChipsValueAgain) {
    Ui_MainWindow& w = window();
    w.show();
    w.draw_channel_data({{"cell_count", 4}});
    w.tabWidget_A->setCurrentIndex(1);
    Ui_JEITA& page = jeita_of(w);
    const auto raw = [&](const std::string& field, const std::string& shown) {
        return w.display_item(field)->unformat(shown, false);
    };
    w.draw_channel_data({{"jeita_t1", raw("jeita_t1", "10")},
                         {"vcharge_jeita_2", raw("vcharge_jeita_2", "4.2")},
                         {"icharge_jeita_2", raw("icharge_jeita_2", "1.5")}});
    struct case_t {
        int cells;
        std::string field;
        QString typed;
        QString told;
    };
    const std::vector<case_t> cases = {
        {4, "jeita_t1", "abc", "jeita_t1: \"abc\" is not a number."},
        {4, "vcharge_jeita_2", "16,8", "vcharge_jeita_2: \"16,8\" is not a number."},
        {4, "icharge_jeita_2", "", "icharge_jeita_2: \"\" is not a number."},
        {0, "vcharge_jeita_2", "16.8",
         "vcharge_jeita_2: the charger reports no cells now (cell count 0), so a pack voltage "
         "cannot be set per cell."},
    };
    QSignalSpy writes(&w, &Ui_MainWindow::request_write_channel_list);
    auto* warning = w.findChild<elided_label*>("statusBar_write_warning");
    for (const auto& c : cases) {
        w.draw_channel_data({{"cell_count", c.cells}});
        QLineEdit& entry = *page.entry(c.field);
        const QString held = entry.text();
        type_and_return(w, entry, c.typed);
        EXPECT_TRUE(warning->isVisible()) << c.field;
        EXPECT_EQ(warning->full_text(), c.told);
        EXPECT_EQ(entry.text(), held) << c.field;
        EXPECT_FALSE(entry.hasFocus()) << c.field;
    }
    EXPECT_EQ(writes.count(), 0);
}

// The whole application against the simulated board of an edition.
class JeitaOnTheBoard : public ::testing::Test {
  protected:
    JeitaOnTheBoard() { testing::reset_process_state(); }
    ~JeitaOnTheBoard() override { testing::reset_process_state(); }

    void run(const std::string& edition, std::function<void(Ui_MainWindow&)> script,
             const page_factories& pages = pages_with_jeita()) {
        sim::simulated_board made({.edition = edition});
        board = &made;
        sim::in_process_port_system ports{made};
        startup_config config;
        config.paths = AppPaths::for_machine(home.path(), {}, {});
        config.ports = &ports;
        config.select_module = [](const std::string& code) {
            return variants::module_for_edition(code);
        };
        config.pages = pages;
        config.pass_pause = std::chrono::milliseconds(10);
        config.on_pass_started = [&](GUI_Application& pass) {
            app = &pass;
            script(*pass.window());
            pass.window()->close();
        };
        EXPECT_EQ(Tarvic_demo(config).run(), 0);
        board = nullptr;
        app = nullptr;
    }

    // The JEITA tab made current once its strip is built and its thresholds read.
    static Ui_JEITA& shown_jeita(Ui_MainWindow& w) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.JEITA != nullptr; }, deadline_ms));
        Ui_JEITA& page = jeita_of(w);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.label_jeita() != nullptr; }, deadline_ms));
        w.tabWidget_A->setCurrentIndex(tab_index(w, "JEITA"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.value_of("jeita_t6") != 0; }, deadline_ms));
        return page;
    }

    QTemporaryDir home;
    // While a script runs: the board the application talks to, and the application's pass.
    sim::simulated_board* board = nullptr;
    GUI_Application* app = nullptr;
};

struct board_edit {
    std::string edition;
    axis_range left_axis;  // 2 Li-ion cells, 4 LiFePO4 cells on the simulated board
    QString pack_voltage;  // a pack voltage that the chip holds exactly
};

class JeitaEdits : public JeitaOnTheBoard, public ::testing::WithParamInterface<board_edit> {};

TEST_P(JeitaEdits, AThresholdAndAVoltageTypedAreReadBack) {
    const board_edit edit = GetParam();
    run(edit.edition, [&](Ui_MainWindow& w) {
        Ui_JEITA& page = shown_jeita(w);
        ASSERT_NE(page.value_of("jeita_t6"), 0);
        EXPECT_EQ(page.graph_jeita()->y_left_range().low, edit.left_axis.low);
        EXPECT_EQ(page.graph_jeita()->y_left_range().high, edit.left_axis.high);
        for (const QPointF& point : page.graph_jeita()->left_curves().front()->points()) {
            EXPECT_GE(point.y(), edit.left_axis.low);  // the staircase sits inside the chart
            EXPECT_LE(point.y(), edit.left_axis.high);
        }

        const double warmer = page.value_of("jeita_t3") + 1;
        type_and_return(w, *page.entry("jeita_t3"), QString::number(warmer));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return page.value_of("jeita_t3") == warmer; }, deadline_ms));
        type_and_return(w, *page.entry("vcharge_jeita_4"), edit.pack_voltage);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page.entry("vcharge_jeita_4")->text() == edit.pack_voltage; },
            deadline_ms));
    });
}

INSTANTIATE_TEST_SUITE_P(Editions, JeitaEdits,
                         ::testing::Values(board_edit{"KP0", {7, 9}, "8.3"},
                                           board_edit{"WQ2X", {13, 16}, "14.2"}),
                         [](const auto& info) { return info.param.edition; });

TEST_F(JeitaOnTheBoard, ALeadAcidBoardHasNoJeitaTab) {
    run("YR0", [&](Ui_MainWindow& w) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return custom_widgets().gl_cell_count > 0; }, deadline_ms));
        EXPECT_EQ(tab_index(w, "JEITA"), -1);
        EXPECT_EQ(w.JEITA, nullptr);
    });
}

// The screens on which the status line is to be read whole.
const std::vector<QSize> laptop_screens = {QSize(1024, 768), QSize(1366, 768)};

// The window sized as it opens on such a screen: its own width of 1080 where that fits.
void open_on(Ui_MainWindow& w, QSize screen) {
    w.fit_to_screen(QRect(QPoint(0, 0), screen));
    const int wide = std::min(1080, screen.width() - 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.width() == wide; }, deadline_ms)) << w.width();
}

// A threshold written by someone else (here the board's own control) is marked, and the status
// line tells it once, whole at the window's width on screens 1024 and 1366 pixels wide, however
// many batches come; a mouse moving over the page leaves the mark and its tooltip alone; once the
// chip holds a sound threshold again, mark and warning are gone.
TEST_F(JeitaOnTheBoard, AThresholdWrittenThroughTheBoardIsMarkedUntilItIsSoundAgain) {
    run("KP0", [&](Ui_MainWindow& w) {
        Ui_JEITA& page = shown_jeita(w);
        QLineEdit& t1 = *page.entry("jeita_t1");
        const auto marked = [&] { return t1.styleSheet().contains("#FFD966"); };
        ASSERT_FALSE(marked());
        const QString help = t1.toolTip();
        ASSERT_FALSE(help.isEmpty());
        auto* warning = w.findChild<elided_label*>("statusBar_write_warning");
        QSignalSpy told(&page, &jeita_page::warning);
        constexpr std::uint8_t t1_register = 0x1F;
        const std::uint16_t sound = *board->read_register(t1_register);
        const value hot = w.display_item("jeita_t1")->unformat("999", false);
        board->write_register(t1_register, static_cast<std::uint16_t>(hot.whole()));

        ASSERT_TRUE(QTest::qWaitFor(marked, deadline_ms));
        const QString tip = t1.toolTip();
        EXPECT_TRUE(tip.startsWith(QString::fromUtf8("<p><b>999°C lies beyond")))
            << tip.toStdString();
        EXPECT_TRUE(tip.endsWith(help));
        EXPECT_TRUE(warning->isVisible());
        EXPECT_TRUE(warning->full_text().startsWith(QString::fromUtf8("jeita_t1 999°C: beyond")))
            << warning->full_text().toStdString();
        for (const QSize screen : laptop_screens) {
            ASSERT_NO_FATAL_FAILURE(open_on(w, screen));
            EXPECT_EQ(warning->text(), warning->full_text()) << w.width();  // whole
        }
        QSignalSpy batches(&w, &Ui_MainWindow::channel_data_ready);
        ASSERT_TRUE(QTest::qWaitFor([&] { return batches.count() >= 10; }, deadline_ms));
        EXPECT_EQ(told.count(), 1);

        for (const QPoint at :
             {QPoint(2, 2), t1.mapTo(&page, t1.rect().center()), QPoint(500, 400)}) {
            QTest::mouseMove(&page, at);
        }
        QTest::qWait(50);
        EXPECT_TRUE(marked());
        EXPECT_EQ(t1.toolTip(), tip);

        board->write_register(t1_register, sound);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !marked(); }, deadline_ms));
        EXPECT_EQ(t1.toolTip(), help);
        EXPECT_FALSE(warning->isVisible());  // it does not outlive its cause
    });
}

page_factories every_page() {
    page_factories pages = pages_with_jeita();
    pages.dashboard = [](Ui_MainWindow& window, const Tarvic& chip, background_worker* worker) {
        return Ui_Dashboard::getInstance(&window, &chip, worker);
    };
    return pages;
}

// A write that the chip refuses is told whole on the status line at the window's width on
// screens 1024 and 1366 pixels wide, in the words of the Dashboard's box or the JEITA entry that
// wrote it; a write of the same field from elsewhere keeps the field's own name.
TEST_F(JeitaOnTheBoard, AWriteTheChipRefusesIsToldWholeInTheWordsOfItsEntry) {
    run(
        "KP0",
        [&](Ui_MainWindow& w) {
            Ui_JEITA& jeita = shown_jeita(w);
            auto& dashboard = static_cast<Ui_Dashboard&>(*w.Dashboard);
            auto* warning = w.findChild<elided_label*>("statusBar_write_warning");
            board->inject(sim::fault_kind::nack_write);
            struct case_t {
                QString tab;
                QLineEdit* entry;
                QString typed;
                QString told;
            };
            const std::vector<case_t> cases = {
                {"Dashboard", dashboard.qmlVIN->alerts_HI->label_limit_text, "30",
                 "VIN HI ALERT limit: the chip refused the write (NACK)"},
                {"JEITA", jeita.entry("jeita_t3"), "41",
                 "jeita_t3: the chip refused the write (NACK)"},
            };
            for (const QSize screen : laptop_screens) {
                ASSERT_NO_FATAL_FAILURE(open_on(w, screen));
                for (const auto& c : cases) {
                    w.tabWidget_A->setCurrentIndex(tab_index(w, c.tab));
                    type_and_return(w, *c.entry, c.typed);
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] { return warning->isVisible() && warning->full_text() == c.told; },
                        deadline_ms))
                        << warning->full_text().toStdString();
                    EXPECT_EQ(warning->text(), c.told) << w.width();  // whole, no ellipsis
                    EXPECT_TRUE(w.statusBar_label->isVisible());
                }
            }
            app->worker()->write_channel_list({{"vin_hi_alert_limit", value(100)}});
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return warning->full_text() ==
                           "Write of vin_hi_alert_limit failed: the chip refused the write (NACK)";
                },
                deadline_ms))
                << warning->full_text().toStdString();
        },
        every_page());
}

}  // namespace
}  // namespace tarvic
