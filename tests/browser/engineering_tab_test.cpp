#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "browser/display_item.h"
#include "browser/display_item_group.h"
#include "browser/tab_group.h"
#include "browser/tab_view.h"
#include "core/handover.h"
#include "shell/custom_widgets.h"
#include "shell/gui_application.h"
#include "shell/register_browser_tab.h"
#include "sim_chip.h"
#include "thread_spy.h"

namespace tarvic {
namespace {

constexpr int config_bits = 0x14;  // suspend_charger at bit 5

// A Dashboard of one label showing vbat, counting the values the main window gives it.
class vbat_page : public dashboard_page {
  public:
    explicit vbat_page(QWidget* parent = nullptr) : dashboard_page(parent), label_(this) {
        display_binding& binding = add_method(label_);
        binding.subObjectDict["vbat"] = &label_;
        binding.update_Message = [this](const std::string&, const value&) { ++updates; };
    }
    std::vector<QWidget*> active_wgt_list() const override {
        return {const_cast<QLabel*>(&label_)};
    }
    void handle_active_SMBAlert(bool) override {}

    int updates = 0;

  private:
    QLabel label_;
};

struct session_on_board : ::testing::Test {
    session_on_board() {
        config.paths.saves_dir = home.path();
        config.paths.install_dir = home.path();
        config.pages.dashboard = [this](Ui_MainWindow&, const Tarvic&, background_worker*) {
            dashboard = new vbat_page;
            return dashboard;
        };
        config.pages.engineering = register_browser_tab;
        config.board.board_recorded = [] { return false; };
        config.board.scan = [] {};
    }
    QTabWidget& tabs() { return *app->window()->tabWidget_A; }
    void show_tab(const QString& text) {
        for (int i = 0; i < tabs().count(); ++i) {
            if (tabs().tabText(i) == text) {
                tabs().setCurrentIndex(i);
            }
        }
        ASSERT_EQ(tabs().tabText(tabs().currentIndex()), text);
    }
    tab_group& browser() {
        return *static_cast<tab_group*>(app->window()->engineeringGuiTabs->widget);
    }
    // Runs `step` on the GUI thread between two of the worker's answers and waits for it. Qt
    // hands an answer to each of its receivers as an event of its own, so at an arbitrary moment
    // the view may have had an answer that another receiver has not had yet. A step posted from
    // the worker's own thread comes behind every event of the answers sent before it and ahead
    // of those of the answers sent after it.
    void between_answers(const std::function<void()>& step) {
        bool done = false;
        app->worker()->background_call([&] {
            handover::posting post;
            QMetaObject::invokeMethod(
                &browser(),
                [&] {
                    handover::received();
                    step();
                    done = true;
                },
                Qt::QueuedConnection);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    }
    // Keeps the worker answering for a while with maps that name vbat: sixteen reads of
    // different sets of fields, so that none is merged into another.
    void read_vbat_many_ways() {
        const read_list others = {"vin", "ibat", "iin", "chem"};
        for (unsigned mask = 0; mask < 16; ++mask) {
            read_list names{"vbat"};
            for (unsigned k = 0; k < others.size(); ++k) {
                if (mask & (1u << k)) {
                    names.push_back(others[k]);
                }
            }
            app->worker()->read_channel_list(names);
        }
    }

    QTemporaryDir home;
    test::sim_chip sim;
    session_config config;
    vbat_page* dashboard = nullptr;
    std::unique_ptr<GUI_Application> app;
};

TEST_F(session_on_board,
       the_engineering_tab_reads_for_itself_and_the_dashboard_refresh_comes_back) {
    app = std::make_unique<GUI_Application>(&sim.chip, config);
    ASSERT_EQ(tabs().tabText(tabs().currentIndex()), "Dashboard");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard->updates > 0; }, 5000));

