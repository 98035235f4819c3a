/*
 * Drives the browser's tab group against a simulated chip and checks what a person sees and what
 * traffic goes out. The fixture sends the group's read and write requests to a relay and passes
 * the relay's answers back, so a read made in a test comes back as values in the items. Some tests
 * cut that loop and put in their own answerer: a lambda that fails every read, or a background
 * worker whose writes throw. The helpers reduce the widgets to plain lists and counts, so that a
 * load, a save and a second load can be compared exactly.
 */
#include "browser/tab_group.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "browser/background_worker.h"
#include "browser/display_item.h"
#include "browser/display_item_group.h"
#include "browser/tab_view.h"
#include "browser/write_dialog.h"
#include "largest_settings.h"
#include "link/link_errors.h"
#include "link/serial_port.h"
#include "sim_chip.h"

namespace tarvic {
namespace {

// Walks the group's members in display order and keeps only the displayed ones: a heading becomes
// "# " plus its category, an item becomes its name. The sort and filter tests compare these lines
// rather than widgets.
std::vector<std::string> shown(const display_item_group& group) {
    std::vector<std::string> lines;
    for (const group_member* m : group.items()) {
        if (m->displayed()) {
            lines.push_back(m->is_heading() ? "# " + m->get_category() : m->get_name());
        }
    }
    return lines;
}

// Counts the node itself plus every descendant, recursively. A root with two leaf children gives 1
// + 1 + 1 = 3.
std::size_t elements_of(const data_store& node) {
    std::size_t count = 1;
    for (const auto& child : node.children()) {
        count += elements_of(*child);
    }
    return count;
}

// Members are built in the order they are declared, so sim exists before relay and tabs take its
// chip, and it is destroyed after them.
struct browser_on_board : testing::Test {
    browser_on_board() {
        // Requests go out to the relay and its answers come back to the tabs; a test that
        // disconnects one direction cuts only that half of the loop.
        QObject::connect(&tabs, &tab_group::request_read_channel_list, &relay,
                         &test::chip_relay::read_channel_list);
        QObject::connect(&tabs, &tab_group::request_write_channel_list, &relay,
                         &test::chip_relay::write_channel_list);
        QObject::connect(&relay, &test::chip_relay::channel_data_ready, &tabs,
                         &tab_group::receive_channel_data);
        // Shown so that layout, scroll ranges, visibility and focus are real for the tests that
        // depend on them.
        tabs.resize(1080, 760);
        tabs.show();
    }
    // Follows the current tab, so after a new tab is made current, view() and group() refer to the
    // new one.
    tab_view& view() { return *tabs.active_tab(); }
    display_item_group& group() { return *view().group(); }
    // Ticking a category box is what titles the tab and fills its group, as the first test shows.
    void check(const std::string& category) { view().selector()->box(category)->setChecked(true); }

    test::sim_chip sim;
    test::chip_relay relay{sim.chip};
    tab_group tabs{sim.chip};
};

// With no category ticked the tab is "Empty"; ticking two titles it with both names joined by a
// comma, usr_alert_enables first.
TEST_F(browser_on_board, checked_categories_name_the_tab_and_choose_and_sort_its_items) {
    EXPECT_EQ(tabs.tabText(0), "Empty");
    EXPECT_TRUE(shown(group()).empty());
    check("usr_status");
    check("usr_alert_enables");
    EXPECT_EQ(tabs.tabText(0), "usr_alert_enables, usr_status");

    const auto lines = shown(group());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "# usr_alert_enables");
    const auto second = std::find(lines.begin(), lines.end(), "# usr_status");
    ASSERT_NE(second, lines.end());
    // Items under the first heading must be in plain byte order, while those under usr_status are
    // compared by their upper-case forms, so that mixed-case names still count as ordered.
    EXPECT_TRUE(std::is_sorted(lines.begin() + 1, second));
    EXPECT_TRUE(std::is_sorted(second + 1, lines.end(), [](const auto& a, const auto& b) {
        return QString::fromStdString(a).toUpper() < QString::fromStdString(b).toUpper();
    }));
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it->front() != '#') {
            const auto category = group().find_item(*it)->get_category();
            EXPECT_TRUE(category == "usr_status" || category == "usr_alert_enables") << *it;
        }
    }

    // Without categorized sorting the two headings vanish, so there are exactly two fewer lines
    // and none of them starts with '#'.
    group().set_categorized_sort(false);
    const auto plain = shown(group());
    EXPECT_EQ(plain.size(), lines.size() - 2);
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(), [](auto& l) { return l[0] == '#'; }), 0);

    // Clearing every box empties the group and gives the tab back its "Empty" title.
    view().selector()->select_all(false);
    EXPECT_EQ(tabs.tabText(0), "Empty");
    EXPECT_TRUE(shown(group()).empty());
}

