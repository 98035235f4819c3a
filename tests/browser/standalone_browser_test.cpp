// The stand-alone register browser: its settings file across a restart, a damaged file at start,
// what Save Default tells, dumps of cached and new data, the read road through the worker, its
// menus, passive mode and the passive-data queue.

#include "browser/qlv_lab_gui_app.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <iostream>

#include <gtest/gtest.h>

#include "browser/background_worker.h"
#include "browser/chip_on_link.h"
#include "browser/display_item.h"
#include "browser/display_item_group.h"
#include "browser/elided_label.h"
#include "browser/tab_group.h"
#include "browser/tab_view.h"
#include "browser/window_place.h"
#include "browser/write_dialog.h"
#include "console_capture.h"
#include "link/board_io_evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"
#include "maps/board_io_tarvic_base.h"
#include "sim/in_process_port.h"
#include "sim_chip.h"
#include "small_disk.h"

namespace tarvic {
namespace {

std::vector<std::string> lines_of(const QString& file) {
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
    std::vector<std::string> lines;
    for (const QByteArray& line : in.readAll().split('\n')) {
        if (!line.isEmpty()) {
            lines.push_back(line.trimmed().toStdString());
        }
    }
    return lines;
}

void write_default_file(const QByteArray& tabs, const QByteArray& size = {}) {
    QFile file("default.guicfg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<pair name=\"lab_gui\"><pair name=\"tab_group\"><pair name=\"tab_group\">" + tabs +
               "</pair></pair><pair name=\"main_window\">" + size + "</pair></pair>");
}

// A stored tab that shows one category; `items` goes into its view's settings.
QByteArray stored_tab(const QByteArray& category, const QByteArray& items = {}) {
    return "<pair name=\"tab\"><pair name=\"tab_view\"><pair name=\"cat\"><pair "
           "name=\"categories\"><pair name=\"" +
           category + "\"/></pair></pair><pair name=\"dig\"><pair name=\"display_group\">" + items +
           "</pair></pair></pair></pair>";
}

std::vector<std::string> texts_of(QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* action : menu->actions()) {
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return texts;
}

// What lies in a file's place: a folder, or the file's bytes.
QByteArray what_is_at(const QString& path) {
    if (QFileInfo(path).isDir()) {
        return "a folder";
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : "nothing";
}

// The chip object as the program builds it: the older base map on the board link, here to a
// simulated board.
struct program_chip {
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    board_io::board_serial_info record;
    std::unique_ptr<Tarvic> chip = chip_on_link(
        maps::older_base_module(),
        std::make_shared<SMBus_Tramlet_interface>(
            std::make_shared<robust_serial>(board_io::board_connect_function(ports, record))));
};

// The browser runs in a folder of its own, where "default.guicfg" lives.
struct standalone_browser : ::testing::Test {
    standalone_browser() : previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~standalone_browser() override { QDir::setCurrent(previous); }

    std::unique_ptr<qlv_lab_gui_app> start() { return start(sim.chip); }
    // The dialogs answer from the start, so that what the loading of the settings file tells
    // the user is heard too.
    std::unique_ptr<qlv_lab_gui_app> start(const Tarvic& chip) {
        user_dialogs dialogs;
        dialogs.choose_save_file = [this](QWidget*, const QString&, const QString&, const QString&,
                                          user_dialogs::overwrite, user_dialogs::extension_case) {
            return user_dialogs::save_answer{next_file, chosen_filter};
        };
        dialogs.choose_open_file = [this](QWidget*, const QString&, const QString&,
                                          const QString&) { return next_file; };
        dialogs.show_warning = [this](QWidget*, const QString&, const QString& text) {
            warnings.push_back(text);
        };
        return std::make_unique<qlv_lab_gui_app>(chip, false,
                                                 qlv_lab_gui_main_window::default_file,
                                                 qlv_lab_gui_app::default_title, dialogs);
    }
    tab_view& view(qlv_lab_gui_app& app) { return *app.window()->tabs()->active_tab(); }
    // Shows the window, active as the user meets it, and finds the notice of its status bar that
    // tells what a file command did.
    static elided_label* show_with_file_notice(qlv_lab_gui_main_window& window) {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window.findChild<elided_label*>("statusBar_file_notice");
    }
    // The browser has no console: what it tells standard error, the window tells too.
    void expect_told(testing::console_capture& console, const QString& text) const {
        EXPECT_TRUE(console.contains(text.toStdString())) << console.all();
        EXPECT_EQ(warnings, std::vector<QString>{text});
    }

    QString previous;
    QTemporaryDir dir;
    test::sim_chip sim;
    QString next_file;
    QString chosen_filter;  // empty: the dialog's first filter
    std::vector<QString> warnings;
};

TEST_F(standalone_browser, save_default_and_a_restart_restore_tabs_and_window_size) {
    {
        auto app = start();
        EXPECT_EQ(app->window()->windowTitle(), "Customer Demoboard GUI");
        view(*app).selector()->box("usr_status")->setChecked(true);
        app->window()->tabs()->add_tab_view()->selector()->box("alerts")->setChecked(true);
        view(*app).group()->find_item("vbat_lo_alert")->setFlash(false);
        view(*app).group()->change_font_size(3);
        app->window()->resize(760, 540);
        app->window()->save_default();
    }
    data_store saved;
    saved.load("default.guicfg");
    EXPECT_EQ(saved.get_name(), "lab_gui");
    std::vector<std::string> children;
    for (const auto& child : saved.children()) {
        children.push_back(child->get_name().value_or("?"));
    }
    EXPECT_EQ(children, (std::vector<std::string>{"tab_group", "logger_container", "main_window"}));
    EXPECT_TRUE(saved.get_child("logger_container")->children().empty());
    EXPECT_EQ(saved.get_child("main_window")->get_child("size")->get("x"), "760");

    auto app = start();
    tab_group& tabs = *app->window()->tabs();
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), "usr_status");
    EXPECT_EQ(tabs.tabText(1), "alerts");
    EXPECT_EQ(app->window()->size(), QSize(760, 540));
    display_item_group& alerts = *view(*app).group();
    EXPECT_FALSE(alerts.find_item("vbat_lo_alert")->flash_on_change());
    EXPECT_TRUE(alerts.find_item("vbat_hi_alert")->flash_on_change());
    EXPECT_EQ(alerts.font_size(), QApplication::font().pointSize() + 3);
}

// Save Default (Ctrl+S) says on the status bar what it wrote and where, whole at the window's own
// width and with the file's name in a narrow one, until the window's next file command; a
// cancelled dialog is none.
TEST_F(standalone_browser, save_default_says_on_the_status_bar_what_it_wrote_and_where) {
    auto app = start();
    qlv_lab_gui_main_window& window = *app->window();
    elided_label* notice = show_with_file_notice(window);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    const QString file = QFileInfo(dir.path()).canonicalFilePath() + "/default.guicfg";
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_TRUE(notice->isVisible());
    const QString said = "Saved the tabs and the window size to " + file;
    EXPECT_EQ(notice->text(), said);
    EXPECT_TRUE(warnings.empty());
    // In a narrow window the middle of the text gives way: the file's name stays in view.
    window.resize(400, window.height());
    static_cast<void>(QTest::qWaitFor([&] { return notice->text() != said; }, 5000));
    EXPECT_TRUE(notice->text().contains(QChar(0x2026))) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().startsWith("Saved the")) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().endsWith("/default.guicfg")) << notice->text().toStdString();
    EXPECT_EQ(notice->toolTip(), said);

    next_file.clear();
    window.save_file_as();
    EXPECT_TRUE(notice->isVisible());
    next_file = dir.filePath("cached.txt");
    window.dump_cached_data();
    EXPECT_FALSE(notice->isVisible());
}

