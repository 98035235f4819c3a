// The main window's menus, dumps and dialog windows, headless; every question to the user is
// answered by the test.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <atomic>
#include <deque>
#include <thread>

#include "browser/tab_group.h"
#include "browser/window_place.h"
#include "engine/tarvic.h"
#include "maps/variants.h"
#include "shell/gui_application.h"
#include "shell/register_browser_tab.h"
#include "shell/ui_console.h"
#include "shell/ui_guide.h"
#include "shell/ui_logger.h"
#include "shell/ui_mainwindow.h"
#include "shell/ui_settings.h"
#include "shell_fixture.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace tarvic {
namespace {

using testing::console_capture;
using testing::kind_error;

// Headless tests of the main window's File, Window and Settings menus, its dump files, its
// console, help and board-settings windows, and a few window operations no menu reaches. The Menus
// fixture builds a Tarvic chip over a simulated board whose reads all return register_word, then
// starts a GUI_Application around it, with every file dialog, notice and warning answered or
// recorded by the scripted dialogs. Each test calls start() before touching the window, and the
// fixture's destructor tears the application down before it restores the shared map constants and
// process state. The ConsoleWindow tests build a bare Ui_Console and need no fixture. Waits on
// other threads are bounded by deadline_ms.
constexpr int deadline_ms = 10000;
// Every register read returns this word. A field is its bits at the entry's offset and size, so a
// field at offset 4 of size 4 shows (0xA5C3 >> 4) & 0xF = 12.
constexpr int register_word = 0xA5C3;

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty expected dump.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString text_of(QTextBrowser* browser) {
    return browser->toPlainText();
}

// One pass over a chip on the base map whose registers all hold register_word, except the one
// command code that fails with an i2c_error; the worker and the refresh thread run for real.
class Menus : public ::testing::Test, protected testing::scripted_dialogs {
  protected:
    // Process state is reset first, so that nothing left by an earlier test reaches the board-info
    // widget or the chip built here.
    Menus() {
        testing::reset_process_state();
        // The board-info widget talks to the simulated board through the in-process port, which is
        // why ports must be built before this runs.
        custom_widgets().gl_board_info->set_port(ports.open(sim::default_board_device));
        custom_widgets().gl_board_info->set_identity("KP0", "1.4.2");
        // The single-read callback always answers register_word and the write callback drops its
        // value. Only the batch reader below can fail.
        chip = std::make_unique<Tarvic>(
            variants::find_module("Tarvic_BASE"), [](int, int) { return value(register_word); },
            [](int, int, std::uint16_t) {}, false,
            [this](int, const std::set<int>& codes) {
                // Batch read: each requested code maps to register_word, except failing_code,
                // which maps to the i2c_error value, so a dump shows that field's error text.
                std::map<int, value> words;
                for (int code : codes) {
                    // failing_code is atomic because this lambda runs on the worker thread while
                    // the test thread sets it.
                    words[code] = code == failing_code ? value(nack) : value(register_word);
                }
                return words;
            });
    }
    ~Menus() override {
        // The application goes first, while the chip it holds is still alive, before the constants
        // and process state are put back.
        app.reset();
        // The map module is shared by every test: put its sense resistors back.
        chip->set_constant("RSNSI", value(0.01));
        chip->set_constant("RSNSB", value(0.01));
        testing::reset_process_state();
    }

    // Builds the application with the test's paths and pages, and connects the scripted dialogs to
    // the new window. Pass with_chip false to run with a null chip. A second call needs
    // app.reset() first, as the loops below do.
    Ui_MainWindow& start(bool with_chip = true, std::optional<page_factories> pages = {}) {
        // With no pages given, the test pages are used; they store their dashboard in the
        // fixture's dashboard pointer.
        session_config config{paths(), pages.value_or(testing::test_pages(&dashboard)),
                              {[] { return board_recorded(); }, [] {}}};
        // Assigning a new application destroys the previous one first.
        app = std::make_unique<GUI_Application>(with_chip ? chip.get() : nullptr, config);
        Ui_MainWindow& window = *app->window();
        answer_for(window);
        return window;
    }

    // "Dump New Data..." into `file` while a logger run of vin goes on, long enough to last the
    // test.
    Ui_MainWindow& dump_during_a_logger_run(const QString& file) {
        // Turns on only the vin channel and sets a 600 duration, so the run is still going when
        // the dump is asked for.
        Ui_MainWindow& window = start();
        Ui_Logger& logger = *window.logger_dialog;
        logger.findChild<QCheckBox*>("vin")->setChecked(true);
        logger.duration->setValue(600);
        logger.output_path->setText(in_home("run.csv"));
        logger.start_button->click();
        // The run must be in progress, or the dump would be read at once and the waiting path
        // would not be tested.
        EXPECT_TRUE(logger.logging());
        // The one answer is taken by the save dialog that dump_new_data opens.
        answers = {file};
        window.dump_new_data();
        return window;
    }