// An injected clock lets the test step time exactly: a second read-all at 999 ms is held back, and
// one at 1000 ms goes out.
TEST_F(browser_on_board, read_all_waits_a_second_for_an_unanswered_request) {
    check("usr_status");
    auto now = std::chrono::steady_clock::time_point{};
    group().set_clock([&] { return now; });
    QSignalSpy requests(&group(), &display_item_group::request_read_channel_list);
    // Only the answers back to the tabs are cut; requests still reach the relay, so the first
    // request stays unanswered.
    QObject::disconnect(&relay, nullptr, &tabs, nullptr);  // no answers arrive

    group().request_read_all();
    now += std::chrono::milliseconds(999);
    group().request_read_all();
    EXPECT_EQ(requests.size(), 1);
    now += std::chrono::milliseconds(1);
    group().request_read_all();
    EXPECT_EQ(requests.size(), 2);
    // The payload of the repeated request is the group's read-all list.
    EXPECT_EQ(requests.back().front().value<read_list>(), group().read_all_list());
}

// The test expects icharge_jeita_3 to be left unread ("None") while charge_current_setting gets a
// value.
TEST_F(browser_on_board, read_all_reads_the_shown_items_only) {
    check("charger_settings");
    QSignalSpy answers(&relay, &test::chip_relay::channel_data_ready);
    group().request_read_all();
    // The answer may already have arrived by the time the spy looks, so waiting happens only if
    // none has been seen yet; otherwise wait() would block until its timeout.
    ASSERT_TRUE(!answers.isEmpty() || answers.wait(10000));
    EXPECT_EQ(group().find_item("icharge_jeita_3")->text().toStdString(), "icharge_jeita_3: None");
    EXPECT_NE(group().find_item("charge_current_setting")->text().toStdString(),
              "charge_current_setting: None");
}