// Save Default that cannot write its file says why, with the file's full path, as Save As says
// it; what lies in the file's place stays as it was, and the notice of the save before is gone.
TEST_F(standalone_browser, save_default_that_cannot_write_says_why_and_keeps_what_was_there) {
    testing::small_disk disk(64);
    struct case_t {
        const char* what;
        QString folder;
        std::function<void()> plant;
        QString reason;
    };
    const std::vector<case_t> cases = {
        {"a folder in the place of the file", dir.path(),
         [] { ASSERT_TRUE(QFile::remove("default.guicfg") && QDir().mkdir("default.guicfg")); },
         "Filename refers to a directory"},
        {"a full disk", disk.path(), [&disk] { disk.fill(); },
         disk.mounted() ? "No space left on device" : "Permission denied"},
    };
    for (const case_t& c : cases) {
        if (c.folder == disk.path() && !disk.refusable()) {
            std::cout << "not tried, no small disk can be mounted here: " << c.what << "\n";
            continue;
        }
        QDir::setCurrent(c.folder);
        warnings.clear();
        auto app = start();
        qlv_lab_gui_main_window& window = *app->window();
        elided_label* notice = show_with_file_notice(window);
        ASSERT_NE(notice, nullptr);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(notice->isVisible()) << c.what;

        c.plant();
        const QString file = QFileInfo(c.folder).canonicalFilePath() + "/default.guicfg";
        const QByteArray there = what_is_at(file);
        window.tabs()->add_tab_view();  // settings that differ from the saved ones
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(warnings, std::vector<QString>{"Cannot write " + file + ": " + c.reason})
            << c.what;
        EXPECT_FALSE(notice->isVisible()) << c.what;
        EXPECT_EQ(what_is_at(file), there) << c.what;
    }
    QDir::setCurrent(dir.path());
}