    show_tab("Engineering");
    tab_view& view = *browser().active_tab();
    view.selector()->box("usr_status")->setChecked(true);
    view.selector()->box("system_settings")->setChecked(true);
    display_item& vbat = *view.group()->find_item("vbat");
    view.group()->request_read_all();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vbat.text() != "vbat: None"; }, 5000));

    // A write goes through the worker and is read back at once.
    display_item& suspend = *view.group()->find_item("suspend_charger");
    QSignalSpy reads(&browser(), &tab_group::request_read_channel_list);
    suspend.write_preset("True");
    EXPECT_EQ(reads.size(), 1);
    static_cast<void>(
        QTest::qWaitFor([&] { return suspend.text() == QString("suspend_charger: True"); }, 5000));
    ASSERT_EQ(suspend.text(), QString("suspend_charger: True"));
    EXPECT_EQ((sim.reg(config_bits) >> 5) & 1, 1);

    const int while_away = dashboard->updates;
    testing::thread_spy<channel_data_map> answers(app->worker(),
                                                  &background_worker::channel_data_ready);
    view.group()->request_read_all();
    ASSERT_TRUE(answers.wait_for(1));
    EXPECT_EQ(dashboard->updates, while_away);

    show_tab("Dashboard");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard->updates > while_away; }, 5000));
    app.reset();
}

// The window is smaller than the Engineering page needs (a screen smaller than a laptop's), so
// that the page scrolls both ways. A category box keeps the focus while the user looks at the
// Dashboard; back on the Engineering tab the page is where the user left it and the names are
// whole.
TEST_F(session_on_board, the_engineering_page_comes_back_where_the_user_left_it) {
    app = std::make_unique<GUI_Application>(&sim.chip, config);
    Ui_MainWindow& window = *app->window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    show_tab("Engineering");
    auto* page = qobject_cast<QScrollArea*>(tabs().currentWidget());
    ASSERT_NE(page, nullptr);
    window.fit_to_screen(QRect(QPoint(0, 0), page->widget()->minimumSizeHint()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->horizontalScrollBar()->maximum() > 0; }, 5000));
    QScrollBar& down = *page->verticalScrollBar();
    down.setValue(down.maximum());  // down to the category boxes
    tab_view& view = *browser().active_tab();
    QCheckBox* box = view.selector()->box("usr_alert_limit");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));  // its tick box
    ASSERT_TRUE(box->isChecked());
    ASSERT_TRUE(box->hasFocus());
    const auto place = [page] {
        return QPoint(page->horizontalScrollBar()->value(), page->verticalScrollBar()->value());
    };
    const QPoint left_at = place();

    show_tab("Dashboard");
    show_tab("Engineering");
    EXPECT_EQ(place(), left_at);
    const display_item& name = *view.group()->find_item("vin_hi_alert_limit");
    EXPECT_GE(name.mapTo(page->viewport(), QPoint(0, 0)).x(), 0);

    // Tab takes the focus to the next box, and the page scrolls to show it whole.
    QTest::keyClick(box, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_EQ(next, view.selector()->box("usr_status"));
    const QRect shown(next->mapTo(page->viewport(), QPoint(0, 0)), next->size());
    EXPECT_TRUE(page->viewport()->rect().contains(shown));
    app.reset();
}

// Whether the user sees the whole of `widget`: nothing around it cuts it, and it has the room its
// text asks for.
bool whole(const QWidget& widget) {
    return widget.visibleRegion().boundingRect() == widget.rect() &&
           widget.width() >= widget.sizeHint().width() &&
           widget.height() >= widget.sizeHint().height();
}

// On a 1024 x 768 laptop the Engineering page fits the window: its fields and its category boxes
// scroll in areas of their own, and Tab to the right-most box moves neither the page nor its
// first column and caption out of sight.
TEST_F(session_on_board, the_engineering_page_fits_a_laptop_window_and_only_its_own_areas_scroll) {
    app = std::make_unique<GUI_Application>(&sim.chip, config);
    Ui_MainWindow& window = *app->window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(window.screen()->availableGeometry().size(), QSize(1024, 768));
    show_tab("Engineering");
    auto* page = qobject_cast<QScrollArea*>(tabs().currentWidget());
    ASSERT_NE(page, nullptr);
    tab_view& view = *browser().active_tab();
    view.selector()->select_all(true);
    std::vector<QWidget*> first_column;
    for (group_member* member : view.group()->items()) {
        if (member->displayed() && member->column() == 0) {
            first_column.push_back(member->widget());
        }
    }
    ASSERT_GT(first_column.size(), 5u);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(first_column.begin(), first_column.end(), [](const QWidget* item) {
                return item->width() >= item->sizeHint().width();
            });
        },
        5000));  // laid out
    EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);

    const std::vector<std::string>& categories = view.selector()->get_categories();
    const std::size_t rows = display_category_group::MAX_CAT_ROWS;
    const std::size_t top_right = (categories.size() - 1) / rows * rows;
    ASSERT_GT(top_right, 0u);
    QCheckBox* before = view.selector()->box(categories[top_right - 1]);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCheckBox* right_most = view.selector()->box(categories[top_right]);
    ASSERT_EQ(QApplication::focusWidget(), right_most);
    EXPECT_EQ(page->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(whole(*right_most));  // the boxes' own area scrolled to it

    const auto captions = view.selector()->findChildren<QLabel*>();
    const auto caption = std::find_if(captions.begin(), captions.end(), [](const QLabel* label) {
        return label->text().contains("Categories:");
    });
    ASSERT_NE(caption, captions.end());
    EXPECT_TRUE(whole(**caption));
    for (const QWidget* item : first_column) {
        EXPECT_TRUE(whole(*item)) << item->property("text").toString().toStdString();
    }
    app.reset();
}