TEST_F(browser_on_board, the_wheel_scrolls_sideways_and_with_control_changes_the_font) {
    view().selector()->select_all(true);
    auto* area = view().findChild<QScrollArea*>();
    QScrollBar* bar = area->horizontalScrollBar();
    // The horizontal bar has a range only once the items laid out by select_all are wider than the
    // viewport.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    const QPoint inside(5, 5);
    // Returns whether the receiver took the turn; the user's own events travel on to the
    // parents while not taken, events sent here stop at the receiver.
    const auto turn = [&](QWidget* receiver, int delta, Qt::KeyboardModifiers keys) {
        // The angle delta is vertical: -120 is one downward notch, which the scroll area turns
        // into one horizontal single step.
        QWheelEvent wheel(inside, receiver->mapToGlobal(inside), {}, {0, delta}, Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(receiver, &wheel);
        return wheel.isAccepted();
    };
    const int points = group().font_size();
    // The group itself ignores a plain wheel turn, while the viewport accepts it and scrolls; with
    // Control held, the group accepts the turn, grows the font by one point and leaves the scroll
    // position alone.
    EXPECT_FALSE(turn(&group(), -120, Qt::NoModifier));
    EXPECT_TRUE(turn(area->viewport(), -120, Qt::NoModifier));
    EXPECT_EQ(bar->value(), bar->singleStep());
    EXPECT_EQ(group().font_size(), points);

    EXPECT_TRUE(turn(&group(), 120, Qt::ControlModifier));
    EXPECT_EQ(group().font_size(), points + 1);
    EXPECT_EQ(bar->value(), bar->singleStep());
}

// The category boxes' own area has something to scroll to exactly while a box is out of sight,
// however narrow its window; where one is, its scroll bar shows, and every box, those of the
// bottom row too, can be brought into view whole.
TEST(category_selector, scrolls_exactly_while_a_box_is_out_of_sight) {
    // Sweeps the width from 900 down to 300 pixels, one pixel at a time, and at each width
    // requires the bar to have a range exactly when some box is not wholly in view. The set of
    // states seen must hold both, so the sweep crosses the point where the boxes stop fitting.
    test::sim_chip sim;
    QWidget window;
    display_category_group selector(sim.chip, &window);
    window.show();
    auto* boxes = selector.findChild<QScrollArea*>();
    ASSERT_NE(boxes, nullptr);
    QWidget* view = boxes->viewport();
    QScrollBar* bar = boxes->horizontalScrollBar();
    const auto shown_whole = [&](const QCheckBox* box) {
        return view->rect().contains(QRect(box->mapTo(view, QPoint(0, 0)), box->size()));
    };
    const auto all_shown = [&] {
        const auto& categories = selector.get_categories();
        return std::all_of(categories.begin(), categories.end(), [&](const std::string& category) {
            return shown_whole(selector.box(category));
        });
    };
    std::set<bool> seen;
    for (int width = 900; width >= 300; --width) {
        selector.resize(width, selector.minimumSizeHint().height());
        ASSERT_EQ(bar->maximum() > 0, !all_shown()) << width << " px wide";
        seen.insert(all_shown());
    }
    EXPECT_EQ(seen, std::set<bool>({false, true}));

    // Qt may show the bar after the resize has been processed, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));
    EXPECT_EQ(boxes->verticalScrollBar()->maximum(), 0);  // the bar covers no row of boxes
    for (const std::string& category : selector.get_categories()) {
        QCheckBox* box = selector.box(category);
        // Zero margins, so a box counts as brought into view only when it fits the viewport
        // exactly.
        boxes->ensureWidgetVisible(box, 0, 0);
        EXPECT_TRUE(shown_whole(box)) << category;
    }
}

TEST_F(browser_on_board, control_r_reads_all) {
    check("usr_status");
    QSignalSpy requests(&group(), &display_item_group::request_read_channel_list);
    // The key press reaches the group only once its window is active and the group has focus;
    // without both, Ctrl+R would go elsewhere and no request would be sent.
    tabs.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tabs));
    group().setFocus();
    QTest::keyClick(&group(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(requests.size(), 1);
}

// After continuous read is switched off, the test waits for the last request in flight to be
// answered, then processes events once more; the read count must not grow, so no further cycle was
// scheduled.
TEST_F(browser_on_board, continuous_read_repeats_until_switched_off) {
    check("usr_status");
    group().set_continuous_read(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.reads >= 5; }, 5000));

    group().set_continuous_read(false);
    // The wait's result is ignored on purpose; the ASSERT after it reports the counts if they
    // never match.
    static_cast<void>(QTest::qWaitFor([&] { return relay.answered == relay.reads; }, 5000));
    ASSERT_EQ(relay.answered, relay.reads);
    const int reads = relay.reads;
    QCoreApplication::processEvents();
    EXPECT_EQ(relay.reads, reads);
}

// With continuous read on but nothing shown, no request is made within 50 ms; ticking a category
// afterwards starts the reads without switching continuous read on again.
TEST_F(browser_on_board, continuous_read_with_nothing_shown_makes_no_traffic_until_something_is) {
    group().set_continuous_read(true);
    QTest::qWait(50);
    EXPECT_EQ(relay.reads, 0);
    check("usr_status");
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.reads >= 3; }, 5000));
    group().set_continuous_read(false);
}