    // The program's own folder is one of the test's, so that no help text of the build's is
    // read and none is written beside the test program.
    AppPaths paths() const {
        // The home folder is the temporary home directory, so saves, dumps and help files all land
        // in a folder the test owns and discards.
        AppPaths paths = AppPaths::for_machine(home.path(), {}, {});
        paths.program_dir = program.path();
        return paths;
    }
    QString in_home(const QString& name) const { return home.filePath(name); }

    // What a dump file holds for the fields, raw values from register_word.
    QByteArray expected_dump(const std::vector<std::string>& names) const {
        // Sorted by std::string order, so this matches the name order of the dump itself.
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        std::string text;
        for (const auto& name : sorted) {
            const auto entry = chip->module().entry(name);
            // A field read through failing_code shows the error's text; any other shows its raw
            // bits masked to its size. With size 3 the mask is (1 << 3) - 1 = 7.
            const std::string shown =
                entry->command_code == failing_code
                    ? to_text(value(nack))
                    : std::to_string((register_word >> entry->offset) & ((1 << entry->size) - 1));
            // Lines end in CR LF, as the dump file is expected to end them.
            text += name + ": " + shown + "\r\n";
        }
        return QByteArray::fromStdString(text);
    }

    QTemporaryDir home;
    QTemporaryDir program;
    // Declared before ports, which is built from it, so the board outlives the port system.
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    std::unique_ptr<Tarvic> chip;
    const error_ptr nack = std::make_shared<kind_error>("i2c_error");
    // -1 until a test sets a command code; the batch reader compares each requested code against
    // it.
    std::atomic<int> failing_code{-1};
    testing::test_dashboard* dashboard = nullptr;
    // Destroyed in the fixture's destructor before the chip, since the application holds the chip
    // by pointer.
    std::unique_ptr<GUI_Application> app;
    // Collects everything printed to the console, so that tests can look for messages after the
    // fact.
    console_capture console;
};

// --- Menus and dialog windows ---

TEST_F(Menus, TheMenuBarHoldsItsItemsInOrder) {
    Ui_MainWindow& window = start();
    std::vector<std::pair<QString, QStringList>> menus;
    // Walks each top-level menu and writes separators as "-", so the order of items and separators
    // is checked in one comparison.
    for (QAction* top : window.menuBar()->actions()) {
        QStringList items;
        for (QAction* item : top->menu()->actions()) {
            items << (item->isSeparator() ? "-" : item->text());
        }
        menus.emplace_back(top->text(), items);
    }
    const std::vector<std::pair<QString, QStringList>> expected = {
        {"File", {"Dump Cached Data...", "Dump New Data...", "-", "Close"}},
        {"Window", {"Show Console", "Show Help Guide", "Show Logger"}},
        {"Settings", {"Program Default Firmware", "Show Board Settings"}},
    };
    EXPECT_EQ(menus, expected);
    // Index 3 is Close: the separator takes index 2.
    EXPECT_EQ(window.menuBar()->actions()[0]->menu()->actions()[3]->shortcut(),
              QKeySequence("Ctrl+Q"));
}

TEST_F(Menus, WithoutAChipThereIsNothingToDump) {
    // Started with a null chip.
    Ui_MainWindow& window = start(false);
    const auto file_items = window.menuBar()->actions()[0]->menu()->actions();
    // Both dump items are disabled with no chip, while Close still works.
    EXPECT_FALSE(file_items[0]->isEnabled());
    EXPECT_FALSE(file_items[1]->isEnabled());
    EXPECT_TRUE(file_items[3]->isEnabled());
}

TEST_F(Menus, EachWindowIsShownAndHiddenByItsItemAndHiddenByItsCloseButton) {
    Ui_MainWindow& window = start();
    struct case_t {
        QAction* item;
        QDialog* dialog;
        QString show;
        QString hide;
        QRect place;
    };
    // Each case gives the place asked for at the window's first showing. The check below compares
    // it with where placed_window puts it on this screen.
    const std::vector<case_t> cases = {
        {window.console_window, window.console_dialog, "Show Console", "Hide Console",
         {400, 400, 500, 500}},
        {window.guide_window_menu_item, window.guide_dialog, "Show Help Guide", "Hide Help Guide",
         {400, 400, 500, 500}},
        {window.logger_window_menu_item, window.logger_dialog, "Show Logger", "Hide Logger",
         {400, 400, 600, 400}},
        {window.config_window_menu_item, window.config_dialog, "Show Board Settings",
         "Hide Board Settings", {100, 400, 200, 50}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.dialog, nullptr) << c.show.toStdString();
        EXPECT_EQ(c.item->text(), c.show);
        EXPECT_FALSE(c.dialog->isVisible());
        // The first trigger shows the dialog and changes the item's text to its Hide form. The
        // second trigger hides it again.
        c.item->trigger();
        EXPECT_TRUE(c.dialog->isVisible());
        EXPECT_EQ(c.item->text(), c.hide);
        // The test's screen is smaller than a laptop's: the windows that would reach past its
        // edge are moved inside it as little as needed; the others keep their place.
        const QRect available = c.dialog->screen()->availableGeometry();
        EXPECT_TRUE(available.contains(c.dialog->frameGeometry())) << c.show.toStdString();
        // Only the top-left of the requested place is kept; the size is the dialog's own, and
        // placed_window decides the final position within the available area.
        EXPECT_EQ(c.dialog->geometry(),
                  placed_window(QRect(c.place.topLeft(), c.dialog->size()), available))
            << c.show.toStdString();
        c.item->trigger();
        EXPECT_FALSE(c.dialog->isVisible());
        EXPECT_EQ(c.item->text(), c.show);
        // Both ways of dismissing a shown window, Escape and close(), must leave it hidden and put
        // the item's text back to its Show form.
        for (const bool by_escape : {false, true}) {
            c.item->trigger();
            if (by_escape) {
                QTest::keyClick(c.dialog, Qt::Key_Escape);
            } else {
                EXPECT_FALSE(c.dialog->close());  // the window refuses; its item hides it
            }
            EXPECT_FALSE(c.dialog->isVisible());
            EXPECT_EQ(c.item->text(), c.show);
        }
    }
    // These sizes and the config window's top-left survive the placement, so they fit inside the
    // test screen as they are.
    EXPECT_EQ(window.console_dialog->size(), QSize(500, 500));
    EXPECT_EQ(window.logger_dialog->size(), QSize(600, 400));
    EXPECT_EQ(window.config_dialog->geometry().topLeft(), QPoint(100, 400));
    EXPECT_EQ(window.console_dialog->windowTitle(), "Console Window");
    EXPECT_EQ(window.guide_dialog->windowTitle(), "Help Guide");
    EXPECT_EQ(window.logger_dialog->windowTitle(), "Logger Setup");
}

// --- Dumps ---

TEST_F(Menus, ACachedDumpHoldsTheFieldsReadSoFarSortedByName) {
    Ui_MainWindow& window = start();
    const std::vector<std::string> read = {"cell_count", "charger_state", "chem", "vbat", "vin"};
    // Waits for the refresh thread until the cache holds as many fields as `read` names. The dump
    // is checked against exactly those.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.dump_cache().size() == read.size(); },
                                deadline_ms));
    answers = {in_home("cached.txt")};
    window.dump_cached_data();
    // One save dialog was asked, with its title, filter and suggested path recorded for the checks
    // below.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Save Dump file");
    EXPECT_EQ(asked[0].filter, "Text Files (*.txt);;All files (*.*)");
    // The suggestion sits in the home folder and has no extension: cached_data_dump_, then three
    // groups of two digits and a group of six.
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(home.path()) +
                                   "/cached_data_dump_\\d\\d-\\d\\d-\\d\\d_\\d{6}$")
                    .match(asked[0].suggestion)
                    .hasMatch())
        << asked[0].suggestion.toStdString();
    EXPECT_EQ(file_bytes(in_home("cached.txt")), expected_dump(read));
    // The folder the dump went to is printed on its own line.
    EXPECT_TRUE(console.contains(home.path().toStdString() + "\n"));  // the folder it went to
}

