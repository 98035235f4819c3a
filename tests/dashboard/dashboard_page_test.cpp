#include "dashboard/ui_dashboard.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "dashboard/alert_box.h"
#include "dashboard/ntc_temperature.h"
#include "dashboard/page_look.h"
#include "dashboard/scale_meter.h"
#include "dashboard/scale_thermometer.h"
#include "engine/tarvic.h"
#include "link/link_errors.h"
#include "maps/variants.h"
#include "shell/field_formatter.h"
#include "shell/gui_application.h"
#include "shell/tarvic_demo.h"
#include "shell/ui_mainwindow.h"
#include "shell/window_fit.h"
#include "shell_fixture.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"
#include "thermometer_picture.h"

namespace tarvic {
namespace {

using testing::console_capture;

constexpr int deadline_ms = 10000;

page_factories dashboard_pages() {
    page_factories pages;
    pages.dashboard = [](Ui_MainWindow& window, const Tarvic& chip, background_worker* worker) {
        return Ui_Dashboard::getInstance(&window, &chip, worker);
    };
    return pages;
}

// The real page in the window of one pass, over a chip of the edition's map whose bus answers
// zeros. The board record names a port of the simulated board and the edition, unless the test
// leaves the board unrecorded.
class DashboardPage : public ::testing::Test {
  protected:
    DashboardPage() { testing::reset_process_state(); }
    ~DashboardPage() override {
        app.reset();
        testing::reset_process_state();
    }

    Ui_Dashboard& start(const std::string& edition = "KP0", bool recorded = true) {
        if (recorded) {
            port = ports.open(sim::default_board_device);
            custom_widgets().gl_board_info->set_port(port);
            custom_widgets().gl_board_info->set_identity(edition, "1.4.2");
        }
        auto module = variants::find_module("Tarvic_" + edition);
        chip = std::make_unique<Tarvic>(
            module ? module : variants::find_module("Tarvic_BASE"),
            [](int, int) { return value(0); }, [](int, int, std::uint16_t) {}, false,
            [](int, const std::set<int>& codes) {
                std::map<int, value> words;
                for (int code : codes) {
                    words[code] = 0;
                }
                return words;
            });
        chip->set_SMBALERT([this] { return value(line.load() ? 1 : 0); });
        chip->set_ARA([this] {
            ara_thread = QThread::currentThread();
            ++ara_reads;
            if (ara_fails) {
                throw std::runtime_error("no alert response");
            }
            return value(0x68);
        });
        session_config config{AppPaths::for_machine(home.path(), {}, {}),
                              dashboard_pages(),
                              {[] { return board_recorded(); }, [] {}}};
        app = std::make_unique<GUI_Application>(chip.get(), config);
        return *static_cast<Ui_Dashboard*>(app->window()->Dashboard);
    }

    // A page of another edition, in a new window: the earlier one goes first.
    Ui_Dashboard& restart(const std::string& edition) {
        app.reset();
        port.reset();
        testing::reset_process_state();
        return start(edition);
    }

    // The value through the page's own display widget for it, as the main window hands it.
    void show(Ui_Dashboard& page, const std::string& name, const value& v) {
        QWidget* widget = app->window()->lst_wdgt_objs_dict.at(name);
        binding_of(*widget)->update_Message(name, v);
        (void)page;
    }

    // Raw values as the board reads them, formatted through the map by the main window.
    void feed(const channel_data_map& raw) { app->window()->draw_channel_data(raw); }
    // The raw value of a field for what the page shows of it, through the map.
    value raw_of(const std::string& field, const std::string& shown) {
        return app->window()->display_item(field)->unformat(shown, false);
    }