// Ten values arrive in one burst. Repainting is throttled, so the text may lag behind, but history
// keeps all ten in arrival order and the text ends on the last one.
TEST_F(browser_on_board, items_repaint_at_a_screens_pace_and_keep_every_value) {
    check("usr_status");
    display_item& vbat = *group().find_item("vbat");
    const auto shown = [&](int raw) {
        return QString::fromStdString("vbat: " + vbat.format_data_into_string(value(raw)));
    };
    QElapsedTimer feeding;
    feeding.start();
    for (int raw = 1; raw <= 10; ++raw) {
        tabs.receive_channel_data({{"vbat", raw}});
    }
    // The others wait for the next repaint, unless the values took longer than a repaint's
    // interval to come (a thread that lost the CPU): then a later one may show already.
    if (feeding.elapsed() < display_item_group::repaint_interval.count()) {
        EXPECT_EQ(vbat.text(), shown(1));
    }
    ASSERT_EQ(vbat.history().size(), 10u);
    for (int raw = 1; raw <= 10; ++raw) {
        EXPECT_EQ(vbat.history()[raw - 1].raw, value(raw));
    }
    EXPECT_TRUE(vbat.flashing());
    static_cast<void>(QTest::qWaitFor([&] { return vbat.text() == shown(10); }, 10000));
    ASSERT_EQ(vbat.text(), shown(10));
}

// Every read is answered with a port error on every requested name. The test expects continuous
// read to keep asking, but to wait about a refresh cycle between tries instead of asking again
// straight away.
TEST_F(browser_on_board, continuous_read_waits_a_refresh_cycle_after_a_read_that_failed) {
    check("usr_status");
    QObject::disconnect(&tabs, nullptr, &relay, nullptr);  // the board is gone
    const error_ptr gone = std::make_shared<port_error>("device disconnected");
    std::vector<qint64> read_at;  // milliseconds since the start
    QElapsedTimer clock;
    clock.start();
    QObject::connect(
        &tabs, &tab_group::request_read_channel_list, &tabs, [&](const read_list& names) {
            read_at.push_back(clock.elapsed());
            channel_data_map answer;
            for (const auto& name : names) {
                answer[name] = gone;
            }
            // The answer is captured by value because the lambda runs on a later event-loop turn,
            // after this map has gone out of scope; the zero-delay shot makes the failure arrive
            // asynchronously, as a real reply would.
            QTimer::singleShot(0, &tabs, [this, answer] { tabs.receive_channel_data(answer); });
        });
    group().set_continuous_read(true);
    // It keeps asking, however slow the machine ...
    ASSERT_TRUE(QTest::qWaitFor([&] { return read_at.size() >= 3; }, 10000));
    group().set_continuous_read(false);
    // ... once a cycle, not straight away: a slow machine only lengthens the pause, and Qt's
    // coarse timers may end it up to 5 % early.
    const qint64 pause = display_item_group::failed_read_pause.count() * 9 / 10;
    EXPECT_GE(read_at[1] - read_at[0], pause);
    EXPECT_GE(read_at[2] - read_at[1], pause);
}