TEST_F(standalone_browser, a_continuous_read_saved_on_reads_again_after_a_restart) {
    {
        auto app = start();
        view(*app).selector()->box("usr_status")->setChecked(true);
        view(*app).group()->set_continuous_read(true);
        app->window()->save_default();
    }
    auto app = start();
    const display_item& vbat = *view(*app).group()->find_item("vbat");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vbat.current_value().is_absent(); }, 5000));
    view(*app).group()->set_continuous_read(false);
}

TEST_F(standalone_browser, a_damaged_default_file_starts_with_one_empty_tab) {
    {
        auto app = start();
        app->window()->tabs()->add_tab_view();
        app->window()->save_default();
    }
    QFile file("default.guicfg");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\n<pair name=");
    file.close();
    testing::console_capture console;
    auto app = start();
    EXPECT_EQ(app->window()->tabs()->count(), 1);
    EXPECT_EQ(app->window()->tabs()->tabText(0), "Empty");
    EXPECT_TRUE(console.contains("default.guicfg")) << console.all();
    EXPECT_TRUE(console.contains("line 2")) << console.all();
    ASSERT_EQ(warnings.size(), 1u);  // the browser has no console: the window tells it
    EXPECT_TRUE(warnings[0].startsWith("default.guicfg: Not a valid settings file"))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].endsWith("line 2, column 11); the browser starts with one empty tab."))
        << warnings[0].toStdString();
}

// Every tab that "+" makes is saved and loaded again: "+" stops where a load stops, and says so.
TEST_F(standalone_browser, every_tab_made_with_plus_survives_save_default_and_a_restart) {
    constexpr int clicks = 40;
    {
        auto app = start();
        tab_group& tabs = *app->window()->tabs();
        auto* plus = qobject_cast<QToolButton*>(tabs.cornerWidget(Qt::TopRightCorner));
        ASSERT_NE(plus, nullptr);
        for (int i = 0; i < clicks; ++i) {
            QTest::mouseClick(plus, Qt::LeftButton);
        }
        ASSERT_EQ(tabs.count(), tab_group::most_tabs);
        EXPECT_EQ(warnings.size(), std::size_t{1 + clicks - tab_group::most_tabs});
        EXPECT_EQ(warnings.front(), "The browser holds at most 32 tabs: close one to add another.");
        view(*app).selector()->box("alerts")->setChecked(true);
        app->window()->save_default();
    }
    warnings.clear();
    auto app = start();
    const tab_group& tabs = *app->window()->tabs();
    ASSERT_EQ(tabs.count(), tab_group::most_tabs);
    EXPECT_EQ(tabs.tabText(tab_group::most_tabs - 1), "alerts");
    EXPECT_TRUE(warnings.empty());
}

// A settings file can ask for more than the program can build: what is bounded is told.
TEST_F(standalone_browser, a_file_of_thousands_of_tabs_loads_the_first_tabs_and_says_so) {
    write_default_file(stored_tab("alerts").repeated(2000));
    testing::console_capture console;
    auto app = start();
    const tab_group& tabs = *app->window()->tabs();
    ASSERT_EQ(tabs.count(), tab_group::most_tabs);
    EXPECT_EQ(tabs.tabText(tab_group::most_tabs - 1), "alerts");
    expect_told(console,
                "The settings hold 2000 tabs, more than the 32 that are loaded: tabs 33 to 2000 "
                "are left out.");
}