TEST_F(Menus, ANewDumpReadsEveryEntryRawAndShowsAFailedReadAsItsErrorText) {
    // Set before start, so vbat's read fails from the first batch on.
    failing_code = chip->module().entry("vbat")->command_code;
    Ui_MainWindow& window = start();
    QDir(home.path()).mkdir("dumps");
    // The first answer goes to the new dump, the second to the cached dump taken afterwards.
    answers = {in_home("dumps/new.txt"), in_home("dumps/cached.txt")};
    window.dump_new_data();
    // The dump folder follows the folder of the last chosen file.
    EXPECT_EQ(window.dump_folder(), in_home("dumps"));
    // The new dump is written by the worker, so the test waits for the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(in_home("dumps/new.txt")); },
                                deadline_ms));
    const QByteArray dumped = file_bytes(in_home("dumps/new.txt"));
    // Every key of the chip appears, with vbat shown as the error text.
    EXPECT_EQ(dumped, expected_dump(chip->keys()));
    // Upper-case whole registers sort before lower-case bit fields.
    EXPECT_TRUE(QChar(dumped.at(0)).isUpper());
    // The answer became the cache, which later maps keep fresh.
    window.dump_cached_data();
    // section('/', 0, -2) drops the file name. The next dialog suggests the folder the previous
    // dump used.
    EXPECT_EQ(asked[1].suggestion.section('/', 0, -2), in_home("dumps"));
    // The cache now equals the new dump, error text included, so both files match byte for byte.
    EXPECT_EQ(file_bytes(in_home("dumps/cached.txt")), dumped);
    EXPECT_TRUE(notices.empty());  // written at once, as asked: nothing to tell
}