// The category boxes' own area shows a scroll bar only when there is something to scroll to: in
// the window on a 1024 px laptop screen, and on a 1366 px one, all its boxes fit.
TEST_F(session_on_board, the_category_boxes_show_no_scroll_bar_in_a_laptop_window_where_they_fit) {
    app = std::make_unique<GUI_Application>(&sim.chip, config);
    Ui_MainWindow& window = *app->window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    show_tab("Engineering");
    display_category_group& selector = *browser().active_tab()->selector();
    auto* boxes = selector.findChild<QScrollArea*>();
    ASSERT_NE(boxes, nullptr);
    for (const QSize screen : {QSize(1024, 768), QSize(1366, 768)}) {
        window.fit_to_screen(QRect(QPoint(0, 0), screen));
        const int wide = std::min(1080, screen.width() - 8);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == wide; }, 5000));
        EXPECT_EQ(boxes->horizontalScrollBar()->maximum(), 0) << screen.width();
        EXPECT_FALSE(boxes->horizontalScrollBar()->isVisible()) << screen.width();
        for (const std::string& category : selector.get_categories()) {
            EXPECT_TRUE(whole(*selector.box(category))) << category << " on " << screen.width();
        }
    }
    app.reset();
}

TEST_F(session_on_board, the_engineering_tab_tells_in_the_window_when_it_holds_its_most_tabs) {
    app = std::make_unique<GUI_Application>(&sim.chip, config);
    std::vector<QString> told;
    app->window()->dialogs.show_warning = [&told](QWidget*, const QString&, const QString& text) {
        told.push_back(text);
    };
    while (browser().count() < tab_group::most_tabs) {
        ASSERT_NE(browser().add_tab_view(), nullptr);
    }
    EXPECT_EQ(browser().add_tab_view(), nullptr);
    EXPECT_EQ(browser().count(), tab_group::most_tabs);
    EXPECT_EQ(told,
              std::vector<QString>{"The browser holds at most 32 tabs: close one to add another."});
    app.reset();
}

TEST_F(session_on_board, the_engineering_view_hears_the_worker_once_and_only_while_shown) {
    app = std::make_unique<GUI_Application>(&sim.chip, config);
    tab_view& view = *browser().active_tab();
    view.selector()->box("usr_status")->setChecked(true);
    display_item& vbat = *view.group()->find_item("vbat");
    const auto received = [&] {
        int count = 0;
        for (const auto& record : vbat.history()) {
            count += record.count;
        }
        return count;
    };
    bool engineering_shown = false;
    int naming_vbat = 0;  // counted on the GUI thread, after the view had its turn
    QObject::connect(app->worker(), &background_worker::channel_data_ready, &browser(),
                     [&](const channel_data_map& data) {
                         if (engineering_shown) {
                             naming_vbat += static_cast<int>(data.count("vbat"));
                         }
                     });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard->updates > 1; },
                                5000));  // Dashboard maps go past the view
    EXPECT_TRUE(vbat.history().empty());

    // Answers are on their way at every change of tab.
    read_vbat_many_ways();
    between_answers([&] {
        show_tab("Engineering");
        engineering_shown = true;
    });
    read_vbat_many_ways();
    view.group()->request_read_all();
    ASSERT_TRUE(QTest::qWaitFor([&] { return naming_vbat > 0; }, 5000));
    between_answers([&] {
        show_tab("Dashboard");
        engineering_shown = false;
    });
    EXPECT_EQ(received(), naming_vbat);

    const int when_left = received();
    const int updates = dashboard->updates;
    read_vbat_many_ways();
    between_answers([] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard->updates > updates + 1; }, 5000));
    EXPECT_EQ(received(), when_left);
    app.reset();
}

}  // namespace
}  // namespace tarvic