// A background worker whose reads return nothing and whose writes throw an i2c error stands in for
// the board. write_failed is routed to the tab group, which must put a message naming the NACK
// into the item's write dialog.
TEST_F(browser_on_board, a_write_the_board_refuses_is_shown_in_its_write_dialog) {
    check("usr_alert_enables");
    background_worker worker(
        {[](const read_list&) { return channel_data_map{}; },
         [](const std::string&, const value&) { throw i2c_error("i2c NACK or error"); }});
    QObject::disconnect(&tabs, nullptr, &relay, nullptr);
    QObject::connect(&tabs, &tab_group::request_write_channel_list, &worker,
                     &background_worker::write_channel_list);
    QObject::connect(&worker, &background_worker::write_failed, &tabs,
                     &tab_group::show_write_failure);
    worker.start();
    display_item& item = *group().find_item("en_vin_lo_alert");
    item.display_write_dialog();
    write_channel_dialog& dialog = *item.get_write_dialog();
    dialog.set_value(std::string("1"));
    ASSERT_TRUE(dialog.write());
    static_cast<void>(QTest::qWaitFor(
        [&] {
            return QString::fromStdString(dialog.get_message()) ==
                   QString("Write of en_vin_lo_alert failed: the chip refused the write (NACK)");
        },
        5000));
    ASSERT_EQ(QString::fromStdString(dialog.get_message()),
              QString("Write of en_vin_lo_alert failed: the chip refused the write (NACK)"));
    // Stops the worker before its lambdas and the widgets it reports to are destroyed.
    worker.close();
}

// A removed or replaced tab is scheduled for deletion rather than deleted at once, so the test
// flushes deferred deletes before checking that its guarded pointer has been cleared.
TEST_F(browser_on_board, closed_tabs_and_tabs_replaced_by_a_load_are_destroyed) {
    check("usr_status");
    data_store stored("root");
    tabs.save(stored);
    QPointer<tab_view> first = &view();
    tabs.add_tab_view();
    QPointer<tab_view> second = &view();
    tabs.remove_tab(tabs.indexOf(second));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    ASSERT_FALSE(first.isNull());

    // Loading a saved state replaces the existing tab; the tab that loading creates is current and
    // titled from the stored category.
    tabs.load(stored);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.tabText(0), "usr_status");
    EXPECT_EQ(tabs.active_tab(), &view());
}

// The add-tab button makes a second tab current. Tabs become closable and movable only while there
// is more than one.
TEST_F(browser_on_board, a_second_tab_takes_the_answers_and_the_first_can_be_closed) {
    check("usr_status");
    tab_view& first = view();
    EXPECT_FALSE(tabs.tabsClosable());
    tabs.findChild<QToolButton*>()->click();
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_TRUE(tabs.tabsClosable());
    EXPECT_TRUE(tabs.isMovable());

    tab_view& second = view();
    second.selector()->box("usr_status")->setChecked(true);
    QSignalSpy answers(&relay, &test::chip_relay::channel_data_ready);
    // A read from the hidden first view still goes out, but the test expects only the current view
    // to receive its answer, so the first view's vbat stays "None".
    first.group()->request_read_all();  // a hidden view's read goes out, its answer does not come
    ASSERT_TRUE(!answers.isEmpty() || answers.wait(10000));
    EXPECT_EQ(first.group()->find_item("vbat")->text().toStdString(), "vbat: None");
    EXPECT_NE(second.group()->find_item("vbat")->text().toStdString(), "vbat: None");

    tabs.emit_use_read_presets(false);  // a tab-wide command reaches the current tab only
    EXPECT_FALSE(second.group()->find_item("vbat")->use_read_presets());
    EXPECT_TRUE(first.group()->find_item("vbat")->use_read_presets());

    // Passive data reaches every view, not only the current one, and the deque is drained; the
    // second call, with the deque now empty, must do nothing harmful.
    std::deque<channel_data_map> passive{{{"vbat", 7}}};
    tabs.receive_passive_channel_data(passive);  // every view sees a passive map
    EXPECT_TRUE(passive.empty());
    EXPECT_EQ(first.group()->find_item("vbat")->current_value(), value(7));
    EXPECT_EQ(second.group()->find_item("vbat")->current_value(), value(7));
    tabs.receive_passive_channel_data(passive);

    tabs.remove_tab(0);
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.active_tab(), &second);
    // Closing down to one tab makes the remaining tab active and turns closing off again.
    EXPECT_FALSE(tabs.tabsClosable());
}