    QTemporaryDir home;
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    std::shared_ptr<serial_port> port;
    std::unique_ptr<Tarvic> chip;
    std::atomic<bool> line{false};
    std::atomic<bool> ara_fails{false};
    std::atomic<int> ara_reads{0};
    std::atomic<QThread*> ara_thread{nullptr};
    std::unique_ptr<GUI_Application> app;
    console_capture console;
};

// Everything the page shows: the text and look of every label, entry, check box, button and
// timer display, and every gauge's value and flags.
std::vector<QString> shown_state(const Ui_Dashboard& page) {
    std::vector<QString> state;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        state.push_back(label->objectName() + "|" + label->text() + "|" + label->styleSheet() +
                        "|" + label->font().toString() + "|" + label->toolTip());
    }
    for (const QLineEdit* entry : page.findChildren<QLineEdit*>()) {
        state.push_back(entry->objectName() + "|" + entry->text());
    }
    for (const QCheckBox* box : page.findChildren<QCheckBox*>()) {
        state.push_back(box->objectName() + (box->isChecked() ? "|ticked" : "|not ticked"));
    }
    for (const QPushButton* button : page.findChildren<QPushButton*>()) {
        state.push_back(button->objectName() + (button->isEnabled() ? "|on" : "|off") +
                        button->styleSheet());
    }
    for (const QLCDNumber* lcd : page.findChildren<QLCDNumber*>()) {
        state.push_back(lcd->objectName() + "|" + Ui_Dashboard::lcd_text(lcd));
    }
    for (const Scale_Meter* meter : page.findChildren<Scale_Meter*>()) {
        state.push_back(meter->objectName() + QString("|%1|%2%3|%4%5|%6%7")
                                                  .arg(meter->value())
                                                  .arg(meter->notification_on())
                                                  .arg(meter->notification_value())
                                                  .arg(meter->threshold_low_on())
                                                  .arg(meter->threshold_low_value())
                                                  .arg(meter->threshold_high_on())
                                                  .arg(meter->threshold_high_value()));
    }
    for (const Scale_Thermometer* thermometer : page.findChildren<Scale_Thermometer*>()) {
        const auto shown = thermometer->value();
        state.push_back(thermometer->objectName() + QString("|%1|%2|%3")
                                                        .arg(shown ? QString::number(*shown) : "")
                                                        .arg(thermometer->threshold_low())
                                                        .arg(thermometer->threshold_high()));
    }
    return state;
}

// Whether a label's text fits it whole in its font.
bool fits(const QLabel& label) {
    return QFontMetrics(label.font()).horizontalAdvance(label.text()) <=
           label.contentsRect().width();
}

TEST(DashboardRules, BatteryVoltageFactorFollowsFamilyAndCellCount) {
    struct case_t {
        char family;
        int cells;
        std::optional<int> factor;
    };
    const std::vector<case_t> cases = {
        {'K', 4, 4},
        {'W', 4, 4},
        {'K', 0, std::nullopt},
        {'Y', 0, std::nullopt},
        {'Y', 2, 1},
        {'Y', 4, 2},
        {'Y', 8, 4},
        {'Y', 3, 1},
        {'Y', 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(battery_voltage_factor(c.family, c.cells), c.factor)
            << c.family << " " << c.cells;
    }
}

// One rule for every whole degree shown: the nearest, halves away from zero; far off stays far off.
TEST(DashboardRules, WholeDegreesAreTheNearestAndFarOffStaysFarOff) {
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, int>> cases = {
        {25.9, 26},       {25.5, 26},         {-0.5, -1},        {0.5, 1},    {-0.4, 0},
        {-5.7, -6},       {99.995, 100},      {-20.5, -21},      {3e9, most}, {-3e9, least},
        {infinity, most}, {-infinity, least}, {std::nan(""), 0},
    };
    for (const auto& [celsius, degrees] : cases) {
        EXPECT_EQ(whole_degrees(celsius), degrees) << celsius;
    }
}

TEST(DashboardRules, TimerTextsNeverWrapBelowZero) {
    EXPECT_EQ(hms_text(remaining_count(14400, 3600)), "03:00:00");
    EXPECT_EQ(hms_text(remaining_count(3600, 600)), "00:50:00");
    EXPECT_EQ(days_text(remaining_count(1800, 60)), "01");
    EXPECT_EQ(hm_text(remaining_count(1800, 60)), "05:00");
    EXPECT_EQ(days_text(remaining_count(65535, 0)), "45");
    EXPECT_EQ(hm_text(remaining_count(65535, 0)), "12:15");
    // Run out: the elapsed count is past the maximum, or the maximum has not arrived yet.
    EXPECT_EQ(remaining_count(600, 900), 0);
    EXPECT_EQ(remaining_count(0, 65535), 0);
    EXPECT_EQ(hms_text(remaining_count(0, 120)), "00:00:00");
}

TEST_F(DashboardPage, IsBuiltOnceAndRefusesToBuildWithoutAChip) {
    Ui_Dashboard& page = start();
    EXPECT_EQ(app->window()->tabWidget_A->tabText(0), "Dashboard");
    EXPECT_EQ(app->window()->page_at(0), &page);
    EXPECT_EQ(Ui_Dashboard::getInstance(nullptr, nullptr, nullptr), &page);
    app.reset();  // the page goes with its window
    try {
        Ui_Dashboard::getInstance(nullptr, nullptr, nullptr);
        FAIL() << "built without a chip";
    } catch (const std::invalid_argument& failure) {
        EXPECT_STREQ(failure.what(), "Ui_Dashboard - Channel Group is required....!");
    }
}

// On a laptop screen the window fits the screen and the page fits the window's width; it scrolls
// down: every widget of it, down to the state labels, the SMBALERT corner and the timers, can be
// brought into view. On a screen with room the window keeps its own sizes and nothing scrolls.
TEST_F(DashboardPage, OnALaptopScreenEveryWidgetCanBeScrolledIntoView) {
    Ui_Dashboard& page = start();
    Ui_MainWindow& window = *app->window();
    auto* area = qobject_cast<QScrollArea*>(window.tabWidget_A->widget(0));
    ASSERT_NE(area, nullptr);
    QWidget* view = area->viewport();
    for (const QSize screen : {QSize(1366, 768), QSize(1280, 720), QSize(1024, 768)}) {
        window.fit_to_screen(QRect(QPoint(0, 0), screen));
        const QSize room = screen.shrunkBy(usual_window_frame);
        const QSize fitted(std::min(1080, room.width()), room.height());
        static_cast<void>(
            QTest::qWaitFor([&] { return window.size() == fitted; }, deadline_ms));
        ASSERT_EQ(window.size(), fitted);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view->height() < page.minimumSizeHint().height(); }, deadline_ms));
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << screen.width();
        int reached = 0;
        for (QWidget* widget : page.findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->size().isEmpty() ||
                widget->height() > view->height()) {
                continue;
            }
            area->ensureWidgetVisible(widget, 0, 0);
            const QRect shown(widget->mapTo(view, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(view->rect().contains(shown))
                << widget->objectName().toStdString() << " on " << screen.width() << " x "
                << screen.height();
            ++reached;
        }
        EXPECT_GT(reached, 50);
        area->ensureWidgetVisible(page.lcd_D_CT_HM, 0, 0);
        EXPECT_TRUE(page.lcd_D_CT_HM->visibleRegion().boundingRect() == page.lcd_D_CT_HM->rect());
    }
    window.fit_to_screen(QRect(0, 0, 1920, 1080));
    static_cast<void>(
        QTest::qWaitFor([&] { return window.size() == QSize(1080, 860); }, deadline_ms));
    ASSERT_EQ(window.size(), QSize(1080, 860));
    EXPECT_EQ(window.minimumSize(), QSize(1080, 860));
    static_cast<void>(
        QTest::qWaitFor([&] { return area->verticalScrollBar()->maximum() == 0; }, deadline_ms));
    ASSERT_EQ(area->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(page.size(), view->size());
}

TEST_F(DashboardPage, ReadsFiftyOneFieldsWithTimersAndFortySevenWithout) {
    struct case_t {
        std::string edition;
        bool recorded;
        std::size_t fields;
        std::string variant_after_reset;
    };
    const std::vector<case_t> cases = {
        {"KP0", true, 51, "KP0"},      {"WQ2X", true, 51, "WQ2X"},   {"YR1", true, 51, "YR1"},
        {"KP0", false, 47, "earlier"}, {"QZ9", true, 47, "earlier"},
    };
    for (const auto& c : cases) {
        testing::reset_process_state();
        Ui_Dashboard& page = start(c.edition, c.recorded);
        const auto& read_list = app->window()->lst_wdgt_objs_dict;
        EXPECT_EQ(read_list.size(), c.fields) << c.edition;
        EXPECT_EQ(page.active_wgt_list().size(), c.fields == 51 ? 14U : 12U) << c.edition;
        EXPECT_EQ(page.lcd_D_CV_HMS != nullptr, c.fields == 51) << c.edition;
        // Only a board of family K, W or Y has the page record its edition.
        custom_widgets().gl_last_board_variant = "earlier";
        page.reset_all_widgets();
        EXPECT_EQ(custom_widgets().gl_last_board_variant, c.variant_after_reset) << c.edition;
        app.reset();
        port.reset();
    }
}

// The needle and the limit marks show the whole battery; the limit entries keep the chip's values
// per cell (per 6 V block), and their caption says so.
TEST_F(DashboardPage, BatteryVoltageAndItsLimitMarksAreScaledButNotTheLimitEntries) {
    struct case_t {
        std::string edition;
        int cells;
        double reading;
        double needle;
        double limit;
        double mark;
    };
    const std::vector<case_t> cases = {
        {"KP0", 4, 3.7, 14.8, 4.1, 16.4}, {"YR1", 4, 6.5, 13.0, 7.2, 14.4},
        {"KP0", 0, 3.7, 3.7, 4.1, 4.1},   {"YR1", 3, 6.5, 6.5, 7.2, 7.2},
        {"YR1", 1, 6.5, 0.0, 7.2, 0.0},   {"WQ2X", 4, 3.3, 13.2, 3.6, 14.4},
    };
    for (const auto& c : cases) {
        testing::reset_process_state();
        Ui_Dashboard& page = start(c.edition);
        custom_widgets().gl_cell_count = c.cells;
        show(page, "vbat", c.reading);
        EXPECT_NEAR(page.qmlVBAT->value(), c.needle, 1e-9) << c.edition << " " << c.cells;
        show(page, "en_vbat_hi_alert", 1);
        show(page, "vbat_hi_alert_limit", c.limit);
        show(page, "vbat_lo_alert_limit", c.limit);
        EXPECT_NEAR(page.qmlVBAT->threshold_high_on_scale(), c.mark, 1e-9) << c.edition;
        EXPECT_NEAR(page.qmlVBAT->threshold_low_on_scale(), c.mark, 1e-9) << c.edition;
        EXPECT_EQ(page.qmlVBAT->alerts_HI->label_limit_text->text(),
                  Scale_Meter::decimal_text(c.limit));
        EXPECT_EQ(page.qmlVBAT->alerts_LO->label_limit_text->text(),
                  Scale_Meter::decimal_text(c.limit));
        // A new cell count moves the marks with the needle.
        custom_widgets().gl_cell_count = 0;
        show(page, "vbat", c.reading);
        EXPECT_NEAR(page.qmlVBAT->threshold_high_on_scale(), c.limit, 1e-9) << c.edition;
        const QString per = c.edition == "YR1" ? "Lim(V/block):" : "Lim(V/cell):";
        EXPECT_EQ(page.qmlVBAT->alerts_HI->label_limit_title->text(), per);
        EXPECT_EQ(page.qmlVBAT->alerts_LO->label_limit_title->text(), per);
        app.reset();
        port.reset();
    }
}

// Readings and limits show the nearest whole degree, so a limit typed as 100 and held as 99.995
// shows as 100.
TEST_F(DashboardPage, ThermometersShowTheNearestWholeDegreeAndShareTheNtcTemperature) {
    Ui_Dashboard& page = start();
    EXPECT_EQ(page.ntc_val_text->text(), "0\u00B0C");  // after the page's reset
    struct case_t {
        double celsius;
        int shown;
        QString text;
    };
    const std::vector<case_t> cases = {{25.9, 26, "26\u00B0C"},
                                       {-0.5, -1, "-1\u00B0C"},
                                       {-5.7, -6, "-6\u00B0C"},
                                       {99.995, 100, "100\u00B0C"},
                                       {9.4, 9, "9\u00B0C"}};
    for (const auto& c : cases) {
        show(page, "thermistor_voltage", c.celsius);
        EXPECT_EQ(page.thermometer_D_NTC->value(), c.shown) << c.celsius;
        EXPECT_EQ(page.ntc_val_text->text(), c.text) << c.celsius;
        EXPECT_EQ(custom_widgets().gl_thermistor_voltage, c.shown) << c.celsius;
    }
    show(page, "die_temp", 41.6);
    EXPECT_EQ(page.tdie_val_text->text(), "42\u00B0C");
    EXPECT_EQ(custom_widgets().gl_thermistor_voltage, 9);  // only the NTC feeds it

    // TDIE HI 100 as the chip holds it (a hair below 100), through the map.
    show(page, "en_die_temp_hi_alert", 1);
    const value held = raw_of("die_temp_hi_alert_limit", "100");
    ASSERT_LT(app->window()->display_item("die_temp_hi_alert_limit")->format(held, false).as_real(),
              100);
    feed({{"die_temp_hi_alert_limit", held}});
    EXPECT_EQ(page.thermometer_D_TDIE->threshold_high(), 100);
    EXPECT_EQ(page.thermometer_D_TDIE->alerts_HI->label_limit_text->text(), "100");
    show(page, "thermistor_voltage_lo_alert_limit", 9.5);
    EXPECT_EQ(page.thermometer_D_NTC->threshold_high(), 10);
}

// The reading, the value label and the limits of both thermometers round alike, also a value far
// beyond the scale (a limit typed there shows as far off as it is, never wrapped round).
TEST_F(DashboardPage, ReadingsAndLimitsOfBothThermometersFollowOneRoundingRule) {
    Ui_Dashboard& page = start();
    show(page, "en_thermistor_voltage_lo_alert", 1);
    show(page, "en_die_temp_hi_alert", 1);
    const std::vector<std::pair<double, int>> cases = {{25.5, 26},
                                                       {-20.5, -21},
                                                       {99.995, 100},
                                                       {-0.4, 0},
                                                       {3e9, std::numeric_limits<int>::max()},
                                                       {-3e9, std::numeric_limits<int>::min()}};
    for (const auto& [celsius, degrees] : cases) {
        const QString text = QString::number(degrees);
        show(page, "thermistor_voltage", celsius);
        EXPECT_EQ(page.thermometer_D_NTC->value(), degrees) << celsius;
        EXPECT_EQ(page.ntc_val_text->text(), text + "\u00B0C") << celsius;
        show(page, "thermistor_voltage_lo_alert_limit", celsius);  // the HI box's limit
        EXPECT_EQ(page.thermometer_D_NTC->threshold_high(), degrees) << celsius;
        EXPECT_EQ(page.thermometer_D_NTC->alerts_HI->label_limit_text->text(), text) << celsius;
        show(page, "die_temp", celsius);
        EXPECT_EQ(page.tdie_val_text->text(), text + "\u00B0C") << celsius;
        show(page, "die_temp_hi_alert_limit", celsius);
        EXPECT_EQ(page.thermometer_D_TDIE->threshold_high(), degrees) << celsius;
        EXPECT_EQ(page.thermometer_D_TDIE->alerts_HI->label_limit_text->text(), text) << celsius;
    }
    // Beyond the scale the flag is hidden, and comes back within it.
    EXPECT_TRUE(page.thermometer_D_TDIE->threshold_high_flag()->isHidden());
    show(page, "die_temp_hi_alert_limit", 80.0);
    EXPECT_FALSE(page.thermometer_D_TDIE->threshold_high_flag()->isHidden());
}

// The chip raises its NTC alerts by the reading, which falls as the temperature rises: the box
// titled HI answers a temperature above its limit, the LO box one below its limit, with the
// enable, limit and tooltip of the chip field that guards that side.
TEST_F(DashboardPage, TheNtcHiBoxGuardsTheHotSideAndTheLoBoxTheColdOne) {
    for (const std::string edition : {"KP0", "WQ2X", "YR1"}) {
        testing::reset_process_state();
        Ui_Dashboard& page = start(edition);
        Scale_Thermometer& ntc = *page.thermometer_D_NTC;
        const value hot_limit = raw_of("thermistor_voltage_lo_alert_limit", "60");
        const value cold_limit = raw_of("thermistor_voltage_hi_alert_limit", "0");
        feed({{"en_thermistor_voltage_hi_alert", 1},
              {"en_thermistor_voltage_lo_alert", 1},
              {"thermistor_voltage_hi_alert_limit", cold_limit},
              {"thermistor_voltage_lo_alert_limit", hot_limit}});
        EXPECT_EQ(ntc.threshold_high(), 60) << edition;
        EXPECT_EQ(ntc.threshold_low(), 0) << edition;
        EXPECT_EQ(ntc.alerts_HI->label_limit_text->text(), "60") << edition;
        EXPECT_EQ(ntc.alerts_LO->label_limit_text->text(), "0") << edition;
        EXPECT_NE(ntc.alerts_HI->label_check_box->toolTip().indexOf(
                      "<b>en_thermistor_voltage_lo_alert</b>"),
                  -1)
            << edition;
        EXPECT_NE(ntc.alerts_LO->label_limit_text->toolTip().indexOf(
                      "<b>thermistor_voltage_hi_alert_limit</b>"),
                  -1)
            << edition;

        struct case_t {
            const char* celsius;
            bool hi;
            bool lo;
        };
        for (const auto& c :
             std::vector<case_t>{{"25", false, false}, {"70", true, false}, {"-10", false, true}}) {
            // What the chip raises for this reading, by the rule of its limits.
            const double reading = raw_of("thermistor_voltage", c.celsius).as_real();
            feed({{"thermistor_voltage", reading},
                  {"thermistor_voltage_hi_alert", reading > cold_limit.as_real() ? 1 : 0},
                  {"thermistor_voltage_lo_alert", reading < hot_limit.as_real() ? 1 : 0}});
            EXPECT_EQ(ntc.alerts_HI->raised(), c.hi) << edition << " " << c.celsius;
            EXPECT_EQ(ntc.alerts_LO->raised(), c.lo) << edition << " " << c.celsius;
        }
        app.reset();
        port.reset();
    }
}

// An open thermistor reads the code its map names while the chip stops in bat_missing_fault: no
// temperature, so the column is empty, the label says OPEN and why, and the JEITA chart has no
// temperature to mark; all of it comes back with the next temperature.
TEST_F(DashboardPage, AnOpenThermistorEmptiesTheColumnUntilATemperatureIsReadAgain) {
    for (const std::string edition : {"KP0", "WQ2X", "YR1"}) {
        Ui_Dashboard& page = restart(edition);
        Scale_Thermometer& ntc = *page.thermometer_D_NTC;
        const auto presets = chip->entry("thermistor_voltage")->presets;
        const auto open = std::ranges::find(presets, open_thermistor_preset, &preset::name);
        ASSERT_NE(open, presets.end()) << edition;
        EXPECT_EQ(open->value, 21684) << edition;

        feed({{"thermistor_voltage", raw_of("thermistor_voltage", "30")}, {"charger_state", 64}});
        ASSERT_EQ(ntc.value(), 30) << edition;
        ASSERT_NE(testing::column_top(testing::picture(ntc)), -1) << edition;
        feed({{"thermistor_voltage", open->value}, {"charger_state", 2}});
        EXPECT_EQ(page.label_value("charger_state"), "bat_missing_fault") << edition;
        EXPECT_EQ(page.ntc_val_text->text(), "OPEN") << edition;
        EXPECT_EQ(page.ntc_val_text->toolTip(), open_thermistor_notice) << edition;
        EXPECT_EQ(ntc.value(), std::nullopt) << edition;
        EXPECT_EQ(testing::column_top(testing::picture(ntc)), -1) << edition;
        EXPECT_EQ(shared_ntc_temperature(), std::nullopt) << edition;
        feed({{"thermistor_voltage", open->value}});  // it stays so, batch after batch
        EXPECT_EQ(testing::column_top(testing::picture(ntc)), -1) << edition;

        feed({{"thermistor_voltage", raw_of("thermistor_voltage", "25")}});
        EXPECT_EQ(page.ntc_val_text->text(), "25\u00B0C") << edition;
        EXPECT_EQ(page.ntc_val_text->toolTip(), "NTC") << edition;
        EXPECT_EQ(ntc.value(), 25) << edition;
        EXPECT_NE(testing::column_top(testing::picture(ntc)), -1) << edition;
        EXPECT_EQ(shared_ntc_temperature(), 25) << edition;
    }
}

TEST_F(DashboardPage, ResetTurnsTheInputNotificationFlagsOnAtZero) {
    Ui_Dashboard& page = start();
    for (const Scale_Meter* meter : {page.qmlVIN, page.qmlIIN}) {
        const std::string name = meter->objectName().toStdString();
        EXPECT_TRUE(meter->notification_on()) << name;
        EXPECT_EQ(meter->notification_value(), 0.0) << name;
        EXPECT_FALSE(meter->notification_flag()->isHidden()) << name;
    }
    for (const Scale_Meter* meter : {page.qmlVOUT, page.qmlVBAT, page.qmlIBAT}) {
        EXPECT_EQ(meter->notification_flag(), nullptr) << meter->objectName().toStdString();
    }
}

TEST_F(DashboardPage, StateLabelsShowPresetNamesAndPlainNumbers) {
    Ui_Dashboard& page = start();
    EXPECT_EQ(page.text_D_Charger_State->text(), "  Unknown");
    EXPECT_EQ(page.text_D_Cell_Count->text(), "  0");
    EXPECT_EQ(page.label_value("cell_count"), "0");
    struct case_t {
        std::string field;
        value v;
        QString text;
    };
    const std::vector<case_t> cases = {
        {"charger_state", "cc_cv_charge", "  cc_cv_charge"},
        {"charger_state", 0, "  0"},
        {"chem", 7, "  7"},
        {"cell_count", 4, "  4"},
        {"mppt_en", "True", "  True"},
    };
    for (const auto& c : cases) {
        show(page, c.field, c.v);
        QWidget* label = app->window()->lst_wdgt_objs_dict.at(c.field);
        EXPECT_EQ(static_cast<QLabel*>(label)->text(), c.text) << c.field;
        EXPECT_EQ(page.label_value(c.field), c.text.mid(2)) << c.field;
    }
}

TEST_F(DashboardPage, AlertAndEnableFieldsSetTheBoxWithoutWriting) {
    Ui_Dashboard& page = start();
    alert_box& lo = *page.qmlVIN->alerts_LO;
    alert_box& hi = *page.qmlVIN->alerts_HI;
    EXPECT_FALSE(hi.label_push_button->isEnabled());

    show(page, "vin_hi_alert", 1);
    EXPECT_TRUE(hi.raised());
    EXPECT_TRUE(hi.label_push_button->isEnabled());
    EXPECT_NE(hi.label_title->styleSheet().indexOf("#FF0000"), -1);
    EXPECT_FALSE(lo.raised());
    show(page, "vin_hi_alert", 0);
    EXPECT_FALSE(hi.raised());
    EXPECT_FALSE(hi.label_push_button->isEnabled());

    show(page, "en_vin_lo_alert", 1);
    EXPECT_TRUE(page.qmlVIN->threshold_low_on());
    EXPECT_TRUE(lo.label_check_box->isChecked());
    show(page, "en_vin_lo_alert", 0);
    EXPECT_FALSE(page.qmlVIN->threshold_low_on());
    EXPECT_FALSE(lo.label_check_box->isChecked());
    QCoreApplication::processEvents();
    EXPECT_FALSE(console.contains("Write en_vin_lo_alert"));

    // A field the widget does not show changes nothing.
    binding_of(*page.qmlVIN)->update_Message("vout", 5);
    EXPECT_EQ(page.qmlVIN->value(), 0.0);
    EXPECT_EQ(page.qmlVOUT->value(), 0.0);
}

// A chip that does not answer leaves every alert box as it was built; each title must fit in
// that state as much as in the two that the alert field sets.
TEST_F(DashboardPage, EveryAlertTitleFitsItsBoxRaisedIdleAndNeverUpdated) {
    Ui_Dashboard& page = start();
    const QList<alert_box*> boxes = page.findChildren<alert_box*>();
    ASSERT_EQ(boxes.size(), 11);
    for (const char* state : {"never updated", "raised", "idle"}) {
        for (alert_box* box : boxes) {
            if (state == std::string("raised")) {
                box->updateMessage(true);
            } else if (state == std::string("idle")) {
                box->updateMessage(false);
            }
            const QString where = box->label_limit_text->objectName() + " " + state;
            EXPECT_TRUE(fits(*box->label_title)) << where.toStdString();
            EXPECT_LE(box->label_title->width(), box->width()) << where.toStdString();
        }
    }
}

// The widest limits the fields hold, read back: each entry shows the number from its first
// digit, and has the room for all of it inside its box.
TEST_F(DashboardPage, ALimitEntryShowsTheWidestValuesOfItsFieldWholeFromTheStart) {
    Ui_Dashboard& page = start();
    struct case_t {
        std::string field;
        alert_box* box;
        double limit;
        QString text;
    };
    const std::vector<case_t> cases = {
        {"vin_hi_alert_limit", page.qmlVIN->alerts_HI, 12.34, "12.34"},
        {"vout_lo_alert_limit", page.qmlVOUT->alerts_LO, 54.16, "54.16"},  // raw 32767
        {"vin_lo_alert_limit", page.qmlVIN->alerts_LO, -54.04, "-54.04"},
        {"vbat_hi_alert_limit", page.qmlVBAT->alerts_HI, -6.3, "-6.3"},
        {"ibat_lo_alert_limit", page.qmlIBAT->alerts_LO, -4.8, "-4.8"},
        {"thermistor_voltage_lo_alert_limit", page.thermometer_D_NTC->alerts_HI, 2565, "2565"},
        {"thermistor_voltage_hi_alert_limit", page.thermometer_D_NTC->alerts_LO, -235, "-235"},
        {"die_temp_hi_alert_limit", page.thermometer_D_TDIE->alerts_HI, -968, "-968"},
    };
    for (const auto& c : cases) {
        show(page, c.field, c.limit);
        QLineEdit& entry = *c.box->label_limit_text;
        EXPECT_EQ(entry.text(), c.text) << c.field;
        EXPECT_EQ(entry.cursorPosition(), 0) << c.field;
        EXPECT_LE(QFontMetrics(entry.font()).horizontalAdvance(c.text), text_room(entry))
            << c.field;
        c.box->label_frame->layout()->activate();
        EXPECT_TRUE(c.box->label_frame->contentsRect().contains(entry.geometry())) << c.field;
    }
}

// A board that does not reply sends a map of time-outs: the status bar says so, and the page
// keeps showing what it showed, without a word on the console.
TEST_F(DashboardPage, ATimeOutMapThroughTheMainWindowChangesNoWidget) {
    Ui_Dashboard& page = start();
    Ui_MainWindow& window = *app->window();
    app->worker()->stop();  // no batch of the refresh comes in between
    show(page, "vin", 12.5);
    show(page, "vin_hi_alert", 1);
    show(page, "en_vin_lo_alert", 1);
    show(page, "vin_lo_alert_limit", 4.5);
    show(page, "charger_state", "cc_cv_charge");
    show(page, "thermistor_voltage", 25.0);
    const std::vector<QString> before = shown_state(page);

    const error_ptr late = receive_timeout("No timely response packet").clone();
    channel_data_map timed_out;
    for (const auto& [name, widget] : window.lst_wdgt_objs_dict) {
        timed_out[name] = late;
    }
    ASSERT_EQ(timed_out.size(), 51U);
    window.draw_channel_data(timed_out);
    EXPECT_EQ(shown_state(page), before);
    EXPECT_FALSE(console.contains("Cannot show")) << console.all();

    // Nor does any widget throw on a value it cannot show, should one reach it (a text is a
    // value only for the fields shown by their preset names).
    for (const auto& [name, widget] : window.lst_wdgt_objs_dict) {
        std::vector<value> odd = {late, value()};
        if (!shown_with_presets(name)) {
            odd.push_back("not a number");
        }
        for (const value& v : odd) {
            EXPECT_NO_THROW(binding_of(*widget)->update_Message(name, v)) << name;
        }
    }
    EXPECT_EQ(shown_state(page), before);
}

TEST_F(DashboardPage, TooltipsReachTheControlOfTheirField) {
    Ui_Dashboard& page = start();
    alert_box& lo = *page.qmlVIN->alerts_LO;
    struct case_t {
        std::string field;
        QWidget* gets;
    };
    const std::vector<case_t> cases = {
        {"vin_lo_alert", lo.label_push_button},
        {"en_vin_lo_alert", lo.label_check_box},
        {"vin_lo_alert_limit", lo.label_limit_text},
        {"vin", page.qmlVIN},
    };
    const std::vector<QWidget*> all = {lo.label_push_button, lo.label_check_box,
                                       lo.label_limit_text, page.qmlVIN};
    for (const auto& c : cases) {
        for (QWidget* w : all) {
            w->setToolTip("");
        }
        binding_of(*page.qmlVIN)->update_ToolTip(c.field, "help");
        for (QWidget* w : all) {
            EXPECT_EQ(w->toolTip() == "help", w == c.gets) << c.field;
        }
    }
    // The tab change gave every shown field its help text.
    EXPECT_NE(page.text_D_Charger_State->toolTip().indexOf("charger_state"), -1);
    EXPECT_NE(page.qmlIBAT->alerts_LO->label_check_box->toolTip().indexOf("en_ibat_lo_alert"), -1);
    EXPECT_NE(page.lcd_D_CV_HMS->toolTip().indexOf("tcvtimer"), -1);
    EXPECT_EQ(page.lcd_D_CT_DY->toolTip(), page.lcd_D_CT_HM->toolTip());
}

TEST_F(DashboardPage, BoxesSitLeftOrRightAndNameTheirUnit) {
    Ui_Dashboard& page = start();
    EXPECT_TRUE(page.qmlVIN->alerts_LO->label_title->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(page.qmlVIN->alerts_HI->label_title->alignment() & Qt::AlignRight);
    EXPECT_EQ(page.thermometer_D_NTC->alerts_HI->label_limit_title->text(), "Lim(\u00B0C):");
    EXPECT_EQ(page.qmlIIN->alerts_HI->label_limit_title->text(), "Lim(A):");
    EXPECT_FALSE(page.qmlIIN->alerts_LO);
    EXPECT_FALSE(page.qmlIBAT->alerts_HI);
    EXPECT_FALSE(page.thermometer_D_TDIE->alerts_LO);
}

TEST_F(DashboardPage, TimersShowTheTimeThatRemainsAndTheirStatus) {
    Ui_Dashboard& page = start("KP0");
    EXPECT_EQ(page.label_D_CV->text(), "CV Timer:");
    EXPECT_EQ(page.label_D_CV_TM->text(), timer_idle_text);
    EXPECT_EQ(page.label_D_CT_TM->text(), timer_disabled_text);
    EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CV_HMS), "00:00:00");
    EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CT_DY), "00");
    EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CT_HM), "00:00");

    show(page, "max_cv_time", 14400);
    show(page, "tcvtimer", 3600);
    EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CV_HMS), "03:00:00");
    show(page, "max_cv_time", 1800);  // lowered while it runs: run out, not wrapped
    show(page, "tcvtimer", 3600);
    EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CV_HMS), "00:00:00");

    struct case_t {
        long maximum;
        value state;
        long elapsed;
        QString days;
        QString hm;
        QString status;
    };
    const std::vector<case_t> cases = {
        {1800, "cc_cv_charge", 60, "01", "05:00", timer_running_text},
        {65535, "charger_suspended", 0, "45", "12:15", timer_idle_text},
        {0, "cc_cv_charge", 0, "00", "00:00", timer_disabled_text},
        {100, "cc_cv_charge", 400, "00", "00:00", timer_running_text},
    };
    for (const auto& c : cases) {
        show(page, "charger_state", c.state);
        show(page, "max_charge_time", c.maximum);
        show(page, "tchargetimer", c.elapsed);
        EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CT_DY), c.days) << c.maximum;
        EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CT_HM), c.hm) << c.maximum;
        EXPECT_EQ(page.label_D_CT_TM->text(), c.status) << c.maximum;
    }

    show(page, "charge_status", "constant_voltage");
    EXPECT_EQ(page.label_D_CV_TM->text(), timer_running_text);
    show(page, "charge_status", "constant_current");
    EXPECT_EQ(page.label_D_CV_TM->text(), timer_idle_text);

    page.lcd_D_CV_HMS->setToolTip("kept");
    binding_of(*page.lcd_D_CV_HMS)->update_ToolTip("max_cv_time", "ignored");
    EXPECT_EQ(page.lcd_D_CV_HMS->toolTip(), "kept");
}

