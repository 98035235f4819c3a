/*
 * Checks the JEITA page against a chip object whose bus reads zeros, by feeding formatted values
 * through each widget's binding the way the main window does and then reading back entry texts,
 * recorded writes, warning signals and chart curves and axes. The fixture's build resets the page,
 * sets the shared cell count, takes the page from getInstance with a writer that records each
 * edit, and runs draw_00 then draw_10, which build the strip and the chart. The tests share state
 * through custom_widgets() and the shared thermistor reading, so the fixture puts both back to
 * known values around each test.
 */
#include "dashboard/jeita.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "console_capture.h"
#include "dashboard/ntc_temperature.h"
#include "dashboard/page_look.h"
#include "engine/tarvic.h"
#include "link/link_errors.h"
#include "maps/variants.h"
#include "shell/custom_widgets.h"

namespace tarvic {
namespace {

// A chip object of the module whose bus answers zeros: the page only reads its formats.
std::unique_ptr<Tarvic> quiet_chip(const std::string& module) {
    // Every bus read, whatever its two arguments, answers value(0), so each entry starts from a
    // zero reading.
    return std::make_unique<Tarvic>(variants::find_module(module),
                                    [](int, int) { return value(0); });
}

// One page built for `cells` cells; every edit lands in `written`.
class JeitaPage : public ::testing::Test {
  protected:
    // Starts each test at 0°C, so an open thermistor shared by an earlier test cannot leak into
    // the marker or the notice.
    JeitaPage() { share_thermistor_reading({.celsius = 0}); }
    // The cell count is a global that build and any fed cell_count change, so it is cleared for
    // the next test.
    ~JeitaPage() override { custom_widgets().gl_cell_count = 0; }

    // The cell count is set before getInstance and the two draws because the strip and the chart
    // are built for it; until draw_00 and draw_10 run, the page lists only itself and has no
    // chart.
    Ui_JEITA& build(int cells, const std::string& module = "Tarvic_KP0") {
        page.reset();  // the next getInstance makes a new page
        chip = quiet_chip(module);
        custom_widgets().gl_cell_count = cells;
        // The fixture takes ownership of the instance that getInstance returns by reference; the
        // writer keeps only the field and the text, not the entered value.
        page.reset(&Ui_JEITA::getInstance(
            [this](const std::string& field, const std::string& text, const entered_value&) {
                written.emplace_back(field, text);
            },
            chip.get()));
        page->draw_00();
        page->draw_10();
        return *page;
    }

    // What the main window does with a formatted value of the field.
    void feed(const std::string& field, const value& v) {
        // A field may be bound on several widgets, and each binding that lists the field gets the
        // value; widgets with no binding are skipped.
        for (QWidget* widget : page->active_wgt_list()) {
            auto* binding = binding_of(*widget);
            if (binding && binding->subObjectDict.contains(field)) {
                binding->update_Message(field, v);
            }
        }
    }

    // Gives the entry the keyboard focus, the way a click does.
    void focus(QLineEdit* edit) {
        // The entry can only take focus once its window is shown and active, and focus arrives
        // through events, hence the wait; a failed assert here ends only this helper, not the
        // test.
        page->show();
        QApplication::setActiveWindow(page.get());
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    }