// Double-clicking a tab, the category selector or the group adds no tab; only the double-click in
// the group sends a read-all.
TEST_F(browser_on_board, a_double_click_adds_a_tab_beside_the_tabs_and_reads_all_in_a_view) {
    check("usr_status");
    QSignalSpy reads(&group(), &display_item_group::request_read_channel_list);
    QTabBar* bar = tabs.tabBar();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QTest::mouseDClick(view().selector(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(&group(), Qt::LeftButton, {}, group().rect().bottomRight() - QPoint(5, 5));
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_EQ(reads.size(), 1);
    EXPECT_EQ(reads.front().front().value<read_list>(), group().read_all_list());

    // A double-click on the bar's row away from the tabs adds a tab and makes it current.
    QTest::mouseDClick(&tabs, Qt::LeftButton, {}, {tabs.width() / 2, bar->geometry().center().y()});
    EXPECT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.currentIndex(), 1);
}

// disconnect_tab stops the view's continuous read, and connect_tab restarts it without turning
// continuous read on again.
TEST_F(browser_on_board, a_view_switched_away_and_back_restarts_its_continuous_read) {
    check("usr_status");
    group().set_continuous_read(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.reads >= 2; }, 5000));
    tab_view* first = tabs.active_tab();
    tabs.disconnect_tab(first);
    static_cast<void>(QTest::qWaitFor([&] { return relay.answered == relay.reads; }, 5000));
    ASSERT_EQ(relay.answered, relay.reads);
    const int paused = relay.reads;
    QCoreApplication::processEvents();
    EXPECT_EQ(relay.reads, paused);

    tabs.connect_tab(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.reads >= paused + 3; }, 5000));
    group().set_continuous_read(false);
}

// Changes a format, a filter, a write dialog's increment and value, the font size and a second
// tab, then saves, loads into a new group and saves again.
TEST_F(browser_on_board, settings_round_trip_through_the_configuration_file) {
    check("charger_settings");
    display_item_group& first = group();
    display_item& item = *first.find_item("icharge_jeita_3");
    item.set_format(std::nullopt);
    item.set_iir(iir_setting::average());
    item.display_write_dialog();
    item.get_write_dialog()->set_increment("0.5");
    item.get_write_dialog()->set_value(std::string("25\u00b0C & <\"more\">"));
    first.change_font_size(2);
    tabs.add_tab_view()->selector()->box("usr_status")->setChecked(true);

    data_store saved("lab_gui");
    tabs.save(saved.add_child("tab_group"));
    const QByteArray file = saved.to_xml();
    // The degree sign is written as a character reference and the markup signs as entities, so the
    // stored value is still one attribute.
    EXPECT_TRUE(file.contains("25&#176;C &amp; &lt;&quot;more&quot;&gt;"));

    data_store read_back;
    read_back.from_xml(file);
    tab_group other(sim.chip);
    other.load(*read_back.get_child("tab_group"));
    ASSERT_EQ(other.count(), 2);
    EXPECT_EQ(other.tabText(0), "charger_settings");
    EXPECT_EQ(other.tabText(1), "usr_status");
    data_store again("lab_gui");
    other.save(again.add_child("tab_group"));
    // Byte-for-byte equality shows that a load followed by a save changes nothing.
    EXPECT_EQ(again.to_xml(), file);

    auto* loaded = qobject_cast<tab_view*>(other.widget(0))->group();
    EXPECT_EQ(loaded->font_size(), first.font_size());
    display_item* copy = loaded->find_item("icharge_jeita_3");
    EXPECT_FALSE(copy->get_format());
    EXPECT_EQ(copy->get_iir(), iir_setting::average());
    ASSERT_NE(copy->get_write_dialog(), nullptr);
    EXPECT_EQ(copy->get_write_dialog()->get_value(), "25\u00b0C & <\"more\">");
}

// Takes only the first tab's group and keeps display items, skipping headings through the dynamic
// cast.
std::vector<display_item*> items_of(const tab_group& tabs) {
    std::vector<display_item*> items;
    for (group_member* m : qobject_cast<tab_view*>(tabs.widget(0))->group()->items()) {
        if (auto* item = dynamic_cast<display_item*>(m)) {
            items.push_back(item);
        }
    }
    return items;
}