TEST_F(DashboardPage, LeadAcidBoardsShowAbsorbAndEqualizeTimers) {
    Ui_Dashboard& page = start("YR1");
    EXPECT_EQ(page.label_D_CV->text(), "Absorb Timer:");
    EXPECT_EQ(page.label_D_CT->text(), "Equalize Timer:");
    EXPECT_FALSE(page.lcd_D_CT_DY);
    EXPECT_EQ(page.label_D_CT_DY->text(), "Hrs");
    EXPECT_EQ(page.label_D_CT_HR->text(), "Mins");
    EXPECT_EQ(page.label_D_CT_MN->text(), "Secs");
    EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CT_HM), "00:00:00");

    show(page, "max_equalize_time", 3600);
    struct case_t {
        value state;
        QString status;
    };
    for (const auto& c : std::vector<case_t>{{"equalize_charge", timer_running_text},
                                             {"absorb_charge", timer_idle_text},
                                             {"cc_cv_charge", timer_idle_text}}) {
        show(page, "charger_state", c.state);
        show(page, "tequalizetimer", 600);
        EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CT_HM), "00:50:00");
        EXPECT_EQ(page.label_D_CT_TM->text(), c.status) << c.state.text();
    }
    show(page, "max_absorb_time", 900);
    show(page, "tabsorbtimer", 1000);
    EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CV_HMS), "00:00:00");
}