// A file of more elements than any settings hold is refused whole, told in the window, and left
// on the disk as it was.
TEST_F(standalone_browser, a_file_of_more_elements_than_settings_hold_is_refused_and_kept) {
    write_default_file(stored_tab("alerts") +
                       QByteArray("<pair/>").repeated(data_store::most_elements));
    QFile file("default.guicfg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        auto app = start();
        EXPECT_EQ(app->window()->tabs()->count(), 1);
        EXPECT_EQ(app->window()->tabs()->tabText(0), "Empty");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].startsWith(
            "default.guicfg: Not a valid settings file: more than 200000 elements, more than the "
            "browser's settings ever hold (line 1, column "))
            << warnings[0].toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(standalone_browser, settings_that_name_an_item_again_and_again_load_its_last_settings) {
    const QByteArray flash =
        "<pair name=\"display_item\" value=\"vbat_lo_alert\"><pair "
        "name=\"display_item\" value=\"vbat_lo_alert\"><pair "
        "name=\"flash\" value=\"";
    write_default_file(stored_tab("alerts", (flash + "True\"/></pair></pair>").repeated(5000) +
                                                flash + "False\"/></pair></pair>"));
    testing::console_capture console;
    auto app = start();
    EXPECT_FALSE(view(*app).group()->find_item("vbat_lo_alert")->flash_on_change());
    EXPECT_TRUE(console.contains(
        "A saved view names 5000 items again; only the last settings of each item are loaded."))
        << console.all();
}

TEST_F(standalone_browser, a_window_size_larger_than_the_screens_is_fitted_to_them) {
    write_default_file(stored_tab("alerts"),
                       "<pair name=\"size\"><pair name=\"x\" "
                       "value=\"2147483647\"/><pair name=\"y\" "
                       "value=\"2147483647\"/></pair>");
    testing::console_capture console;
    auto app = start();
    // The room of its screen, its frame aside.
    const QSize room = window_room(app->window()->screen()->availableGeometry()).size();
    EXPECT_EQ(app->window()->size(), room);
    const std::string taken = std::to_string(room.width()) + " x " + std::to_string(room.height());
    EXPECT_TRUE(console.contains(
        "The window size 2147483647 x 2147483647 of the settings does not "
        "fit the screen (" +
        taken + " available, at least 200 x 150); the window takes " + taken + "."))
        << console.all();
}

TEST_F(standalone_browser, a_settings_file_of_hundreds_of_megabytes_is_not_read) {
    QFile file("default.guicfg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(300 * 1024 * 1024));  // sparse: takes no room on the disk
    file.close();
    testing::console_capture console;
    auto app = start();
    EXPECT_EQ(app->window()->tabs()->count(), 1);
    expect_told(console,
                "Cannot read default.guicfg: it is larger than the 16 MB that such a file may be; "
                "the browser starts with one empty tab.");
}

TEST_F(standalone_browser, dumps_of_cached_and_new_data) {
    auto app = start();
    next_file = dir.filePath("cached.txt");
    app->window()->dump_cached_data();  // before any data arrived
    EXPECT_TRUE(lines_of(next_file).empty());
    EXPECT_EQ(QFileInfo(next_file).size(), 0);

    // Two new dumps in quick succession: each answer reaches its own file.
    next_file = dir.filePath("first.txt");
    app->window()->dump_new_data();
    next_file = dir.filePath("second.txt");
    app->window()->dump_new_data();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(dir.filePath("first.txt")) && QFile::exists(next_file); },
        10000));
    for (const char* name : {"first.txt", "second.txt"}) {
        const auto lines = lines_of(dir.filePath(name));
        ASSERT_EQ(lines.size(), sim.chip.size()) << name;
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << name;
        EXPECT_TRUE(QString::fromStdString(lines.front()).section(':', 0, 0).endsWith("_REG"));
    }
    EXPECT_EQ(app->window()->cached_data().size(), sim.chip.size());
    next_file.clear();
    app->window()->dump_cached_data();  // a cancelled dialog does nothing

    testing::console_capture console;
    next_file = dir.filePath("no_such_folder/dump.txt");
    app->window()->dump_cached_data();  // told, not thrown out of the menu's slot
    EXPECT_TRUE(console.contains("no_such_folder/dump.txt")) << console.all();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains("no_such_folder/dump.txt"));
}