TEST_F(Menus, ADumpNamedWithoutAnExtensionIsWrittenAsATextFileTheNextDialogLists) {
    Ui_MainWindow& window = start();
    // Seeds the cache with one field, so the cached dump has something to write.
    window.receive_channel_data({{"vin", 1}});
    // The same extension-less name is given to both dialogs. Both writes land in mine.txt, and the
    // new dump, written last by the worker, overwrites the cached one.
    answers = {in_home("mine"), in_home("mine")};
    window.dump_cached_data();
    window.dump_new_data();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return file_bytes(in_home("mine.txt")) == expected_dump(chip->keys()); },
        deadline_ms));
    // No extension-less file named mine is left beside it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"mine.txt"});
}

TEST_F(Menus, ACancelledDumpDialogChangesNothing) {
    // No answers are scripted, so both save dialogs are taken as cancelled.
    Ui_MainWindow& window = start();
    window.receive_channel_data({{"vin", 1}});
    QSignalSpy requests(&window, &Ui_MainWindow::request_dump_channel_list);
    const channel_data_map cache = window.dump_cache();
    window.dump_cached_data();
    window.dump_new_data();
    EXPECT_EQ(asked.size(), 2u);
    // A cancelled new dump sends no request for its channel list.
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(window.dump_folder(), home.path());
    EXPECT_EQ(window.dump_cache(), cache);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList());
}

TEST_F(Menus, TwoNewDumpsInQuickSuccessionEachReachTheirOwnFile) {
    Ui_MainWindow& window = start();
    // With the worker stopped, neither request is read before the second one is asked for.
    app->worker()->stop();  // both requests wait in the queue
    answers = {in_home("first.txt"), in_home("second.txt")};
    window.dump_new_data();
    window.dump_new_data();
    app->worker()->restart();
    // Both files get the full dump. The second request does not replace the first one's file name.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(in_home("first.txt")) && QFile::exists(in_home("second.txt")); },
        deadline_ms));
    EXPECT_EQ(file_bytes(in_home("first.txt")), expected_dump(chip->keys()));
    EXPECT_EQ(file_bytes(in_home("second.txt")), expected_dump(chip->keys()));
}

// A logger run has the board to itself: a new dump asked for meanwhile waits for the run's end,
// and the user is told so when asking and again once the dump is written.
TEST_F(Menus, ANewDumpAskedForDuringALoggerRunIsWrittenWhenTheRunEndsAndSaysSoBothTimes) {
    // The dump is asked for while the run is going on, so a notice is given at once.
    Ui_MainWindow& window = dump_during_a_logger_run(in_home("during_run.txt"));
    const std::string file = in_home("during_run.txt").toStdString();
    const QString asked_for =
        QString::fromStdString("The data logger is running: the new data are read and written to " +
                               file + " when its run ends.");
    // The first notice names the file and says it is written when the run ends. The same text goes
    // to the console.
    EXPECT_EQ(notices, std::vector<QString>{asked_for});
    EXPECT_TRUE(console.contains(asked_for.toStdString()));
    window.logger_dialog->start_button->click();  // "Stop"
    // Stopping the run lets the waiting dump be read, and the second notice comes once it is
    // written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() == 2; }, deadline_ms));
    const std::string written =
        "The new data asked for during the logger run are written to " + file + ".";
    EXPECT_EQ(notices[1].toStdString(), written);
    EXPECT_TRUE(console.contains(written));
    // After the run the dump holds every key, like any new dump.
    EXPECT_EQ(file_bytes(in_home("during_run.txt")), expected_dump(chip->keys()));
}

TEST_F(Menus, ANewDumpStillWaitingForALoggerRunWhenTheApplicationClosesIsSaidNotWritten) {
    dump_during_a_logger_run(in_home("during_run.txt"));
    // Destroying the application while the dump is still waiting: it is reported as not written,
    // and no file appears.
    app.reset();  // the end of the pass
    EXPECT_TRUE(
        console.contains("The new data asked for during the logger run are not written to " +
                         in_home("during_run.txt").toStdString() +
                         ": the application closed before they were read."));
    EXPECT_FALSE(QFile::exists(in_home("during_run.txt")));
}

TEST_F(Menus, ADumpThatCannotBeWrittenIsShownToTheUserAndLeavesNoFile) {
    Ui_MainWindow& window = start();
    // The folder does not exist, so the write fails.
    const QString nowhere = in_home("no such folder/dump.txt");
    answers = {nowhere};
    window.dump_cached_data();
    // Exactly one warning, naming the path. It is echoed to the console, and no partial file is
    // left behind.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(nowhere)) << warnings[0].toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_TRUE(console.contains(nowhere.toStdString()));
}