// The statuses follow what the chip counts: the LiFePO4 charge timer from the start of the cycle,
// absorb included; the lead-acid absorb timer in the absorb phase and not in float; and a first
// maximum of 0 reads " Disabled " where the map names 0 as off, and keeps the timer's rule
// elsewhere.
TEST_F(DashboardPage, TimerStatusesFollowWhatTheChipCounts) {
    constexpr int absorb_charge = 512, battery_detection = 2048, cc_cv_charge = 64, ntc_pause = 32;
    constexpr int constant_voltage = 1, constant_current = 2;
    struct case_t {
        std::string edition;
        channel_data_map raw;
        bool second;
        QString status;
    };
    const std::vector<case_t> cases = {
        {"WQ2X",
         {{"max_charge_time", 600}, {"charger_state", absorb_charge}, {"tchargetimer", 10}},
         true,
         timer_running_text},
        {"WQ2X",
         {{"max_charge_time", 600}, {"charger_state", battery_detection}, {"tchargetimer", 0}},
         true,
         timer_running_text},
        {"WQ2X",
         {{"max_charge_time", 600}, {"charger_state", ntc_pause}, {"tchargetimer", 10}},
         true,
         timer_idle_text},
        {"WQ2X",
         {{"max_cv_time", 3600},
          {"charger_state", cc_cv_charge},
          {"charge_status", constant_voltage},
          {"tcvtimer", 10}},
         false,
         timer_running_text},
        {"WQ2X",
         {{"max_cv_time", 0}, {"charge_status", constant_voltage}, {"tcvtimer", 10}},
         false,
         timer_disabled_text},
        {"KP0",
         {{"max_cv_time", 0},
          {"charger_state", cc_cv_charge},
          {"charge_status", constant_voltage},
          {"tcvtimer", 10}},
         false,
         timer_running_text},
        {"YR1",
         {{"max_absorb_time", 900},
          {"charger_state", absorb_charge},
          {"charge_status", constant_current},
          {"tabsorbtimer", 10}},
         false,
         timer_running_text},
        {"YR1",
         {{"max_absorb_time", 900},
          {"charger_state", cc_cv_charge},
          {"charge_status", constant_voltage},
          {"tabsorbtimer", 900}},
         false,
         timer_idle_text},
        {"YR1",
         {{"max_absorb_time", 0},
          {"charger_state", absorb_charge},
          {"charge_status", constant_voltage},
          {"tabsorbtimer", 10}},
         false,
         timer_running_text},
    };
    std::string started;
    Ui_Dashboard* page = nullptr;
    for (const auto& c : cases) {
        if (c.edition != started) {
            page = &restart(c.edition);
            started = c.edition;
            EXPECT_EQ(page->label_D_CV_TM->text(), timer_idle_text) << c.edition;  // reset
        }
        feed(c.raw);
        const QLabel& status = c.second ? *page->label_D_CT_TM : *page->label_D_CV_TM;
        EXPECT_EQ(status.text().toStdString(), c.status.toStdString())
            << c.edition << " " << page->label_value("charger_state").toStdString() << " "
            << page->label_value("charge_status").toStdString();
    }
}