TEST_F(standalone_browser, names_typed_without_an_extension_take_the_chosen_filters) {
    auto app = start();
    next_file = dir.filePath("mine");
    app->window()->save_file_as();
    app->window()->dump_cached_data();
    chosen_filter = "XML files (*.xml)";
    app->window()->save_file_as();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"mine.guicfg", "mine.txt", "mine.xml"}));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(standalone_browser, reads_go_through_the_worker_and_are_cached) {
    auto app = start();
    view(*app).selector()->box("usr_status")->setChecked(true);
    QSignalSpy answers(app->window(), &qlv_lab_gui_main_window::channel_data_ready);
    QTest::keyClick(app->window(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(answers.wait(10000));
    const auto& cached = app->window()->cached_data();
    EXPECT_EQ(cached.size(), view(*app).group()->read_all_list().size());
    EXPECT_TRUE(cached.contains("vbat"));
    EXPECT_TRUE(view(*app).group()->find_item("vbat")->current_value().is_whole());
}

// A write that the board refuses is told in its write dialog and on the window's status bar, in
// the words of the application's Engineering tab, until the window's next write.
TEST_F(standalone_browser, a_write_the_board_refuses_is_told_in_its_dialog_and_the_window) {
    program_chip on_link;  // over a board that refuses writes
    on_link.board.inject(sim::fault_kind::nack_write);

    auto app = start(*on_link.chip);
    view(*app).selector()->box("charger_settings")->setChecked(true);
    display_item& item = *view(*app).group()->find_item("charge_current_setting");
    item.display_write_dialog();
    write_channel_dialog& dialog = *item.get_write_dialog();
    const auto type_and_enter = [&](const QString& text) {
        dialog.value_box()->selectAll();
        QTest::keyClicks(dialog.value_box(), text);
        QTest::keyClick(dialog.value_box(), Qt::Key_Return);
    };
    type_and_enter("1.0");
    const QString refused =
        "Write of charge_current_setting failed: the chip refused the write (NACK)";
    auto* warning = app->window()->findChild<elided_label*>("statusBar_write_warning");
    ASSERT_NE(warning, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return warning->isVisible(); }, 10000));
    EXPECT_EQ(warning->text(), refused);  // whole at the window's own width
    EXPECT_EQ(QString::fromStdString(dialog.get_message()), refused);
    EXPECT_EQ(dialog.value_box()->text(), "1.0");

    on_link.board.clear_faults();
    type_and_enter("1.0");
    EXPECT_FALSE(warning->isVisible());
    EXPECT_EQ(dialog.get_message(), "");
}

// A temperature beyond what the field takes is refused with the range that it takes, in degrees,
// as the Engineering tab refuses it.
TEST_F(standalone_browser, a_value_out_of_range_is_refused_with_the_range_it_takes) {
    program_chip on_link;
    auto app = start(*on_link.chip);
    view(*app).selector()->box("jeita_settings")->setChecked(true);
    display_item& item = *view(*app).group()->find_item("jeita_t3");
    item.display_write_dialog();
    write_channel_dialog& dialog = *item.get_write_dialog();
    QSignalSpy writes(app->window(), &qlv_lab_gui_main_window::request_write_channel_list);
    testing::console_capture console;

    dialog.value_box()->selectAll();
    QTest::keyClicks(dialog.value_box(), "1e9");
    QTest::mouseClick(dialog.button("Write"), Qt::LeftButton);

    const std::string refusal =
        "'1e9' is out of range for jeita_t3, which takes -235.12625768 to 2565.13735376\u00a0°C. "
        "Nothing was written.";
    EXPECT_EQ(dialog.get_message(), refusal);
    EXPECT_EQ(console.all(), refusal + "\n");
    EXPECT_EQ(writes.count(), 0);
}