// --- Console ---

TEST_F(Menus, TheConsoleShowsWhatWasPrintedBeforeItAndFromOtherThreads) {
    // Printed before the application exists; the console window must still show it.
    console::print("printed before the window");
    Ui_MainWindow& window = start();
    // The thread is joined before waiting, so the line is already printed. The wait covers only
    // its delivery to the browser.
    std::thread([] { console::print("printed by another thread"); }).join();
    QTextBrowser* browser = window.console_dialog->textBrowser;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return text_of(browser).contains("printed by another thread"); }, deadline_ms));
    const QString text = text_of(browser);
    // Lines keep the order in which they were printed.
    EXPECT_LT(text.indexOf("printed before the window\n"),
              text.indexOf("printed by another thread\n"));
}

// The window keeps what the sink keeps, the newest lines within its limits of lines and of
// characters, and drops the oldest first; it lets a tenth more gather before it drops them.
TEST(ConsoleWindow, KeepsTheNewestLinesWithinItsLimitsOfLinesAndOfCharacters) {
    struct limit_case {
        // Each line is padded with 'x' after its index and a space, up to this length.
        std::size_t length;  // of each line, its end left out
        std::size_t lines;   // that the window keeps at the least
    };
    // A 399-character line plus its newline takes 400 characters, so the character limit keeps
    // history_text_limit / 400 such lines. The short lines are bounded by the line limit instead.
    const std::size_t most_lines = console::history_text_limit / 400;
    for (const auto& [length, lines] :
         {limit_case{10, console::history_limit}, limit_case{399, most_lines}}) {
        Ui_Console window;
        // Twice the limit is printed, so dropping must happen.
        const std::size_t printed = lines * 2;
        for (std::size_t i = 0; i < printed; ++i) {
            std::string line = std::to_string(i) + ' ';
            console::print(line + std::string(length - line.size(), 'x'));
        }
        const QTextDocument* document = window.textBrowser->document();
        const QString newest = QString::number(printed - 1) + ' ';
        // The text ends in a newline, leaving an empty last block; the block before it holds the
        // newest line.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return document->lastBlock().previous().text().startsWith(newest); },
            deadline_ms))
            << length;
        // The trailing empty block is not counted as a kept line.
        const auto kept = static_cast<std::size_t>(document->blockCount() - 1);
        EXPECT_GE(kept, lines) << length;
        // With lines at 1000, anything from 1000 to 1100 kept passes.
        EXPECT_LE(kept, lines + lines / 10) << length;
        // The oldest dropped first: what is left runs on to the newest without a gap.
        EXPECT_TRUE(document->begin().text().startsWith(QString::number(printed - kept) + ' '))
            << length << ": " << document->begin().text().toStdString();
    }
}

TEST_F(Menus, TheConsoleShowsLinesUnchangedScrolledToTheEndAndNoEmptyLogRecord) {
    Ui_MainWindow& window = start();
    window.console_window->trigger();
    // The console is shown and then hidden, so these prints arrive while it is hidden.
    window.console_dialog->close();  // hidden, it goes on collecting
    QTextBrowser* browser = window.console_dialog->textBrowser;
    // One hundred lines make the text taller than the view, so the scroll bar gets a maximum above
    // 0.
    for (int i = 0; i < 100; ++i) {
        console::print("filler " + std::to_string(i));
    }
    console::print("first line\nsecond line");
    // A log record with an empty message. The expected text below shows it adds no line between
    // "second line" and "last line".
    console::log("evb7315_connect", console::level::info, "");
    console::print("last line");
    ASSERT_TRUE(QTest::qWaitFor([&] { return text_of(browser).contains("last line"); },
                                deadline_ms));
    // The two-line print appears as two lines, unchanged.
    EXPECT_TRUE(text_of(browser).contains("filler 99\nfirst line\nsecond line\nlast line\n"));
    // Showing the window again must scroll it to the end.
    window.console_window->trigger();
    QScrollBar* bar = browser->verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); },
                                deadline_ms));
    console::print("while shown");
    ASSERT_TRUE(QTest::qWaitFor([&] { return text_of(browser).contains("while shown"); },
                                deadline_ms));
    // A line added while the window is shown keeps the view at the end.
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(ConsoleWindow, ItsTestShowsTheLoggedMessagesFromInfoUpAndThePrintedOne) {
    Ui_Console window;
    // The console's own test routine logs at several levels and prints one line.
    Ui_Console::test();
    QTextBrowser* browser = window.textBrowser;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return text_of(browser).contains("Old school hand made print message"); },
        deadline_ms));
    // Info, warning and error appear in that order, followed by the printed line. Debug is
    // filtered out.
    EXPECT_TRUE(
        text_of(browser).endsWith("info message\nwarning message\nerror message\n"
                                  "Old school hand made print message\n"));
    EXPECT_FALSE(text_of(browser).contains("debug message"));
}