// The chip counts tcvtimer in the constant-voltage phase of the CC/CV charge only: a LiFePO4
// absorb phase holds a constant voltage as well, and there the CV timer is not active. The
// charger state and the charge status come in either order within a batch.
TEST_F(DashboardPage, TheCvTimerIsActiveInTheConstantVoltagePhaseOfTheCcCvChargeOnly) {
    constexpr int absorb_charge = 512, cc_cv_charge = 64, battery_detection = 2048, ntc_pause = 32,
                  bat_missing_fault = 2;
    constexpr int constant_voltage = 1, constant_current = 2, none = 0;
    struct case_t {
        int state;
        int status;
        QString shown;
    };
    const std::vector<std::pair<std::string, std::vector<case_t>>> editions = {
        {"WQ2X",
         {{absorb_charge, constant_voltage, timer_idle_text},
          {absorb_charge, constant_current, timer_idle_text},
          {cc_cv_charge, constant_voltage, timer_running_text},
          {cc_cv_charge, constant_current, timer_idle_text},
          {battery_detection, none, timer_idle_text},
          {bat_missing_fault, none, timer_idle_text}}},
        {"KP0",
         {{cc_cv_charge, constant_voltage, timer_running_text},
          {cc_cv_charge, constant_current, timer_idle_text},
          {ntc_pause, none, timer_idle_text}}},
    };
    for (const auto& [edition, cases] : editions) {
        Ui_Dashboard& page = restart(edition);
        feed({{"max_cv_time", 3600}, {"tcvtimer", 0}});
        for (const auto& c : cases) {
            for (const bool state_first : {true, false}) {
                // Away from the case first, so that each order has something to change.
                feed({{"charger_state", cc_cv_charge}, {"charge_status", constant_current}});
                if (state_first) {
                    feed({{"charger_state", c.state}});
                    feed({{"charge_status", c.status}});
                } else {
                    feed({{"charge_status", c.status}});
                    feed({{"charger_state", c.state}});
                }
                EXPECT_EQ(page.label_D_CV_TM->text().toStdString(), c.shown.toStdString())
                    << edition << " " << page.label_value("charger_state").toStdString() << " "
                    << page.label_value("charge_status").toStdString();
            }
        }
        EXPECT_EQ(Ui_Dashboard::lcd_text(page.lcd_D_CV_HMS), "01:00:00") << edition;
    }
}