    void type_and_return(const std::string& field, const QString& text) {
        QLineEdit* edit = page->entry(field);
        focus(edit);
        // The text is set first and the write happens only on Return, as ReturnWrites... checks.
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Members are destroyed in reverse order, so the page goes before the chip object it was
    // given.
    std::unique_ptr<Tarvic> chip;
    std::unique_ptr<Ui_JEITA> page;
    // Each (field, text) pair the page writes, in order.
    std::vector<std::pair<std::string, std::string>> written;
    testing::console_capture console;
};

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

std::vector<std::string> names_of(const std::vector<QWidget*>& widgets) {
    std::vector<std::string> names;
    for (QWidget* widget : widgets) {
        names.push_back(widget->objectName().toStdString());
    }
    return names;
}

// The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception type.
TEST_F(JeitaPage, WithoutAChipObjectThereIsNoPage) {
    EXPECT_THROW(
        {
            try {
                Ui_JEITA::getInstance({}, nullptr);
            } catch (const std::invalid_argument& failure) {
                EXPECT_STREQ(failure.what(), "Ui_JEITA - Channel Group is required....!");
                throw;
            }
        },
        std::invalid_argument);
}

TEST_F(JeitaPage, BeforeTheStripTheFirstCellCountIsAskedFor) {
    chip = quiet_chip("Tarvic_KP0");
    page.reset(&Ui_JEITA::getInstance({}, chip.get()));
    // Without draw_00 and draw_10 the page itself is the only bound widget, and it still takes
    // cell_count and thermistor_voltage.
    ASSERT_EQ(page->active_wgt_list(), std::vector<QWidget*>{page.get()});
    // With a page already alive, a null chip does not throw: the check applies only when a page is
    // made.
    EXPECT_EQ(&Ui_JEITA::getInstance({}, nullptr), page.get());  // one page at a time
    EXPECT_EQ(page->objectName(), "JEITA");
    EXPECT_EQ(page->minimumSize(), QSize(1024, 768));
    feed("cell_count", 4);
    EXPECT_EQ(custom_widgets().gl_cell_count, 4);
    feed("cell_count", "Unknown");
    EXPECT_EQ(custom_widgets().gl_cell_count, 0);
    feed("thermistor_voltage", -5.7);
    // -5.7 is kept rounded to the nearest whole number, -6.
    EXPECT_EQ(custom_widgets().gl_thermistor_voltage, -6);
    feed("thermistor_voltage", "open_thermistor");  // no temperature
    EXPECT_EQ(shared_ntc_temperature(), std::nullopt);
    EXPECT_EQ(custom_widgets().gl_thermistor_voltage, -6);  // the last one read
    feed("thermistor_voltage", 3.0);
    EXPECT_EQ(shared_ntc_temperature(), 3);
    page->draw_graph_jeita();  // nothing to draw on yet
    EXPECT_EQ(page->graph_jeita(), nullptr);
}

TEST_F(JeitaPage, TheStripListsItsEntriesFromColdToWarm) {
    build(4);
    const std::vector<std::string> expected = {
        "label_jeita",     "jeita_t1",        "vcharge_jeita_2", "icharge_jeita_2",
        "jeita_t2",        "vcharge_jeita_3", "icharge_jeita_3", "jeita_t3",
        "vcharge_jeita_4", "icharge_jeita_4", "jeita_t4",        "vcharge_jeita_5",
        "icharge_jeita_5", "jeita_t5",        "vcharge_jeita_6", "icharge_jeita_6",
        "jeita_t6"};
    // Five bands lie between six thresholds, each band listed as its voltage, then its current,
    // then the threshold that closes it.
    EXPECT_EQ(names_of(page->active_wgt_list()), expected);
    QGroupBox* strip = page->label_jeita();
    EXPECT_EQ(strip->size(), QSize(1004, 200));
    for (const char* tag : {"label_tag_R1", "label_tag_R7"}) {
        ASSERT_NE(strip->findChild<QLabel*>(tag), nullptr) << tag;
    }
    // Only the R1 and R7 tags are present; R2 is absent.
    EXPECT_EQ(strip->findChild<QLabel*>("label_tag_R2"), nullptr);
    EXPECT_EQ(strip->findChild<QGroupBox*>("label_gb_jeita_t3")->title(), " jeita_t3 ");
    EXPECT_EQ(strip->findChild<QLabel*>("label_unit_jeita_t3")->text(), QString::fromUtf8("°C"));
    EXPECT_EQ(strip->findChild<QLabel*>("label_unit_vcharge_jeita_4")->text(), "V");
    EXPECT_EQ(strip->findChild<QLabel*>("label_unit_icharge_jeita_4")->text(), "A");
    // From the zero chip, temperatures show as whole degrees and voltages with a decimal.
    EXPECT_EQ(page->entry("jeita_t1")->text(), "0");
    EXPECT_EQ(page->entry("vcharge_jeita_2")->text(), "0.0");
    EXPECT_EQ(page->graph_jeita()->size(), QSize(1000, 550));
}

TEST_F(JeitaPage, EntriesShowTheChipsValuesInTheirUnits) {
    build(3);
    struct shown {
        std::string field;
        value chip_value;
        QString text;
        double shown_value;
    };
    // Temperatures round half away from zero (44.5 to 45, -0.5 to -1); voltages show as the pack
    // value, per-cell value times 3 (4.2 to 12.6, 4.0 to 12.0); currents show as read, 3.20004
    // trimmed to 3.2.
    const std::vector<shown> cases = {
        {"jeita_t1", 44.5, "45", 45},        {"jeita_t2", -0.5, "-1", -1},
        {"jeita_t3", 10.4, "10", 10},        {"jeita_t4", 60, "60", 60},
        {"vcharge_jeita_2", 4.2, "12.6", 12.6}, {"vcharge_jeita_3", 4.0, "12.0", 12},
        {"icharge_jeita_2", 1.6, "1.6", 1.6}, {"icharge_jeita_3", 3.20004, "3.2", 3.2}};
    for (const auto& c : cases) {
        feed(c.field, c.chip_value);
        EXPECT_EQ(page->entry(c.field)->text(), c.text) << c.field;
        // value_of returns the value as shown, already scaled by the cell count.
        EXPECT_DOUBLE_EQ(page->value_of(c.field), c.shown_value) << c.field;
    }
    // A time-out handed on as it came is no value: the entry stays as it was.
    feed("vcharge_jeita_2", receive_timeout("late").clone());
    // The entry still holds the 4.2 × 3 = 12.6 fed before the time-out.
    EXPECT_EQ(page->entry("vcharge_jeita_2")->text(), "12.6");
}

// The widest values the fields hold (thresholds at the ends of the thermistor curve, a pack
// voltage of 7 cells with three decimals), each shown whole from its first character and inside
// its box.
TEST_F(JeitaPage, EveryEntryShowsTheWidestValuesOfItsFieldWhole) {
    build(7);
    struct shown {
        std::string field;
        double chip_value;
        QString text;
    };
    const std::vector<shown> cases = {{"jeita_t1", -235, "-235"},
                                      {"jeita_t6", 2565, "2565"},
                                      {"vcharge_jeita_2", 3.8125, "26.688"},
                                      {"icharge_jeita_6", 3.125, "3.125"}};
    for (const auto& c : cases) {
        feed(c.field, c.chip_value);
        QLineEdit& entry = *page->entry(c.field);
        EXPECT_EQ(entry.text(), c.text) << c.field;
        // A cursor at 0 keeps the first character in view however long the text.
        EXPECT_EQ(entry.cursorPosition(), 0) << c.field;
        EXPECT_LE(QFontMetrics(entry.font()).horizontalAdvance(c.text), text_room(entry))
            << c.field;
        QWidget& box = *entry.parentWidget();
        // Geometries only settle once the layout runs, and the page has not been shown.
        box.layout()->activate();
        EXPECT_TRUE(box.contentsRect().contains(entry.geometry())) << c.field;
    }
}

TEST_F(JeitaPage, WithoutACellCountVoltagesStayScaledForTheStripsCount) {
    build(4);
    // The fed count clears the global to 0, yet 4.1 still shows as 4.1 × 4 = 16.4, scaled by the
    // count the strip was built with.
    feed("cell_count", "Unknown");
    feed("vcharge_jeita_4", 4.1);
    EXPECT_EQ(page->entry("vcharge_jeita_4")->text(), "16.4");
}

TEST_F(JeitaPage, ReturnWritesTemperaturesAndCurrentsAsTypedAndVoltagesPerCell) {
    // Each row: cell count, field, text typed, text written. Voltages go out per cell (12.6 / 3 =
    // 4.2, 16 / 4 shown as 4.0); temperatures go out exactly as typed, leading space kept.
    const std::vector<std::tuple<int, std::string, QString, std::string>> cases = {
        {3, "vcharge_jeita_2", "12.6", "4.2"},
        {4, "vcharge_jeita_5", "16.8", "4.2"},
        {4, "vcharge_jeita_6", "16", "4.0"},
        {4, "jeita_t2", " 45", " 45"},
        {4, "icharge_jeita_3", "1.5", "1.5"}};
    for (const auto& [cells, field, typed, sent] : cases) {
        // Each row rebuilds the page, since the cell count differs between rows.
        build(cells);
        written.clear();
        type_and_return(field, typed);
        ASSERT_EQ(written.size(), 1u) << field;
        EXPECT_EQ(written[0], std::make_pair(field, sent));
        EXPECT_FALSE(page->entry(field)->hasFocus()) << field;  // released for the chip's value
    }
}

// A threshold that the chip holds beyond the thermistor's table, or out of order with a
// neighbour, is marked while the chip holds it, whoever wrote it: the reasons lead its tooltip,
// the status line is told once however many batches come, and told when it is over.
TEST_F(JeitaPage, ADoubtfulThresholdIsMarkedWhileTheChipHoldsIt) {
    build(2);
    for (int n = 1; n <= 6; ++n) {
        const std::string field = "jeita_t" + std::to_string(n);
        // Every threshold gets a known help tooltip, so the test can check that reasons are put
        // before it and the help is kept at its end.
        binding_of(*page->entry(field))
            ->update_ToolTip(field, "<p>help of " + text(field) + "</p>");
    }
    const QString beyond = QString::fromUtf8(
        "%1°C lies beyond the thermistor's table, -40 to 150°C: the chip gets an extrapolated "
        "reading.");
    const QString order =
        QString::fromUtf8("%1°C is %2 than %3: the thresholds rise from jeita_t1 to jeita_t6.");
    struct case_t {
        std::vector<double> held;
        std::map<std::string, QStringList> reasons;
        QString told;  // on the status line
    };
    // The chip's thermistor table spans -40 to 150°C; an out-of-order pair marks both neighbours,
    // each naming the other.
    const std::vector<case_t> cases = {
        {{0, 10, 40, 45, 50, 60}, {}, ""},
        {{999, 10, 40, 45, 50, 60},
         {{"jeita_t1", {beyond.arg(999), order.arg("999", "warmer", "jeita_t2 at 10°C")}},
          {"jeita_t2", {order.arg("10", "colder", "jeita_t1 at 999°C")}}},
         QString::fromUtf8("jeita_t1 999°C: beyond the thermistor's table (-40 to 150°C), warmer "
                           "than jeita_t2 (10°C)")},
        {{-45, 10, 40, 45, 50, 60},
         {{"jeita_t1", {beyond.arg(-45)}}},
         QString::fromUtf8("jeita_t1 -45°C: beyond the thermistor's table (-40 to 150°C)")},
        {{0, 10, 40, 39, 50, 151},
         {{"jeita_t3", {order.arg("40", "warmer", "jeita_t4 at 39°C")}},
          {"jeita_t4", {order.arg("39", "colder", "jeita_t3 at 40°C")}},
          {"jeita_t6", {beyond.arg(151)}}},
         QString::fromUtf8("jeita_t3 40°C: warmer than jeita_t4 (39°C); jeita_t6 151°C: beyond "
                           "the thermistor's table (-40 to 150°C)")},
        {{0, 10, 40, 45, 50, 60}, {}, ""},  // sound again
    };
    // warning carries the status line text; warning_over signals that a past warning has ended.
    QSignalSpy told(page.get(), &jeita_page::warning);
    QSignalSpy over(page.get(), &jeita_page::warning_over);
    QString told_before;
    for (const auto& c : cases) {
        told.clear();
        over.clear();
        // Five identical batches, each ending in a chart draw, check that repeated readings do not
        // tell the status line again.
        for (int batch = 0; batch < 5; ++batch) {
            for (int n = 1; n <= 6; ++n) {
                feed("jeita_t" + std::to_string(n), c.held[n - 1]);
            }
            page->draw_graph_jeita();
        }
        for (int n = 1; n <= 6; ++n) {
            const std::string field = "jeita_t" + std::to_string(n);
            const QLineEdit& entry = *page->entry(field);
            const QString help = "<p>help of " + text(field) + "</p>";
            const auto reasons = c.reasons.find(field);
            if (reasons == c.reasons.end()) {
                EXPECT_FALSE(entry.styleSheet().contains("#FFD966")) << field;
                EXPECT_EQ(entry.toolTip(), help);
                continue;
            }
            // #FFD966 in the style sheet is the mark of a doubtful threshold.
            EXPECT_TRUE(entry.styleSheet().contains("#FFD966")) << field;
            const QString tip = entry.toolTip();
            EXPECT_TRUE(tip.startsWith("<p><b>" + reasons->second.front().toHtmlEscaped()))
                << tip.toStdString();
            for (const QString& reason : reasons->second) {
                EXPECT_TRUE(tip.contains(reason.toHtmlEscaped())) << tip.toStdString();
            }
            EXPECT_TRUE(tip.endsWith(help)) << tip.toStdString();
        }
        if (c.told.isEmpty()) {
            EXPECT_EQ(told.count(), 0);
            // warning_over is expected once only when the case before was warned about, as in the
            // last, sound case.
            EXPECT_EQ(over.count(), told_before.isEmpty() ? 0 : 1);
        } else {
            ASSERT_EQ(told.count(), 1) << c.told.toStdString();  // once over five batches
            EXPECT_EQ(told.at(0).at(0).toString(), c.told);
        }
        // The out-of-order label shows only when some reason says warmer; the -45°C case is beyond
        // the table alone, and the label stays hidden.
        const bool out_of_order = c.told.contains("warmer");
        EXPECT_EQ(page->graph_jeita()->findChild<QLabel*>("label_thresholds_out_of_order")
                      ->isVisibleTo(page.get()),
                  out_of_order);
        told_before = c.told;
    }
}

TEST_F(JeitaPage, AnEntryBeingEditedKeepsItsTextWhileValueAndChartFollowTheChip) {
    build(4);
    QLineEdit* edit = page->entry("vcharge_jeita_2");
    focus(edit);
    // The half-typed text stands in the focused entry while the chip's value arrives.
    edit->setText("16.");
    feed("vcharge_jeita_2", 4.1);
    page->draw_graph_jeita();
    EXPECT_EQ(edit->text(), "16.");
    // 4.1 × 4 = 16.4 reaches value_of and the chart's first voltage point even though the entry
    // keeps 16.
    EXPECT_DOUBLE_EQ(page->value_of("vcharge_jeita_2"), 16.4);
    EXPECT_EQ(page->graph_jeita()->left_curves().front()->points().front(), QPointF(0, 16.4));
    feed("jeita_t1", 3.0);
    EXPECT_EQ(page->entry("jeita_t1")->text(), "3");  // only the focused entry keeps its text
}

TEST_F(JeitaPage, TheChartDrawsVoltageCurrentThenTheMarker) {
    // With one cell, voltages are drawn as read.
    build(1);
    const std::vector<double> thresholds{0, 10, 40, 45, 50, 60};
    const std::vector<double> volts{4.2, 4.2, 4.1, 4.1, 4.05};
    const std::vector<double> amps{1.0, 2.0, 2.0, 1.0, 0.5};
    for (int i = 0; i < 6; ++i) {
        feed("jeita_t" + std::to_string(i + 1), thresholds[i]);
    }
    for (int i = 0; i < 5; ++i) {
        feed("vcharge_jeita_" + std::to_string(i + 2), volts[i]);
        feed("icharge_jeita_" + std::to_string(i + 2), amps[i]);
    }
    feed("thermistor_voltage", 25.9);
    page->draw_graph_jeita();
    page->draw_graph_jeita();  // every batch draws anew, nothing piles up

    Scale_Graph& graph = *page->graph_jeita();
    ASSERT_EQ(graph.left_curves().size(), 2);
    // Each band's voltage spans its two thresholds, with a step of two points where the value
    // changes (at 40 and 50) and a single point where neighbours are equal (at 10 and 45).
    const QList<QPointF> voltage{{0, 4.2},  {10, 4.2}, {40, 4.2},  {40, 4.1},
                                 {45, 4.1}, {50, 4.1}, {50, 4.05}, {60, 4.05}};
    EXPECT_EQ(graph.left_curves()[0]->points(), voltage);  // one point for equal neighbours
    EXPECT_EQ(graph.left_curves()[0]->pen().color(), QColor("#FF0000"));
    // 25.9 is drawn at 26, from 3 to 5, the voltage axis range for one cell of this module.
    const QList<QPointF> marker{{26, 3}, {26, 5}};  // nearest degree, the axis's full height
    EXPECT_EQ(graph.left_curves()[1]->points(), marker);
    EXPECT_EQ(graph.left_curves()[1]->pen().color(), QColor("#006600"));
    ASSERT_EQ(graph.right_curves().size(), 1);
    const auto current = graph.right_curves()[0]->points();
    // The current curve starts and ends at zero at the ends of the temperature axis, -20 and 80,
    // and its third point is the first band's 1.0 A at jeita_t1.
    EXPECT_EQ(current.front(), QPointF(-20, 0));
    EXPECT_EQ(current[2], QPointF(0, 1.0));
    EXPECT_EQ(current.back(), QPointF(80, 0));
    EXPECT_EQ(graph.right_curves()[0]->pen().color(), QColor("#0000FF"));
}

// While the thermistor reads open, read by this page or by the Dashboard, the chart marks no
// temperature and says why; the marker comes back with the next temperature.
TEST_F(JeitaPage, AnOpenThermistorHidesTheMarkerAndTheChartSaysSo) {
    build(2);
    // The page is shown so that isVisible reflects the notice itself.
    page->show();
    const auto notice = [&] {
        return page->graph_jeita()->findChild<QLabel*>("label_thermistor_open");
    };
    // The marker is told apart from the voltage curve by its green pen and is the last left curve
    // when present.
    const auto marker_at = [&]() -> std::optional<double> {
        const auto& curves = page->graph_jeita()->left_curves();
        if (curves.empty() || curves.back()->pen().color() != QColor("#006600")) {
            return std::nullopt;
        }
        return curves.back()->points().front().x();
    };
    feed("thermistor_voltage", 25.0);
    page->draw_graph_jeita();
    ASSERT_EQ(marker_at(), 25);
    ASSERT_NE(notice(), nullptr);
    EXPECT_FALSE(notice()->isVisible());

    struct case_t {
        const char* by;
        std::function<void()> open;
    };
    // The open state comes either from the preset fed to this page or from the shared reading, and
    // each must hide the marker.
    for (const auto& c : std::vector<case_t>{
             {"this page", [&] { feed("thermistor_voltage", open_thermistor_preset); }},
             {"the Dashboard", [] { share_thermistor_reading({.open = true}); }}}) {
        c.open();
        page->draw_graph_jeita();
        EXPECT_EQ(marker_at(), std::nullopt) << c.by;
        // With no marker, only the voltage curve remains.
        EXPECT_EQ(page->graph_jeita()->left_curves().size(), 1) << c.by;  // the voltages alone
        EXPECT_TRUE(notice()->isVisible()) << c.by;
        EXPECT_EQ(notice()->text(), open_thermistor_notice) << c.by;

        // A fresh temperature brings the marker back and hides the notice in both cases.
        feed("thermistor_voltage", 31.0);
        page->draw_graph_jeita();
        EXPECT_EQ(marker_at(), 31) << c.by;
        EXPECT_FALSE(notice()->isVisible()) << c.by;
    }

    // A new cell count builds a new chart, which says so as well.
    share_thermistor_reading({.open = true});
    // The cell count changes and the strip and chart are drawn again, which builds a new chart
    // whose notice must take the open state too.
    custom_widgets().gl_cell_count = 3;
    page->draw_00();
    page->draw_10();
    page->draw_graph_jeita();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice()->isVisible(); }));  // shown with its chart
    EXPECT_EQ(marker_at(), std::nullopt);
}