// --- Help ---

TEST_F(Menus, TheHelpWindowShowsTheHelpFileFromItsTop) {
    QString help;
    for (int i = 0; i < 200; ++i) {
        // Two hundred lines, each ending in the character U+03A9 written as UTF-8. The text fills
        // more than one view and checks that it is read as UTF-8.
        help += QString("Line %1 of the guide: 10 m%2\n").arg(i).arg(QChar(0x03A9));
    }
    QFile file(paths().help_file());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(help.toUtf8());
    file.close();
    Ui_MainWindow& window = start();
    window.guide_window_menu_item->trigger();
    EXPECT_EQ(text_of(window.guide_dialog->textBrowser), help);
    // The help window opens at the top, not at the end as the console does.
    EXPECT_EQ(window.guide_dialog->textBrowser->verticalScrollBar()->value(), 0);
}

// With TARVIC_HOME the home folder's help text is read, and where it holds none (the home of a
// program started directly, which only keeps what it saves there), the one beside the program.
TEST_F(Menus, WhereTheHomeFolderHoldsNoHelpTextTheOneBesideTheProgramIsShown) {
    // ASSERT_TRUE can only return from a void function, which this lambda is.
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    const QString beside_program = QDir(program.path()).filePath("HelpGuide.txt");
    // Only the program folder holds a help file at this point.
    write(beside_program, "The help text beside the program\n");
    Ui_MainWindow& window = start();
    // The console must not report a read failure when the fallback file is found.
    EXPECT_EQ(text_of(window.guide_dialog->textBrowser), "The help text beside the program\n");
    EXPECT_FALSE(console.contains("Cannot read the help text")) << console.all();
    // The application is destroyed so that the next start reads the help text afresh.
    app.reset();

    // Once the home folder has its own HelpGuide.txt, that file wins over the one beside the
    // program.
    write(in_home("HelpGuide.txt"), "The home folder's own help text\n");
    EXPECT_EQ(text_of(start().guide_dialog->textBrowser), "The home folder's own help text\n");
}

// The help window and the console say which file could not be read, and why.
TEST_F(Menus, AHelpFileThatCannotBeReadIsNamedWithTheReasonInTheHelpWindow) {
    // Both the window and the console show this prefix, then the reason.
    const QString said = "Cannot read the help text " + paths().help_file() + ": ";
    // The first case writes no file at all. The second writes one byte over largest_help_file.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {{}, "No such file or directory"},  // no file at all
        {QByteArray(Ui_Guide::largest_help_file + 1, 'x'),
         "it is larger than the 1 MB that such a file may be"},
    };
    for (const auto& [content, reason] : cases) {
        // An empty content means that no file is written.
        if (!content.isEmpty()) {
            QFile file(paths().help_file());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        Ui_MainWindow& window = start();
        window.guide_window_menu_item->trigger();
        EXPECT_EQ(text_of(window.guide_dialog->textBrowser), said + reason);
        EXPECT_TRUE(console.contains((said + reason).toStdString() + "\n")) << console.all();
        // Each case starts its own application, so the help file is read again.
        app.reset();
    }
}

// --- Board settings ---

TEST_F(Menus, TheBoardSettingsFieldsHoldZeroTo9999WithOneDecimal) {
    Ui_MainWindow& window = start();
    Ui_Settings& settings = *window.config_dialog;
    EXPECT_EQ(settings.windowTitle(), "Board Settings");
    EXPECT_EQ(settings.apply_button->text(), "Apply Settings");
    // Two unit labels, one for each resistor field.
    EXPECT_EQ(settings.findChildren<QLabel*>().size(), 2);
    for (QLabel* unit : settings.findChildren<QLabel*>()) {
        EXPECT_EQ(unit->text(), QString("m") + QChar(0x03A9));
    }
    QDoubleSpinBox* field = settings.iin_sense_resistor;
    // Values above the maximum are clamped to 9999.
    field->setValue(10000);
    EXPECT_EQ(field->value(), 9999.0);
    field->selectAll();
    // With all text selected, typing "10000" keeps only its first four digits, giving 1000.
    QTest::keyClicks(field, "10000");
    EXPECT_EQ(field->value(), 1000.0);  // the fifth digit is refused
    // One decimal: 12.34 rounds down to 12.3, and 12.36 rounds up to 12.4.
    field->setValue(12.34);
    EXPECT_EQ(field->value(), 12.3);
    field->setValue(12.36);
    EXPECT_EQ(field->value(), 12.4);
    EXPECT_EQ(field->buttonSymbols(), QAbstractSpinBox::NoButtons);
}

