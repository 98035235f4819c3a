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
#include "dashboard/jeita.h"
#include "engine/tarvic.h"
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

page_factories pages_with_jeita() {
    page_factories pages = testing::test_pages();
    pages.jeita = jeita_tab;
    return pages;
}

int tab_index(const Ui_MainWindow& window, const QString& text) {
    for (int i = 0; i < window.tabWidget_A->count(); ++i) {
        if (window.tabWidget_A->tabText(i) == text) {
            return i;
        }
    }
    return -1;
}

Ui_JEITA& jeita_of(const Ui_MainWindow& window) {
    return dynamic_cast<Ui_JEITA&>(*window.JEITA);
}

// Types into the entry and presses Return, as the user does.
void type_and_return(Ui_MainWindow& window, QLineEdit& edit, const QString& text) {
    QApplication::setActiveWindow(&window);
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }, deadline_ms));
    edit.setText(text);
    QTest::keyClick(&edit, Qt::Key_Return);
}

// A window of one pass on a Li-ion chip whose bus answers zeros; the test hands it the batches.
class JeitaTab : public ::testing::Test {
  protected:
    JeitaTab() {
        testing::reset_process_state();
        port = ports.open(sim::default_board_device);
        custom_widgets().gl_board_info->set_port(port);
        custom_widgets().gl_board_info->set_identity("KP0", "1.4.2");
        chip = std::make_unique<Tarvic>(
            variants::module_for_edition("KP0"), [](int, int) { return value(0); },
            [](int, int, std::uint16_t) {}, false,
            [](int, const std::set<int>& codes) {
                std::map<int, value> words;
                for (int code : codes) {
                    words[code] = 0;
                }
                return words;
            });
        session_config config{AppPaths::for_machine(home.path(), {}, {}),
                              pages_with_jeita(),
                              {[] { return board_recorded(); }, [] {}}};
        app = std::make_unique<GUI_Application>(chip.get(), config);
    }
    ~JeitaTab() override {
        app.reset();
        testing::reset_process_state();
    }

    Ui_MainWindow& window() { return *app->window(); }

    QTemporaryDir home;
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    std::shared_ptr<serial_port> port;
    std::unique_ptr<Tarvic> chip;
    std::unique_ptr<GUI_Application> app;
};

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

// The whole application against the simulated board of an edition.
class JeitaOnTheBoard : public ::testing::Test {
  protected:
    JeitaOnTheBoard() { testing::reset_process_state(); }
    ~JeitaOnTheBoard() override { testing::reset_process_state(); }

    void run(const std::string& edition, std::function<void(Ui_MainWindow&)> script) {
        sim::simulated_board board({.edition = edition});
        sim::in_process_port_system ports{board};
        startup_config config;
        config.paths = AppPaths::for_machine(home.path(), {}, {});
        config.ports = &ports;
        config.select_module = [](const std::string& code) {
            return variants::module_for_edition(code);
        };
        config.pages = pages_with_jeita();
        config.pass_pause = std::chrono::milliseconds(10);
        config.on_pass_started = [&](GUI_Application& app) {
            script(*app.window());
            app.window()->close();
        };
        EXPECT_EQ(Tarvic_demo(config).run(), 0);
    }

    QTemporaryDir home;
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.JEITA != nullptr; }, deadline_ms));
        Ui_JEITA& page = jeita_of(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.label_jeita() != nullptr; }, deadline_ms));
        w.tabWidget_A->setCurrentIndex(tab_index(w, "JEITA"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.value_of("jeita_t6") != 0; }, deadline_ms));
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

}  // namespace
}  // namespace tarvic