// What a write dialog shows, but for its place on the screen.
std::vector<std::string> shown_in(const write_channel_dialog& d) {
    // "-" stands for a box the dialog does not have, so dialogs without one still compare equal.
    const auto checked = [](const QCheckBox* box) {
        return box ? box->isChecked() ? "on" : "off" : "-";
    };
    return {d.windowTitle().toStdString(),
            d.get_value(),
            d.get_format().value_or("None"),
            d.format_list() ? d.format_list()->currentText().toStdString() : std::string("-"),
            checked(d.presets_box()),
            checked(d.link_format_box()),
            d.get_increment(),
            d.isVisible() ? "shown" : "hidden",
            std::to_string(d.width()) + "x" + std::to_string(d.height())};
}

// Most write dialogs that a settings file keeps are closed and never opened again: each is made
// only when it is first shown, from its stored settings, and until then they are saved back as
// they were read. Shown, it is the dialog that was stored open and closed again.
TEST_F(browser_on_board, write_dialogs_stored_closed_are_made_when_first_shown) {
    // Every write dialog is changed (increment, presets, linked format, position) and then closed,
    // so the file stores each one as closed.
    check("charger_settings");
    for (display_item* item : items_of(tabs)) {
        item->display_write_dialog();
        write_channel_dialog& d = *item->get_write_dialog();
        d.set_increment("0.5");
        if (d.presets_box()) {
            d.presets_box()->setChecked(false);
        }
        if (d.format_list()) {
            d.link_format_box()->setChecked(true);
            d.format_list()->setCurrentText("None");
        }
        d.move(d.pos() + QPoint(40, 30));
        d.close();
    }
    data_store stored("lab_gui");
    tabs.save(stored.add_child("tab_group"));
    const QByteArray file = stored.to_xml();
    const auto load = [&](tab_group& into, const QByteArray& xml) {
        data_store read_back;
        read_back.from_xml(xml);
        into.load(*read_back.get_child("tab_group"));
    };

    tab_group closed(sim.chip);
    // Loading that file must build no write dialog, and saving it again must reproduce the file
    // unchanged.
    load(closed, file);
    EXPECT_TRUE(closed.findChildren<write_channel_dialog*>().empty());
    data_store again("lab_gui");
    closed.save(again.add_child("tab_group"));
    EXPECT_EQ(again.to_xml(), file);

    tab_group open(sim.chip);
    // The same file with each visible flag set to True makes every dialog at load time; these
    // eager dialogs are what the lazily made ones are compared against.
    load(open, QByteArray(file).replace("name=\"visible\" value=\"False\"",
                                        "name=\"visible\" value=\"True\""));
    const std::vector<display_item*> lazy = items_of(closed);
    const std::vector<display_item*> eager = items_of(open);
    ASSERT_EQ(lazy.size(), eager.size());
    ASSERT_EQ(open.findChildren<write_channel_dialog*>().size(), eager.size());
    for (std::size_t i = 0; i < lazy.size(); ++i) {
        // Each eager dialog is closed first and both items receive the same value, so both are
        // then shown from the same state.
        eager[i]->get_write_dialog()->close();
        const channel_data_map data{{lazy[i]->get_name(), value(std::int64_t{1})}};
        lazy[i]->update_from_dict(data);
        eager[i]->update_from_dict(data);
        lazy[i]->display_write_dialog();
        eager[i]->display_write_dialog();
        ASSERT_NE(lazy[i]->get_write_dialog(), nullptr);
        EXPECT_EQ(shown_in(*lazy[i]->get_write_dialog()), shown_in(*eager[i]->get_write_dialog()));
    }
}