// The rows carry no caption: each field and its unit tell which resistor they are.
TEST_F(Menus, EachBoardSettingsFieldTellsWhichResistorItIs) {
    Ui_MainWindow& window = start();
    Ui_Settings& settings = *window.config_dialog;
    const std::vector<std::pair<QDoubleSpinBox*, QString>> cases = {
        {settings.iin_sense_resistor, "Input-current sense resistor (RSNSI)"},
        {settings.ibat_sense_resistor, "Battery-current sense resistor (RSNSB)"},
    };
    for (const auto& [field, resistor] : cases) {
        EXPECT_EQ(field->accessibleName(), resistor);
        EXPECT_EQ(field->toolTip(), resistor + ", in milliohms");
        // Each field shares its parent with exactly one unit label, whose tool tip matches the
        // field's.
        const auto units = field->parentWidget()->findChildren<QLabel*>();
        ASSERT_EQ(units.size(), 1);
        EXPECT_EQ(units[0]->toolTip(), field->toolTip());
    }
}

TEST_F(Menus, ApplySettingsSavesTheValuesAndGivesThemToTheChip) {
    Ui_MainWindow& window = start();
    Ui_Settings& settings = *window.config_dialog;
    window.config_window_menu_item->trigger();
    settings.iin_sense_resistor->setValue(20.0);
    settings.ibat_sense_resistor->setValue(5.0);
    // Clicks the button itself, so the path from the button's signal to saving is covered.
    QTest::mouseClick(settings.apply_button, Qt::LeftButton);
    EXPECT_TRUE(warnings.empty());
    // The constants are in ohms: 20.0 milliohms becomes 0.02, and 5.0 becomes 0.005.
    EXPECT_EQ(chip->get_constant("RSNSI"), value(0.02));
    EXPECT_EQ(chip->get_constant("RSNSB"), value(0.005));
    // Both values are saved with one decimal, one line each, ending in CR LF.
    EXPECT_EQ(file_bytes(paths().board_settings_file()), "RSNSI,20.0\r\nRSNSB,5.0\r\n");
    settings.iin_sense_resistor->setValue(7.0);  // typed, never applied
    // The first trigger hides the window and the second shows it again. Showing it drops the typed
    // 7.0 and restores the applied values.
    window.config_window_menu_item->trigger();
    window.config_window_menu_item->trigger();
    EXPECT_EQ(settings.iin_sense_resistor->value(), 20.0);
    EXPECT_EQ(settings.ibat_sense_resistor->value(), 5.0);
}

TEST_F(Menus, ApplySettingsThatCannotTakeEffectChangesNothing) {
    struct case_t {
        const char* what;
        double iin;
        bool file_blocked;
        QString said;
        QString typed;
    };
    // Zero resistance is refused before anything is saved. In the second case a file stands where
    // the settings folder should be, so the save cannot write its file.
    const std::vector<case_t> cases = {
        {"zero resistance", 0.0, false, "more than 0 milliohms", "0.0 and 5.0 milliohms"},
        {"unwritable file", 20.0, true, paths().board_settings_file(), "20.0 and 5.0 milliohms"},
    };
    for (const auto& c : cases) {
        warnings.clear();
        // Each case gets a fresh application with the default 10.0 milliohm values.
        app.reset();
        Ui_MainWindow& window = start();
        // Created only in the blocked case. Removing it at the end of each case lets the next case
        // start clean.
        QFile blocker(paths().board_settings_dir());
        if (c.file_blocked) {
            QDir().mkpath(paths().saves_dir);  // a file where the folder should be
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.close();
        }
        Ui_Settings& settings = *window.config_dialog;
        settings.iin_sense_resistor->setValue(c.iin);
        settings.ibat_sense_resistor->setValue(5.0);
        // save() is called directly, the same path the Apply button reaches.
        settings.save();
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        EXPECT_TRUE(warnings[0].contains(c.said)) << warnings[0].toStdString();
        // Every refusal names the values still in use and then the typed ones.
        EXPECT_TRUE(warnings[0].contains("stay at 10.0 and 10.0 milliohms")) << c.what;
        EXPECT_TRUE(warnings[0].endsWith("Typed and not applied: " + c.typed + "."))
            << warnings[0].toStdString();
        EXPECT_TRUE(console.contains(warnings[0].toStdString())) << c.what;
        // Neither the chip's constants nor the widgets' stored values change.
        EXPECT_EQ(chip->get_constant("RSNSI"), value(0.01)) << c.what;
        EXPECT_EQ(chip->get_constant("RSNSB"), value(0.01)) << c.what;
        EXPECT_EQ(custom_widgets().iin_sense_resistor_val, 10.0) << c.what;
        EXPECT_EQ(custom_widgets().ibat_sense_resistor_val, 10.0) << c.what;
        EXPECT_FALSE(QFile::exists(paths().board_settings_file())) << c.what;
        // The fields show the values in use, never the refused ones.
        EXPECT_EQ(settings.iin_sense_resistor->value(), 10.0) << c.what;
        EXPECT_EQ(settings.ibat_sense_resistor->value(), 10.0) << c.what;
        // A call that removes nothing in the unblocked case.
        blocker.remove();
    }
}