TEST_F(standalone_browser, resizing_lays_the_active_view_out_again) {
    auto app = start();
    view(*app).selector()->box("charger_settings")->setChecked(true);
    QCoreApplication::processEvents();
    const int columns = view(*app).group()->grid()->columnCount();
    app->window()->resize(800, 400);
    QCoreApplication::processEvents();
    EXPECT_GT(view(*app).group()->grid()->columnCount(), columns);
}

// The test's screen is smaller than the window's rectangle at (300, 150): the window, its write
// dialogs and its messages open inside the screen's available area.
TEST_F(standalone_browser, its_window_write_dialogs_and_messages_open_inside_the_screen) {
    auto app = start();
    qlv_lab_gui_main_window& window = *app->window();
    const QRect available = window.screen()->availableGeometry();
    ASSERT_FALSE(available.contains(QRect(300, 150, 800, 600)));
    EXPECT_TRUE(available.contains(window.geometry().marginsAdded(usual_window_frame)));

    view(*app).selector()->box("usr_alert_limit")->setChecked(true);
    display_item& item = *view(*app).group()->find_item("vbat_lo_alert_limit");
    item.display_write_dialog();
    const write_channel_dialog& dialog = *item.get_write_dialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(available.contains(dialog.frameGeometry()));

    // A message over a window at the screen's bottom-right corner.
    window.setGeometry(available.right() - 300, available.bottom() - 200, 300, 200);
    user_dialogs::standard().warn(&window, "Customer Demoboard GUI",
                                  QString("Cannot write the dump file: ").repeated(20));
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }, 5000));
    EXPECT_TRUE(available.contains(box->frameGeometry()));
    box->close();
}

TEST_F(standalone_browser, menus_in_order) {
    auto app = start();
    const auto menus = app->window()->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(texts_of(menus[0]->menu()),
              (std::vector<std::string>{"Open...", "Save As...", "Save Default", "-",
                                        "Dump Cached Data...", "Dump New Data...", "-", "Close"}));
    EXPECT_EQ(texts_of(menus[1]->menu()),
              (std::vector<std::string>{
                  "Use Write Presets", "Don't Use Write Presets", "-", "Use Read Presets",
                  "Don't Use Read Presets", "-", "Flash on Change", "Don't Flash on Change", "-",
                  "Increase Font Size", "Decrease Font Size", "-", "Read All"}));
    view(*app).selector()->box("usr_status")->setChecked(true);
    menus[1]->menu()->actions().at(4)->trigger();  // "Don't Use Read Presets"
    EXPECT_FALSE(view(*app).group()->find_item("vbat")->use_read_presets());
}

TEST_F(standalone_browser, closing_the_window_ends_the_event_loop) {
    auto app = start();
    QTimer::singleShot(0, app->window(), [&app] { app->window()->close(); });
    EXPECT_EQ(app->exec(), 0);
    EXPECT_FALSE(app->worker()->isRunning());
}

// The browser writes its settings only when asked to ("Save Default", "Save As..."): changed
// settings are gone once the window closes, and its folder stays as it was.
TEST_F(standalone_browser, closing_the_window_saves_nothing) {
    auto app = start();
    app->window()->tabs()->add_tab_view()->selector()->box("alerts")->setChecked(true);
    QTimer::singleShot(0, app->window(), [&app] { app->window()->close(); });
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(standalone_browser, passive_mode_is_refused) {
    try {
        qlv_lab_gui_app app(sim.chip, true);
        FAIL() << "built";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Passive observer mode not supported in this version.");
    }
    auto app = start();  // nothing was left behind
    EXPECT_TRUE(app->worker()->isRunning());
}

TEST_F(standalone_browser, a_full_passive_queue_flashes_the_window) {
    auto app = start();
    QSignalSpy fed(app.get(), &qlv_lab_gui_app::passive_observer_data);
    QSignalSpy overflow(app.get(), &qlv_lab_gui_app::queue_overflow);
    for (int i = 0; i < 6; ++i) {
        app->passive_data({{"vbat", i}});
    }
    EXPECT_EQ(fed.count(), 5);
    EXPECT_EQ(overflow.count(), 1);
    EXPECT_EQ(app->queue().size(), 5u);
    EXPECT_GT(app->window()->alpha(), 0);
    EXPECT_EQ(app->queue().try_get()->at("vbat"), value(0));
}

}  // namespace
}  // namespace tarvic