// The largest settings that the browser writes load, with room under the file's limits.
TEST_F(browser_on_board, the_largest_settings_the_browser_writes_load_with_room) {
    // The factor 2 means the largest file must use at most half of each limit, both in element
    // count and in bytes.
    const QByteArray file = test::largest_settings_file(sim.chip);
    data_store read_back;
    read_back.from_xml(file);
    EXPECT_LE(2 * elements_of(read_back), std::size_t{data_store::most_elements});
    EXPECT_LE(2 * file.size(), data_store::largest_file);
}

// A damaged or foreign settings file: what cannot apply is skipped, what can is read, and the
// browser stays usable.
TEST_F(browser_on_board, a_hostile_settings_tree_loads_what_it_can) {
    // The tree holds an empty tab, unknown and unnamed categories, unparsable and overflowing
    // numbers, unknown formats, items nested under the wrong item and a dialog placed at the
    // extreme coordinates.
    const int default_font = group().font_size();
    data_store tree;
    tree.from_xml(
        "<pair><pair name=\"tab_group\"><pair name=\"tab\"/><pair name=\"tab\"><pair "
        "name=\"tab_view\"><pair name=\"cat\"><pair name=\"categories\"><pair "
        "name=\"no_such_category\"/><pair/><pair name=\"charger_settings\"/></pair></pair><pair "
        "name=\"dig\"><pair name=\"display_group\"><pair name=\"continuous\" value=\"maybe\"/>"
        "<pair name=\"font_size\" value=\"1e309\"/><pair name=\"display_item\" "
        "value=\"no_such_field\"><pair name=\"display_item\" value=\"no_such_field\"/></pair>"
        "<pair name=\"display_item\" value=\"suspend_charger\"><pair name=\"display_item\" "
        "value=\"icharge_jeita_3\"/></pair><pair name=\"display_item\" "
        "value=\"icharge_jeita_3\"><pair name=\"display_item\" value=\"icharge_jeita_3\"><pair "
        "name=\"format\" value=\"no_such_format\"/><pair name=\"iir_setting\" value=\"65537\"/>"
        "<pair name=\"flash\" value=\"False\"/><pair name=\"write_dialog_container\" "
        "value=\"True\"><pair name=\"write_channel_dialog_data\" value=\"icharge_jeita_3\"><pair "
        "name=\"value\" value=\"&#181;\"/><pair name=\"format\" value=\"bogus\"/><pair "
        "name=\"increment\" value=\"1e309\"/><pair name=\"visible\" value=\"True\"/><pair "
        "name=\"xpos\" value=\"2147483647\"/><pair name=\"ypos\" value=\"-2147483648\"/></pair>"
        "</pair></pair></pair></pair></pair></pair></pair></pair></pair>");

    // The test expects what cannot apply to be dropped: the empty tab is titled "Empty", the font
    // stays at its default and the format falls back to "icharge".
    tabs.load(tree);
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), "Empty");
    EXPECT_EQ(tabs.tabText(1), "charger_settings");
    display_item_group& loaded = group();
    EXPECT_EQ(loaded.font_size(), default_font);
    display_item& item = *loaded.find_item("icharge_jeita_3");
    EXPECT_EQ(item.get_format(), "icharge");
    EXPECT_EQ(item.get_iir(), iir_setting::disabled());
    EXPECT_FALSE(item.flash_on_change());
    // suspend_charger's nested entry names another item, so the test expects its own flash setting
    // to stay at its default, on.
    EXPECT_TRUE(loaded.find_item("suspend_charger")->flash_on_change());
    write_channel_dialog* dialog = item.get_write_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->get_value(), "\u00b5");
    EXPECT_EQ(dialog->get_format(), "icharge");
    // The increment text is kept as written, yet increment() is false because the value cannot be
    // used.
    EXPECT_EQ(dialog->get_increment(), "1e309");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(QGuiApplication::screenAt(dialog->pos()), nullptr);  // not moved out of sight
    EXPECT_FALSE(dialog->increment());
    // Loading must not write anything to the chip.
    EXPECT_EQ(sim.writes, 0);
}

}  // namespace
}  // namespace tarvic