TEST_F(Menus, AValueTheChipRefusesIsTakenBackWhole) {
    start();
    // The first value alone could be taken. The whole pair is refused because the chip refuses the
    // second value, 1e-320.
    const auto refused = app->apply_board_settings({20.0, 1e-320});
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find("the chip refuses 20.0 and "), std::string::npos) << *refused;
    // RSNSI keeps its old value, so nothing of the refused pair is applied, and no settings file
    // is written.
    EXPECT_EQ(chip->get_constant("RSNSI"), value(0.01));
    EXPECT_EQ(custom_widgets().iin_sense_resistor_val, 10.0);
    EXPECT_FALSE(QFile::exists(paths().board_settings_file()));
}

// --- Operations no menu reaches ---

TEST_F(Menus, TheGuiConfigurationFileRestoresTheEngineeringTabsAndTheWindowSize) {
    page_factories pages = testing::test_pages(&dashboard);
    // Uses the register browser for the engineering page, so a tab group exists to be saved and
    // restored.
    pages.engineering = register_browser_tab;
    Ui_MainWindow& window = start(true, pages);
    auto* group = qobject_cast<tab_group*>(window.engineeringGuiTabs->widget);
    ASSERT_NE(group, nullptr);
    // Adds one tab view. The restore below expects two tabs, the count at the time of saving.
    group->add_tab_view();
    window.resize(1200, 900);
    const QString file = in_home("layout.guicfg");
    window.save_file(file);
    // The saved file begins with the nested pair elements of the GUI and its tab group.
    EXPECT_TRUE(file_bytes(file).startsWith("<pair name=\"lab_gui\"><pair name=\"tab_group\">"));
    // Removing a tab and resizing make the restore visible.
    group->remove_tab(0);
    window.resize(1100, 880);
    answers = {file, in_home("missing.guicfg")};
    // Takes the first answer, layout.guicfg.
    window._disp_open_dialog();
    EXPECT_EQ(group->count(), 2);
    // As far as the screens and the window's own minimum allow.
    const QSize room = window.screen()->availableVirtualGeometry().size();
    // The restored size is the saved one, bounded by the screens' room and at least the window's
    // minimum size.
    EXPECT_EQ(window.size(), QSize(1200, 900).boundedTo(room).expandedTo(window.minimumSize()));
    EXPECT_NE(window.size(), QSize(1100, 880));
    // Takes the second answer, a file that does not exist. One warning names it, and the tabs stay
    // as they were.
    window._disp_open_dialog();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains("missing.guicfg"));
    EXPECT_EQ(group->count(), 2);
}

TEST_F(Menus, InPassiveObserverModeTheEngineeringTabsRequestsAreRefused) {
    page_factories pages = testing::test_pages(&dashboard);
    pages.engineering = register_browser_tab;
    Ui_MainWindow& window = start(true, pages);
    auto* group = qobject_cast<tab_group*>(window.engineeringGuiTabs->widget);
    const std::string refusal = "In passive mode, reading and writing not allowed";
    group->read_channel_list({"vin"});
    // Outside passive mode a read request prints no refusal.
    EXPECT_FALSE(console.contains(refusal));
    window.set_passive_observer_mode(true);
    // A write request while passive is refused on the console.
    group->write_channel_list({{"vin_lo_alert_limit", 1}});
    EXPECT_TRUE(console.contains(refusal));
    window.set_passive_observer_mode(false);
    group->read_channel_list({"vin"});
    const std::string all = console.all();
    // find equal to rfind means the refusal appears once, so the read after leaving passive mode
    // was not refused.
    EXPECT_EQ(all.find(refusal), all.rfind(refusal));
}

// The window has no register logger: switching a route on is refused, switching both off is not.
TEST_F(Menus, RegisterLoggingIsRefusedWithoutALoggerAndDisconnectingNeverFails) {
    Ui_MainWindow& window = start();
    // Member-function pointers let both switching-on routes be tested in one loop.
    for (auto enable :
         {&Ui_MainWindow::enable_background_logging, &Ui_MainWindow::enable_change_logging}) {
        try {
            (window.*enable)();
            ADD_FAILURE() << "a route was switched on without a logger";
        } catch (const std::exception& refused) {
            // Each route refuses with the same message.
            EXPECT_STREQ(refused.what(), "Logger is not connected");
        }
    }
    // Disconnecting with no logger attached neither throws nor reports logging as enabled.
    EXPECT_NO_THROW(window.logger_disconnect());
    EXPECT_FALSE(console.contains("Logging Enabled!"));
}

}  // namespace
}  // namespace tarvic