TEST_F(DashboardPage, EnClicksAndClrWriteTheEnableFieldInOrder) {
    Ui_Dashboard& page = start();
    QCheckBox* en = page.qmlVIN->alerts_LO->label_check_box;
    QTest::mouseClick(en, Qt::LeftButton);  // ticks: "1"
    QTest::mouseClick(en, Qt::LeftButton);  // unticks: "0"
    ASSERT_TRUE(QTest::qWaitFor([&] { return console.contains("Write en_vin_lo_alert to 0\n"); },
                                deadline_ms));
    EXPECT_LT(console.all().find("Write en_vin_lo_alert to 1\n"),
              console.all().find("Write en_vin_lo_alert to 0\n"));

    // CLR's two writes stay two, in order, also behind reads that wait.
    app->worker()->stop();
    app->worker()->read_channel_list({"vin"});
    alert_box& hi = *page.thermometer_D_NTC->alerts_HI;
    hi.updateMessage(true);
    QTest::mouseClick(hi.label_push_button, Qt::LeftButton);
    app->worker()->read_channel_list({"vin"});
    EXPECT_TRUE(hi.label_check_box->isChecked());
    app->worker()->restart();
    const std::string zero = "Write en_thermistor_voltage_lo_alert to 0\n";
    const std::string one = "Write en_thermistor_voltage_lo_alert to 1\n";
    ASSERT_TRUE(QTest::qWaitFor([&] { return console.contains(one); }, deadline_ms));
    const std::string all = console.all();
    ASSERT_NE(all.find(zero), std::string::npos);
    EXPECT_LT(all.find(zero), all.find(one));
    EXPECT_EQ(all.find(zero), all.rfind(zero));
    EXPECT_EQ(all.find(one), all.rfind(one));
    EXPECT_FALSE(console.contains("Write en_thermistor_voltage_hi_alert"));
}