TEST_F(JeitaPage, TheVoltageAxisSpansTheFamilysJeitaRangeForTheCellCount) {
    struct axis_case {
        std::string module;
        int cells;
        axis_range left;
    };
    // Each row is rebuilt with build, since the module and the cell count choose the voltage
    // range: for example 2 cells span 7 to 9 and 8 cells span 30 to 34 on the same module.
    const std::vector<axis_case> cases = {
        {"Tarvic_KP0", 1, {3, 5}},     {"Tarvic_KP0", 2, {7, 9}},
        {"Tarvic_KP2X", 3, {11, 13}},  {"Tarvic_KP0", 5, {19, 21}},
        {"Tarvic_KP3", 6, {22, 26}},   {"Tarvic_KP0", 8, {30, 34}},
        {"Tarvic_WQ2X", 1, {3, 4}},    {"Tarvic_WQ0", 4, {13, 16}},
        {"Tarvic_WQ2X", 5, {17, 19}}};  // 3.8 V x 5 is 19, not a volt more
    for (const auto& c : cases) {
        build(c.cells, c.module);
        const Scale_Graph& graph = *page->graph_jeita();
        EXPECT_EQ(graph.y_left_range().low, c.left.low) << c.module << " " << c.cells;
        EXPECT_EQ(graph.y_left_range().high, c.left.high) << c.module << " " << c.cells;
        // The current axis, 0 to 4, and the temperature axis, -20 to 80, stay the same for every
        // module and count.
        EXPECT_EQ(graph.y_right_range().low, 0);
        EXPECT_EQ(graph.y_right_range().high, 4);
        EXPECT_EQ(graph.x_range().low, -20);
        EXPECT_EQ(graph.x_range().high, 80);
    }
}

}  // namespace
}  // namespace tarvic
