// The JEITA tab in the main window as it opens on a laptop's screen (1024 x 768 or 1366 x 768, as
// the command line names it): the page fits the window's width, so that the only scroll bar left
// is the page's own vertical one; its strip and its chart take the width there is, up to what
// they ask for where there is room, and nothing of them is cut.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "jeita_window.h"

namespace tarvic {
namespace {

constexpr int deadline_ms = 10000;

// The strip and the chart as they are built where the window has room.
constexpr int strip_width = 1004;
constexpr int chart_width = 1000;

TEST_F(JeitaTab, ThePageFitsTheWindowsWidthWithItsStripAndChartWhole) {
    Ui_MainWindow& w = window();
    const QSize screen = w.screen()->availableGeometry().size();
    ASSERT_TRUE(screen == QSize(1024, 768) || screen == QSize(1366, 768))
        << "run with --screen=1024x768 or --screen=1366x768";
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.draw_channel_data({{"cell_count", 4}});
    w.tabWidget_A->setCurrentIndex(tab_index(w, "JEITA"));
    Ui_JEITA& page = jeita_of(w);
    auto* area = qobject_cast<QScrollArea*>(w.tabWidget_A->currentWidget());
    ASSERT_NE(area, nullptr);
    QWidget* view = area->viewport();
    // Laid out: the page, taller than the window leaves it, scrolls down, and it is as wide as
    // the view where it fits.
    static_cast<void>(QTest::qWaitFor(
        [&] { return area->verticalScrollBar()->maximum() > 0 && page.width() == view->width(); },
        deadline_ms));
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);

    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "on " << screen.width();
    QGroupBox& strip = *page.label_jeita();
    Scale_Graph& chart = *page.graph_jeita();
    EXPECT_EQ(strip.width(), std::min(strip_width, view->width()));
    EXPECT_EQ(chart.width(), std::min(chart_width, view->width()));
    // The strip is centred, and the chart's left edge lies under the strip's.
    const int strip_left = strip.mapTo(view, QPoint(0, 0)).x();
    EXPECT_EQ(strip_left, (view->width() - strip.width()) / 2);
    EXPECT_EQ(chart.mapTo(view, QPoint(0, 0)).x(), strip_left);
    QList<QWidget*> strip_widgets = strip.findChildren<QWidget*>();
    strip_widgets.append(&strip);
    for (const QWidget* widget : strip_widgets) {
        if (!widget->isVisible()) {
            continue;
        }
        const QRect shown(widget->mapTo(view, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(view->rect().contains(shown)) << widget->objectName().toStdString();
        if (const auto* caption = qobject_cast<const QLabel*>(widget)) {
            EXPECT_LE(QFontMetrics(caption->font()).horizontalAdvance(caption->text()),
                      caption->width())
                << caption->objectName().toStdString();
        }
    }
    // The chart's notices stand centred over the chart, whatever width it took.
    const auto notices = chart.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(notices.size(), 2);
    for (const QLabel* notice : notices) {
        EXPECT_EQ(notice->x(), 0) << notice->objectName().toStdString();
        EXPECT_EQ(notice->width(), chart.width()) << notice->objectName().toStdString();
    }
}

}  // namespace
}  // namespace tarvic