TEST_F(DashboardPage, ALimitEntryWritesWhatTheFieldTakesAndSaysWhyItRefusesTheRest) {
    Ui_Dashboard& page = start();
    QSignalSpy writes(app->window(), &Ui_MainWindow::request_write_channel_list);
    QLineEdit* entry = page.qmlVBAT->alerts_HI->label_limit_text;
    entry->setFocus();
    entry->setText("4.1");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_FALSE(entry->hasFocus());
    ASSERT_EQ(writes.count(), 1);
    const auto written = writes.at(0).at(0).value<write_list>();
    ASSERT_EQ(written.size(), 1U);
    EXPECT_EQ(written[0].first, "vbat_hi_alert_limit");
    // The raw value is the typed 4.1 itself, to the field's resolution.
    const value back =
        app->window()->display_item("vbat_hi_alert_limit")->format(written[0].second, false);
    EXPECT_NEAR(back.as_real(), 4.1, 1e-3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return console.contains("Write vbat_hi_alert_limit to "); },
                                deadline_ms));

    entry->setText("four");
    QTest::keyClick(entry, Qt::Key_Return);
    const QString shown = app->window()->findChild<QLabel*>("statusBar_write_warning")->toolTip();
    EXPECT_EQ(shown, "VBAT HI ALERT limit: \"four\" is not a number.");
    EXPECT_EQ(writes.count(), 1);  // nothing more reaches the worker
    EXPECT_TRUE(
        console.contains("Traceback: cannot write \"four\" to vbat_hi_alert_limit: could "
                         "not convert string to float: 'four'"))
        << console.all();
}

// A text that a limit entry cannot take is told in the words of its alert box, short enough to be
// read whole on the status line at the window's own width and on a screen 1024 pixels wide.
TEST_F(DashboardPage, ARefusedLimitIsToldInItsBoxsWordsWholeOnTheStatusLine) {
    struct case_t {
        std::function<alert_box*(const Ui_Dashboard&)> box;
        QString typed;
        QString said;
    };
    const std::vector<case_t> cases = {
        {[](const Ui_Dashboard& p) { return p.qmlVIN->alerts_HI; }, "abc",
         "VIN HI ALERT limit: \"abc\" is not a number."},
        {[](const Ui_Dashboard& p) { return p.qmlVBAT->alerts_LO; }, "4,1",
         "VBAT LO ALERT limit: \"4,1\" is not a number."},
        {[](const Ui_Dashboard& p) { return p.thermometer_D_NTC->alerts_LO; }, "cold",
         "NTC LO ALERT limit: \"cold\" is not a number."},
        {[](const Ui_Dashboard& p) { return p.qmlIBAT->alerts_LO; }, "",
         "IBAT LO ALERT limit: \"\" is not a number."},
    };
    Ui_Dashboard& page = start();
    Ui_MainWindow& window = *app->window();
    auto* warning = window.findChild<QLabel*>("statusBar_write_warning");
    window.show();
    for (const QSize screen : {QSize(1920, 1080), QSize(1024, 768)}) {
        window.fit_to_screen(QRect(QPoint(0, 0), screen));
        const int wide = std::min(1080, screen.width() - 8);
        static_cast<void>(QTest::qWaitFor([&] { return window.width() == wide; }, deadline_ms));
        ASSERT_EQ(window.width(), wide);
        for (const auto& c : cases) {
            QLineEdit* entry = c.box(page)->label_limit_text;
            entry->setFocus();
            entry->setText(c.typed);
            QTest::keyClick(entry, Qt::Key_Return);
            EXPECT_EQ(warning->toolTip(), c.said);
            EXPECT_EQ(warning->text(), c.said) << wide;  // whole, no ellipsis
        }
    }
}

// A typed limit beyond what the field holds is written as the field's nearest end; the status
// line tells what was typed and what was written, in the entry's unit, and the entry shows what
// the chip holds.
TEST_F(DashboardPage, AClampedLimitSaysWhatWasWritten) {
    struct case_t {
        std::string edition;
        std::string field;
        QString typed;
        QString written;
        QString said;
    };
    const std::vector<case_t> cases = {
        {"YR1", "vbat_hi_alert_limit", "14.4", "12.61", "too high: the highest, 12.61 V/block"},
        {"KP0", "vout_lo_alert_limit", "99999", "54.16", "too high: the highest, 54.16 V"},
        {"WQ2X", "vbat_lo_alert_limit", "-20", "-6.3", "too low: the lowest, -6.3 V/cell"},
    };
    for (const auto& c : cases) {
        testing::reset_process_state();
        Ui_Dashboard& page = start(c.edition);
        QSignalSpy writes(app->window(), &Ui_MainWindow::request_write_channel_list);
        auto* entry = page.findChild<QLineEdit*>(QString::fromStdString(c.field));
        ASSERT_NE(entry, nullptr) << c.field;
        entry->setFocus();
        entry->setText(c.typed);
        QTest::keyClick(entry, Qt::Key_Return);
        ASSERT_EQ(writes.count(), 1) << c.field;
        const value raw = writes.at(0).at(0).value<write_list>().at(0).second;
        const QString said =
            app->window()->findChild<QLabel*>("statusBar_write_warning")->toolTip();
        EXPECT_EQ(said, c.typed + " is " + c.said + ", written");
        feed({{c.field, raw}});
        EXPECT_EQ(entry->text(), c.written) << c.field;
        app.reset();
        port.reset();
    }
}

TEST_F(DashboardPage, TheSmbalertIndicatorLatchesUntilClearSucceeds) {
    Ui_Dashboard& page = start();
    EXPECT_EQ(page.SMBAlert->text(), "No SMBAlert");
    EXPECT_FALSE(page.pushButton_D_Clear->isEnabled());
    page.handle_active_SMBAlert(true);
    page.handle_active_SMBAlert(false);
    EXPECT_EQ(page.SMBAlert->text(), "SMBAlert");
    EXPECT_TRUE(page.pushButton_D_Clear->isEnabled());

    // A failing alert-response read leaves it raised and says so.
    ara_fails = true;
    QTest::mouseClick(page.pushButton_D_Clear, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return console.contains("the SMBus alert response failed: no alert response"); },
        deadline_ms));
    EXPECT_EQ(page.SMBAlert->text(), "SMBAlert");
    EXPECT_TRUE(page.pushButton_D_Clear->isEnabled());

    // A good one clears it, read off the GUI thread.
    ara_fails = false;
    QTest::mouseClick(page.pushButton_D_Clear, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page.SMBAlert->text() == "No SMBAlert"; }, deadline_ms));
    EXPECT_EQ(ara_reads, 2);
    EXPECT_NE(ara_thread.load(), QThread::currentThread());
    EXPECT_FALSE(page.pushButton_D_Clear->isEnabled());

    // With the line still asserted, the next batch raises it again.
    line = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.SMBAlert->text() == "SMBAlert"; }, deadline_ms));
}

// The real page through passes of the application against the simulated board.
TEST(DashboardOnTheBoard, TheChargeCycleReachesTheGauges) {
    testing::reset_process_state();
    QTemporaryDir home;
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    auto script = [&](GUI_Application& app) {
        auto* page = static_cast<Ui_Dashboard*>(app.window()->Dashboard);
        ASSERT_NE(page, nullptr);
        const bool fed = QTest::qWaitFor(
            [&] {
                return page->qmlVIN->value() > 0 && page->qmlVBAT->value() > 0 &&
                       page->label_value("chem") != "Unknown" &&
                       page->label_value("charger_state") != "Unknown" &&
                       page->thermometer_D_NTC->value() != 0 &&
                       !page->qmlVIN->alerts_LO->label_limit_text->text().isEmpty();
            },
            deadline_ms);
        EXPECT_TRUE(fed);
        EXPECT_EQ(custom_widgets().gl_thermistor_voltage, page->thermometer_D_NTC->value());
        const int cells = custom_widgets().gl_cell_count;
        EXPECT_EQ(page->label_value("cell_count"), QString::number(cells));
        EXPECT_EQ(custom_widgets().gl_last_board_variant, "KP0");
        app.window()->close();
    };
    EXPECT_EQ(Tarvic_demo(testing::loop_on(home.path(), ports, dashboard_pages(), script)).run(),
              0);
    testing::reset_process_state();
}

}  // namespace
}  // namespace tarvic
