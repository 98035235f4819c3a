// The data logger's window and runs, headless, against the in-process simulated board: what a
// run writes to CSV and SQLite, how it paces itself, what ends it, and that the worker and the
// refresh thread run again after every ending.

#include "shell/ui_logger.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>

#include "browser/user_dialogs.h"
#include "child_program.h"
#include "engine/tarvic.h"
#include "link/evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"
#include "maps/variants.h"
#include "register_log/sqlite_connection.h"
#include "shell/data_freshness_mgr.h"
#include "shell/gui_application.h"
#include "shell/ui_mainwindow.h"
#include "shell_fixture.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"
#include "small_disk.h"
#include "thread_spy.h"

namespace tarvic {
namespace {

using testing::console_capture;

// The upper bound for every wait in these tests. QTest::qWaitFor returns as soon as its condition
// holds, so a healthy run never waits this long; the bound only limits how long a hung run keeps
// the test alive.
constexpr int deadline_ms = 20000;
// The fields most runs log. Their order is also the order of the log's columns after the datapoint
// and time columns, which is why expected_cells walks this list to build a row's cells.
const std::vector<std::string> logged = {"charger_state", "vbat", "vin"};

// Gives the board only the test's manual clock. Every read of a field then gives the same value,
// so a single read taken after the run can stand for every row the run wrote.
sim::board_options still_board(const sim::board_clock* clock) {
    sim::board_options options;
    options.clock = clock;  // telemetry stands still: every sample reads the same
    return options;
}

// Turns one word from a list read into a value. A failed word becomes a value that holds its error
// rather than throwing. A field the board NACKs therefore still fills its cell, with the error's
// text, as the full-speed run test expects for vbat.
value word_value(const word_or_error& word) {
    if (const auto* failed = std::get_if<error_ptr>(&word)) {
        return value(*failed);
    }
    return value(std::get<int>(word));
}

// Puts a rectangle into words such as "400 x 300 at (10, 20)", so that a failed EXPECT_EQ on two
// geometries prints both readably.
std::string rect_text(const QRect& r) {
    return QString("%1 x %2 at (%3, %4)")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x())
        .arg(r.y())
        .toStdString();
}

// How many times the console received the text.
int times_told(console_capture& console, const QString& text) {
    const std::string all = console.all();
    const std::string part = text.toStdString();
    int times = 0;
    // The search restarts one character after each hit, so overlapping hits are counted: "aa" is
    // found twice in "aaa". Callers pass non-empty texts; an empty one would match at every
    // position.
    for (auto at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) {
        ++times;
    }
    return times;
}

// True only inside a logger_worker's own thread. Reads made from the GUI thread, such as
// expected_cells or the window listing its fields, are therefore neither counted nor made to fail.
bool on_logger_thread() {
    return qobject_cast<logger_worker*>(QThread::currentThread()) != nullptr;
}

// The rows of a log as texts, header first, whichever its form.
std::vector<std::vector<std::string>> log_rows(const QString& path) {
    std::vector<std::vector<std::string>> rows;
    // Any path that does not end in ".csv" is read as SQLite. A missing CSV file gives no rows at
    // all, which the callers' size checks then report.
    if (path.endsWith(".csv")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return rows;
        }
        const QString text = QString::fromUtf8(file.readAll());
        // A CSV log must end its last row with CRLF. Splitting with SkipEmptyParts drops the empty
        // piece after that final CRLF, so it does not become a row.
        EXPECT_TRUE(text.endsWith("\r\n"));
        for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts)) {
            std::vector<std::string> row;
            // Fields are split on every comma, with no quoting. This fits the numbers and error
            // texts these runs write.
            for (const QString& field : line.split(',')) {
                row.push_back(field.toStdString());
            }
            rows.push_back(row);
        }
        return rows;
    }
    sqlite_connection db(path);
    std::vector<std::string> header;
    // The header is the table's column names. Every data row takes exactly as many cells as the
    // header has, each converted to text.
    for (const QString& column : db.columns("Data")) {
        header.push_back(column.toStdString());
    }
    rows.push_back(header);
    // Rows are sorted by datapoint, so they come back in the order they were sampled, as the CSV
    // rows are.
    QSqlQuery query = db.run("SELECT * FROM \"Data\" ORDER BY datapoint");
    while (query.next()) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < header.size(); ++i) {
            row.push_back(query.value(static_cast<int>(i)).toString().toStdString());
        }
        rows.push_back(row);
    }
    return rows;
}

// One pass of the application over a KP0 chip on the simulated board, through the real link;
// the chip's list reads on the logger's thread are counted and can be made to fail.
class Logger : public ::testing::Test, protected testing::scripted_dialogs {
  protected:
    // The members declared before wrapper (the temporary home, the clock, the board and its ports)
    // are built before this body runs, so the port system exists when the link is made. The chain
    // is serial wrapper, then SMBus interface, then chip. The chip's single reads and writes go
    // straight to the link. Its list reads go through read_words, where they can be counted and
    // failed.
    Logger() {
        testing::reset_process_state();
        wrapper = std::make_shared<robust_serial>(
            board_connect_function(ports, *custom_widgets().gl_board_info));
        link = std::make_shared<SMBus_Tramlet_interface>(wrapper);
        chip = std::make_unique<Tarvic>(
            variants::find_module("Tarvic_KP0"),
            [this](int addr, int code) { return value(link->read_word(addr, code)); },
            [this](int addr, int code, std::uint16_t word) { link->write_word(addr, code, word); },
            false,
            [this](int addr, const std::set<int>& codes) { return read_words(addr, codes); });
        // The chip takes the link's recursive transaction mutex around its transactions. Being
        // recursive, the mutex can be taken again by a thread that already holds it.
        chip->set_transaction_lock(
            [this] { return std::unique_lock<std::recursive_mutex>(link->transaction_lock()); });
    }
    // Teardown runs in the reverse order of the links. The application goes first because it and
    // its threads use the raw chip pointer given in start. The chip goes before the link because
    // its lambdas call link. The process state is reset last, after everything that used it is
    // gone.
    ~Logger() override {
        app.reset();
        chip.reset();
        link.reset();
        wrapper.reset();
        testing::reset_process_state();
    }

    std::map<int, value> read_words(int addr, const std::set<int>& codes) {
        if (on_logger_thread()) {
            // fetch_add returns the count before this read. With fail_after = 3, reads 0, 1 and 2
            // go through and the fourth throws, so a run keeps three samples. The failing attempt
            // is counted too.
            if (logger_reads.fetch_add(1) >= fail_after) {
                throw std::runtime_error("the board is gone");
            }
        }
        std::map<int, value> words;
        for (const auto& [code, word] :
             link->read_word_list(addr, std::vector<int>(codes.begin(), codes.end()))) {
            words.emplace(code, word_value(word));
        }
        return words;
    }

    Ui_Logger& start(bool with_chip = true) {
        // Each call builds a new application on the test's temporary home. Without a chip the
        // window offers no fields at all.
        session_config config{AppPaths::for_machine(home.path(), {}, {}),
                              testing::test_pages(),
                              {[] { return board_recorded(); }, [] {}}};
        app = std::make_unique<GUI_Application>(with_chip ? chip.get() : nullptr, config);
        Ui_MainWindow& window = *app->window();
        // Hands the window to the scripted dialogs. From then on its file choices come from
        // answers, and the questions it asks are recorded in asked.
        answer_for(window);
        logger = window.logger_dialog;
        return *logger;
    }

    void choose(const std::vector<std::string>& names, double seconds, const QString& file,
                std::optional<double> interval = std::nullopt) {
        // Boxes whose label is in names are checked and all others unchecked. No field survives
        // from a previous call.
        for (QCheckBox* box : logger->bitfield_boxes) {
            box->setChecked(std::find(names.begin(), names.end(), box->text().toStdString()) !=
                            names.end());
        }
        logger->duration->setValue(seconds);
        logger->duration_unit->setCurrentIndex(0);
        // With no interval the run reads at full speed. The handler is called directly so that the
        // interval fields are enabled or disabled to match the box, as a click would do.
        logger->read_max_speed->setChecked(!interval);
        logger->read_at_max_speed_changed();
        if (interval) {
            logger->interval->setValue(*interval);
            logger->interval_unit->setCurrentIndex(0);
        }
        // The file is taken relative to the temporary home. It may name a subfolder or have no
        // extension, which some tests rely on.
        logger->output_path->setText(home.filePath(file));
    }

    // The normal state between runs: the window's worker and the data freshness manager both
    // going. Each ending of a run must bring both back.
    bool threads_running() const { return app->worker()->running() && app->dfm()->running(); }

    // A run has fully ended only when all four hold: it is no longer logging, its thread has
    // finished, and Start is enabled and labelled Start again.
    bool ended() const {
        return !logger->logging() && !logger->run_in_progress() &&
               logger->start_button->isEnabled() && logger->start_button->text() == "Start";
    }

    // Presses Start, checks that the other threads stopped, and waits for the end of the run.
    bool run_to_end() {
        logger->start_button->click();
        EXPECT_TRUE(logger->logging());
        EXPECT_EQ(logger->start_button->text(), "Stop");
        // Starting a run stops the other two threads before the click returns, so the run has the
        // chip to itself.
        EXPECT_FALSE(app->worker()->running());
        EXPECT_FALSE(app->dfm()->running());
        // Returns false when the run has not ended by the deadline, so callers can ASSERT on it.
        return QTest::qWaitFor([this] { return ended(); }, deadline_ms);
    }

    QString notification() const { return logger->notification->text(); }

    // Types the path over what the field holds, as a person does.
    void type_path(const QString& path) {
        // Ctrl+A selects the whole field, so the typed keys replace its text. Unlike setText, this
        // changes the field through key events, which is what clears a refusal in the refusal
        // test.
        QTest::keyClick(logger->output_path, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(logger->output_path, path);
    }

    // What each logged field shows, read once more now that the run is over.
    std::vector<std::string> expected_cells(bool csv) const {
        // Read on the GUI thread, so neither counted nor failed. In CSV form real numbers are
        // written in their shortest text, so the expected cell uses shortest_real_text. SQLite
        // cells and values that are not reals use to_text.
        const auto read = chip->read_bitfield_list(logged, true);
        std::vector<std::string> cells;
        for (const auto& name : logged) {
            const value& v = read.at(name);
            cells.push_back(csv && v.is_real() ? shortest_real_text(v.real()) : to_text(v));
        }
        return cells;
    }

    // Declared first, so removed last, after the application and its files are gone.
    QTemporaryDir home;
    sim::manual_clock clock;
    sim::simulated_board board{still_board(&clock)};
    sim::in_process_port_system ports{board};
    std::shared_ptr<robust_serial> wrapper;
    std::shared_ptr<SMBus_Tramlet_interface> link;
    std::unique_ptr<Tarvic> chip;
    // Atomic because the logger's thread increments it while the GUI thread polls and compares it.
    std::atomic<int> logger_reads{0};
    // 1 << 30 is 1073741824 reads, more than any run here makes, so by default no read fails.
    std::atomic<int> fail_after{1 << 30};
    std::unique_ptr<GUI_Application> app;
    // Not owned: it points into the current application's window and is stale once app is reset.
    Ui_Logger* logger = nullptr;
    // Captures console output for the whole test. Tests that need only the output after some point
    // make their own capture there.
    console_capture console;
};

// --- The window ---

TEST_F(Logger, TheWindowShowsItsSettingsWithTheirDefaultsAndLimits) {
    Ui_Logger& window = start();
    EXPECT_EQ(window.windowTitle(), "Logger Setup");
    // Duration and interval share their limits and units. They differ only in decimals and
    // starting value: duration has no decimals and starts at 10, interval has one decimal and
    // starts at 1.
    struct span_case {
        QDoubleSpinBox* field;
        QComboBox* unit;
        int decimals;
        double initial;
    };
    for (const auto& c : {span_case{window.duration, window.duration_unit, 0, 10},
                          span_case{window.interval, window.interval_unit, 1, 1}}) {
        EXPECT_EQ(c.field->decimals(), c.decimals);
        EXPECT_EQ(c.field->value(), c.initial);
        EXPECT_EQ(c.field->minimum(), 0);
        EXPECT_EQ(c.field->maximum(), 9999999);
        EXPECT_EQ(c.field->buttonSymbols(), QAbstractSpinBox::NoButtons);
        ASSERT_EQ(c.unit->count(), 4);
        EXPECT_EQ(c.unit->itemText(0), "seconds");
        EXPECT_EQ(c.unit->itemText(3), "days");
        EXPECT_EQ(c.unit->currentIndex(), 0);
    }
    // Full speed is the default, so the interval fields start disabled. One click on the box
    // enables them.
    EXPECT_TRUE(window.read_max_speed->isChecked());
    EXPECT_FALSE(window.interval->isEnabled());
    EXPECT_FALSE(window.interval_unit->isEnabled());
    window.read_max_speed->click();
    EXPECT_TRUE(window.interval->isEnabled());
    EXPECT_TRUE(window.interval_unit->isEnabled());
    // The default path holds the literal "[timestamp]" text. It is filled in only when the run
    // saves, as the timestamp test shows.
    EXPECT_EQ(window.output_path->text(), QDir(home.path()).filePath("log_[timestamp].csv"));

    // One box for each of the chip's fields, in sorted order, none of them checked.
    std::vector<std::string> names = chip->keys();
    std::sort(names.begin(), names.end());
    std::vector<std::string> boxes;
    for (const QCheckBox* box : window.bitfield_boxes) {
        boxes.push_back(box->text().toStdString());
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_EQ(boxes, names);
    EXPECT_EQ(window.notification->text(), "");
    EXPECT_EQ(window.start_button->text(), "Start");
}

TEST_F(Logger, ClosingTheWindowEmptiesTheNotificationAndLeavesItOpen) {
    Ui_Logger& window = start();
    window.show();
    window.update_notification_timer_text("Saved to somewhere");
    QSignalSpy closed(&window, &shell_dialog::close_signal);
    // close() returning false means the close was refused, so the window stays. It still emits
    // close_signal once and clears the notification.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(window.notification->text(), "");
}

TEST_F(Logger, ALongNotificationWrapsAndLeavesTheWindowItsWidth) {
    Ui_Logger& window = start();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int width = window.width();
    // "a_rather_long_folder_name/" has 26 characters. Twelve repeats plus the leading slash give
    // 313 characters, and the path appears twice. Unwrapped, the text would be far wider than the
    // window.
    const QString folder = "/" + QString("a_rather_long_folder_name/").repeated(12);
    window.update_notification_timer_text("Error Saving: Cannot write " + folder +
                                          "run.csv: No space left on device; also Cannot write " +
                                          folder + "run_unsaved.csv: No space left on device");
    // Lets the layout react to the new text before sizes are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), width);
    EXPECT_LE(window.minimumSizeHint().width(), width);
    // The window grows in height instead of squeezing the settings.
    EXPECT_GE(window.duration->height(), window.duration->minimumSizeHint().height());
}

// The window opens with its bottom edge on the test's screen's; Start adds the countdown line and
// the window grows to hold it, shown or hidden by its menu item meanwhile. Stop stays on the screen.
TEST_F(Logger, AWindowGrownByARunsCountdownStaysOnTheScreenWithStop) {
    // Run once with the window shown throughout, and once hidden right after Start and shown
    // again. The menu item toggles the window, as each trigger here shows.
    for (const bool hidden_meanwhile : {false, true}) {
        Ui_Logger& window = start();
        QAction* item = app->window()->logger_window_menu_item;
        item->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        const int opened_height = window.height();
        // A 60 s run is long enough that its countdown is still showing when Stop is clicked.
        choose(logged, 60, "run.csv");
        window.start_button->click();
        if (hidden_meanwhile) {
            item->trigger();
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return notification().startsWith("Ripping data..."); }, deadline_ms));
        if (hidden_meanwhile) {
            item->trigger();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        const std::string where = hidden_meanwhile ? "hidden meanwhile" : "shown";
        EXPECT_GT(window.height(), opened_height) << where;
        EXPECT_TRUE(available.contains(window.frameGeometry())) << where;
        // Stop's own rectangle in global coordinates, so it can be checked against the screen's
        // available area.
        const QRect stop(window.start_button->mapToGlobal(QPoint(0, 0)),
                         window.start_button->size());
        EXPECT_TRUE(available.contains(stop)) << where;
        EXPECT_EQ(window.start_button->text(), "Stop");
        window.start_button->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
        // Each pass needs a new application, so the window opens afresh at the bottom of the
        // screen.
        app.reset();
    }
}

// The window opens with its bottom edge on the screen's; a refusal makes it taller and moves it up
// to keep Start on the screen. Once the refusal goes, as the user checks a field or closes the
// window, the window has its size and place again, with no blank band above Start.
TEST_F(Logger, TheRoomANoticeTookIsGivenBackWhenItGoes) {
    Ui_Logger& window = start();
    QAction* item = app->window()->logger_window_menu_item;
    // Two ways for the refusal to go. Each is tried on a window just opened by the menu item.
    const std::vector<std::pair<const char*, std::function<void()>>> goings = {
        {"field checked", [&] { window.bitfield_boxes.front()->click(); }},
        {"window closed", [&] { window.close(); }},
    };
    for (const auto& [what, going] : goings) {
        // With no field checked, Start refuses and shows the notice that makes the window taller.
        choose({}, 0, "log.csv");
        item->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << what;
        const QRect opened = window.geometry();
        window.start_button->click();
        ASSERT_FALSE(notification().isEmpty()) << what;
        ASSERT_GT(window.height(), opened.height()) << what;
        going();
        EXPECT_EQ(notification(), QString()) << what;
        EXPECT_EQ(rect_text(window.geometry()), rect_text(opened)) << what;
        // After a field is checked the window is still shown. The menu item hides it, so the next
        // pass opens it anew and measures a freshly opened geometry.
        if (window.isVisible()) {
            item->trigger();
        }
    }
}

TEST_F(Logger, StartWithoutAFieldOnlyAsksForOneAndTellsTheConsoleOnce) {
    // With and without a chip. Without one there are no boxes, and the refusal must be the same.
    for (const bool with_chip : {true, false}) {
        Ui_Logger& window = start(with_chip);
        if (!with_chip) {
            EXPECT_TRUE(window.bitfield_boxes.empty());
        }
        // Made just before the click, so only the output from this click is counted.
        console_capture told;
        window.start_button->click();
        const QString refusal =
            "The run did not start: no bit field is selected. At least one bitfield must be "
            "selected for logging!";
        EXPECT_EQ(window.notification->text(), refusal);
        EXPECT_EQ(times_told(told, refusal), 1);
        EXPECT_FALSE(window.logging());
        EXPECT_EQ(window.start_button->text(), "Start");
        // A refused start leaves the other threads running; they were never stopped.
        EXPECT_TRUE(app->dfm()->running());
        app.reset();
    }
}

TEST_F(Logger, ChangeOffersCsvAndSqliteAndKeepsACancelledChoice) {
    Ui_Logger& window = start();
    // Two scripted answers. The empty string stands for a cancelled dialog, which must leave the
    // field's text as it was.
    answers = {home.filePath("chosen.sqlite"), QString()};
    window.change_button->click();
    EXPECT_EQ(window.output_path->text(), home.filePath("chosen.sqlite"));
    window.output_path->setText(home.filePath("no such folder/x.csv"));
    window.change_button->click();  // cancelled
    EXPECT_EQ(window.output_path->text(), home.filePath("no such folder/x.csv"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Select Where to Save");
    EXPECT_EQ(asked[0].filter, "CSV (*.csv);;SQLite Table (*.sqlite)");
    // While the field still holds the default path, that default is what is suggested.
    EXPECT_EQ(asked[0].suggestion, window.default_path);  // its folder does not exist
    EXPECT_EQ(asked[1].suggestion, window.default_path);
}

// Qt's own dialog, which the person sees, cancelled once its filter is read.
TEST_F(Logger, ChangeOpensItsDialogWithTheFilterOfTheSuggestedFilesType) {
    Ui_Logger& window = start();
    // Swaps the scripted save dialog for Qt's real one, so the dialog the user would see opens.
    app->window()->dialogs.choose_save_file = user_dialogs::standard().choose_save_file;
    const std::vector<std::pair<QString, QString>> cases = {
        {"run.sqlite", "SQLite Table (*.sqlite)"}, {"run.csv", "CSV (*.csv)"}};
    for (const auto& [file, filter] : cases) {
        window.output_path->setText(home.filePath(file));
        QString shown;
        QTimer look;
        // Every 10 ms the timer looks for the modal file dialog. It fires inside the dialog's own
        // event loop, records the preselected filter and rejects the dialog, so the click returns.
        // The timer dies with each pass.
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shown = dialog->selectedNameFilter();
                dialog->reject();
            }
        });
        look.start(10);
        window.change_button->click();
        EXPECT_EQ(shown, filter) << file.toStdString();
        EXPECT_EQ(window.output_path->text(), home.filePath(file));
    }
}

TEST_F(Logger, ANameTypedWithoutAnExtensionTakesTheChosenFiltersSoStartAcceptsIt) {
    Ui_Logger& window = start();
    // Three answers taken in turn by the next three clicks.
    answers = {home.filePath("run2"), home.filePath("run3"), home.filePath("run4.sqlite")};
    window.change_button->click();
    // No extension and the default CSV filter chosen, so ".csv" is added.
    EXPECT_EQ(window.output_path->text(), home.filePath("run2.csv"));
    chosen_filter = "SQLite Table (*.sqlite)";
    window.change_button->click();
    EXPECT_EQ(window.output_path->text(), home.filePath("run3.sqlite"));
    chosen_filter = "CSV (*.csv)";
    window.change_button->click();
    // A name that already has a supported extension keeps it whatever filter was chosen.
    EXPECT_EQ(window.output_path->text(), home.filePath("run4.sqlite"));
    answers = {home.filePath("Run4.SQLite")};  // the run takes its extension in small letters
    window.change_button->click();
    // The extension is set in small letters while the rest of the name keeps its capitals.
    EXPECT_EQ(window.output_path->text(), home.filePath("Run4.sqlite"));
    // Checks vin so that the run below can start. The path it sets is replaced by the dialog's
    // answer.
    choose({"vin"}, 0, "run5");
    // ".2V" looks like an extension but is not a supported one, so ".csv" is added and Start then
    // accepts the path.
    answers = {home.filePath("run_4.2V")};
    window.change_button->click();
    ASSERT_TRUE(run_to_end());
    EXPECT_EQ(notification(), "Saved to " + home.filePath("run_4.2V.csv"));
}

// --- Settings files ---

TEST_F(Logger, SettingsSavedWithTwoFieldsLoadBackExactly) {
    Ui_Logger& window = start();
    // Differs from every default: two fields, a 3 s duration, a 0.5 interval and a SQLite path.
    // Both units are changed below as well.
    choose({"vbat", "vin"}, 3, "mine.sqlite", 0.5);
    window.duration_unit->setCurrentIndex(1);
    window.interval_unit->setCurrentIndex(2);
    const logger_settings saved = window.current_settings();
    // The answer's folders do not exist yet. The save still has to leave a readable file at this
    // path.
    const QString file = home.filePath("saves/log_settings/two.log_settings");
    answers = {file};
    window.save_button->click();
    EXPECT_EQ(asked.back().title, "Select Where to Save Settings");
    EXPECT_EQ(asked.back().suggestion,
              QDir(window.config_file_directory).filePath("My Logger Settings"));
    EXPECT_EQ(asked.back().filter, "Logger Settings File (*.log_settings)");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Only the end of the file is checked: ReadMaxSpeed, then Path, then one line for each checked
    // field, each line ending in CRLF.
    EXPECT_TRUE(written.readAll().endsWith("ReadMaxSpeed,False\r\nPath," +
                                           home.filePath("mine.sqlite").toUtf8() +
                                           "\r\nvbat\r\nvin\r\n"));

    // Changes every setting, including a field not in the saved list and the last duration unit,
    // so the load must restore each one.
    choose({"chem"}, 9, "other.csv");
    window.duration_unit->setCurrentIndex(3);
    answers = {file};
    window.load_button->click();
    EXPECT_EQ(asked.back().title, "Select Settings to Load");
    EXPECT_EQ(asked.back().suggestion, window.config_file_directory);
    EXPECT_EQ(window.current_settings(), saved);
    // ReadMaxSpeed was false in the file, so loading also enables the interval fields.
    EXPECT_TRUE(window.interval->isEnabled());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Logger, SettingsSavedUnderANameWithoutExtensionAreListedByLoad) {
    Ui_Logger& window = start();
    choose({"vin"}, 4, "kept.csv");
    answers = {QDir(window.config_file_directory).filePath("mine")};
    window.save_button->click();
    // The save added the extension, so Load's filter lists the file.
    EXPECT_EQ(
        QDir(window.config_file_directory).entryList({"*" + QString(Ui_Logger::config_file_ext)}),
        QStringList{"mine.log_settings"});
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Logger, SettingsAFullDiskRefusesAreReportedNotTakenForSaved) {
    // If no small disk can be mounted, the test is skipped rather than failed.
    testing::small_disk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    // Filled before the save, so the settings file cannot be written.
    disk.fill();
    Ui_Logger& window = start();
    const QString file = disk.file_path("full.log_settings");
    answers = {file};
    window.save_button->click();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Logger settings not saved to " + file + ": No space left on device");
    // A refused save leaves no partial file behind.
    EXPECT_FALSE(QFile::exists(file));
}

// A settings file that cannot be taken is reported, naming the file and why, and the window
// keeps its settings.
TEST_F(Logger, ABadOrOversizedSettingsFileIsReportedAndTheWindowKeepsItsSettings) {
    Ui_Logger& window = start();
    choose({"vin"}, 4, "kept.csv");
    const logger_settings kept = window.current_settings();
    // Rows a good file may hold, used to pad the oversized case so that the size is its only
    // fault.
    const QByteArray good_rows =
        "Duration,20.0\r\nDurationUnit,1\r\nInterval,2.0\r\nIntervalUnit,0\r\n"
        "ReadMaxSpeed,False\r\nPath,x.csv\r\n";
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"Duration,20.0\r\nDurationUnit,1\r\nInterval,x\r\n", "Row 3 (Interval) holds \"x\""},
        {good_rows + QByteArray("vbat\r\n").repeated(200'000),
         "it is larger than the 1 MB that such a file may be; the settings stay as they were."},
    };
    const QString file = home.filePath("bad.log_settings");
    for (const auto& [content, fault] : cases) {
        QFile bad(file);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(content);
        bad.close();
        // Cleared for each file, so exactly one warning must come from each load.
        warnings.clear();
        answers = {file};
        window.load_button->click();
        EXPECT_EQ(window.current_settings(), kept);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].startsWith("Logger settings file " + file + ": "))
            << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(fault)) << warnings[0].toStdString();
    }
}

// --- Runs ---

TEST_F(Logger, AFullSpeedRunWritesEverySampleInBothForms) {
    const sim::fault_kind nack = sim::fault_kind::nack;
    // Every read of vbat is NACKed, so its cell holds an error in both forms while the other
    // fields read normally.
    board.inject(nack, static_cast<std::uint8_t>(chip->entry("vbat")->command_code));
    start();
    for (const QString file : {"run.csv", "run.sqlite"}) {
        const bool csv = file.endsWith(".csv");
        // Reset for each form, so the row count is compared with this run's reads only.
        logger_reads = 0;
        choose(logged, 1, file);  // the shortest run but 0: the duration has no decimals
        ASSERT_TRUE(run_to_end()) << file.toStdString();
        EXPECT_EQ(notification(), "Saved to " + home.filePath(file));
        EXPECT_TRUE(threads_running());

        const auto rows = log_rows(home.filePath(file));
        ASSERT_GE(rows.size(), 2u);
        // The two forms name the first two columns differently: with a space and a capital in CSV,
        // with an underscore in SQLite.
        const std::vector<std::string> header =
            csv ? std::vector<std::string>{"Datapoint", "Elapsed Time", "charger_state", "vbat",
                                           "vin"}
                : std::vector<std::string>{"datapoint", "Elapsed_Time", "charger_state", "vbat",
                                           "vin"};
        EXPECT_EQ(rows[0], header);
        // One row for each list read made on the logger's thread, so at full speed no sample is
        // lost or doubled.
        EXPECT_EQ(static_cast<int>(rows.size()) - 1, logger_reads.load());
        const std::vector<std::string> cells = expected_cells(csv);
        // The vbat cell must equal what a normal read of the NACKed field shows.
        EXPECT_EQ(cells[1], to_text(chip->read_bitfield_list({"vbat"}).at("vbat")));
        double previous = -1;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            // Datapoints are numbered from 1, in order.
            EXPECT_EQ(rows[i][0], std::to_string(i));
            const double elapsed = std::stod(rows[i][1]);
            EXPECT_GE(elapsed, previous);
            // No sample is taken after the 1 s duration.
            EXPECT_LE(elapsed, 1.0);
            EXPECT_EQ(rows[i][1], csv ? shortest_real_text(elapsed) : real_text(elapsed));
            previous = elapsed;
            EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 2, rows[i].end()), cells) << i;
        }
    }
}

TEST_F(Logger, TheTimestampInThePathIsTheTimeOfSaving) {
    start();
    choose({"vin"}, 0.2, "log_[timestamp].csv");
    // Taken just before the run, so a stamp made at saving can be no earlier. Both are compared in
    // whole seconds.
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(run_to_end());
    const QStringList made = QDir(home.path()).entryList({"log_*.csv"}, QDir::Files);
    ASSERT_EQ(made.size(), 1);
    // Year down to second, optionally followed by a dash and six more digits.
    const QRegularExpression form(
        "^log_(\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d)(-\\d{6})?\\.csv$");
    const auto match = form.match(made[0]);
    ASSERT_TRUE(match.hasMatch()) << made[0].toStdString();
    const QDateTime stamped = QDateTime::fromString(match.captured(1), "yyyy-MM-dd-HH-mm-ss");
    EXPECT_GE(stamped.toSecsSinceEpoch(), before.toSecsSinceEpoch());
    EXPECT_EQ(notification(), "Saved to " + home.filePath(made[0]));
}

TEST_F(Logger, IntervalModeTakesTheFirstSampleAtOnceAndThenWaitsWithoutSpinning) {
    start();
    // A 0.4 s interval over 1 s allows samples at 0, at 0.4 or later, and at 0.8 or later.
    choose({"vin"}, 1.0, "paced.csv", 0.4);
    // Records each notification text the worker sends while the run goes on.
    testing::thread_spy<QString> texts(&logger->worker_thread(),
                                       &logger_worker::update_notification_timer_text);
    ASSERT_TRUE(run_to_end());
    const auto rows = log_rows(home.filePath("paced.csv"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_LE(rows.size(), 4u);  // at 0, at least 0.4 and at least 0.8 s
    EXPECT_LT(std::stod(rows[1][1]), 0.4);
    for (std::size_t i = 2; i < rows.size(); ++i) {
        // Each sample comes at least one interval after the one before it.
        EXPECT_GE(std::stod(rows[i][1]), std::stod(rows[i - 1][1]) + 0.4);
    }
    EXPECT_EQ(logger_reads, static_cast<int>(rows.size()) - 1);  // no read between samples
    int countdowns = 0;
    for (const auto& [text] : texts.all()) {
        if (text.startsWith("Ripping data...   [Time Remaining: ")) {
            ++countdowns;
            // A dash would mean a negative remaining time.
            EXPECT_FALSE(text.contains('-')) << text.toStdString();
        }
    }
    EXPECT_GE(countdowns, 1);
    EXPECT_LE(countdowns, 12);  // about four a second, not one per pass of the loop
    EXPECT_TRUE(threads_running());
}

TEST_F(Logger, UnsupportedExtensionsAreRefusedWhenStartIsPressedNamingTheFormsThereAre) {
    start();
    // Covers an unsupported extension, no extension, extensions in capitals, and a name whose dot
    // is not an extension. Set directly, so no dialog adds one.
    for (const QString file : {"run.txt", "run", "run.CSV", "run.SQLITE", "run_4.2V"}) {
        choose({"vin"}, 0.2, file);
        logger->start_button->click();
        EXPECT_EQ(notification(), "The run did not start: " + home.filePath(file) +
                                      " is of an unsupported file type. Choose a name that ends "
                                      "in \".csv\" or \".sqlite\", in small letters.")
            << file.toStdString();
        EXPECT_FALSE(logger->logging());
        EXPECT_FALSE(logger->run_in_progress());
        EXPECT_TRUE(threads_running());
        // A refused start creates no file, and the reads below stay at zero.
        EXPECT_FALSE(QFile::exists(home.filePath(file)));
    }
    EXPECT_EQ(logger_reads, 0);
}

TEST_F(Logger, AFileKnownNotToTakeTheSamplesIsRefusedBeforeTheRun) {
    start();
    // A first run creates the table Data in first.sqlite, so a second run into that file is
    // refused.
    choose({"vin"}, 0.2, "first.sqlite");
    ASSERT_TRUE(run_to_end());
    const auto first = log_rows(home.filePath("first.sqlite"));
    // The count after the first run. None of the refusals below may add to it.
    const int reads = logger_reads;
    struct refusal_case {
        QString file;
        QString reason;
        QString remedy;
    };
    const std::vector<refusal_case> cases = {
        {"first.sqlite",
         "the SQLite database " + home.filePath("first.sqlite") + " already holds a table Data.",
         "Choose another file."},
        {"missing/run.csv", "the folder " + home.filePath("missing") + " does not exist.",
         "Choose a folder that exists."},
        {"missing_[timestamp]/run.csv", "does not exist.", "Choose a folder that exists."},
    };
    for (const auto& [file, reason, remedy] : cases) {
        choose({"vin"}, 0.2, file);
        console_capture told;
        logger->start_button->click();
        // A database is looked into on the run's thread; a folder at once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
        EXPECT_TRUE(notification().startsWith("The run did not start: "))
            << notification().toStdString();
        EXPECT_TRUE(notification().endsWith(reason + " " + remedy)) << notification().toStdString();
        EXPECT_EQ(times_told(told, notification()), 1);
        EXPECT_TRUE(threads_running());
    }
    EXPECT_EQ(logger_reads, reads);
    // The refused run into the same database left its table as it was.
    EXPECT_EQ(log_rows(home.filePath("first.sqlite")), first);
}

// A refused start is told until what it names changes: the path typed, chosen or loaded again
// (the file dialog can also make the missing folder and give back the very path refused), or a
// field checked. What a run did stays told when the path changes.
TEST_F(Logger, ARefusedStartIsToldUntilWhatItNamesChanges) {
    Ui_Logger& window = start();
    const QString refused_path = home.filePath("nope/dir/log.csv");
    // Writes a settings file holding only the path and vin, then loads it through the scripted
    // dialog. The ASSERT inside returns from the lambda only.
    const auto load = [&](const QString& path) {
        logger_settings settings;
        settings.path = path;
        settings.fields = {"vin"};
        QFile file(home.filePath("saved.log_settings"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(logger_settings_text(settings).toUtf8());
        file.close();
        answers = {file.fileName()};
        window.load_button->click();
    };
    {
        // Scoped so the connection closes once the table Data exists.
        sqlite_connection taken(home.filePath("taken.sqlite"));
        taken.run("CREATE TABLE \"Data\" (x TEXT)");
    }
    struct refusal_case {
        const char* what;
        std::vector<std::string> fields;
        QString file;
        std::function<void()> change;
    };
    // Each case sets up one refusal (missing folder, taken database or no field) and one change
    // that must clear it.
    const std::vector<refusal_case> cases = {
        {"path typed", {"vin"}, "nope/dir/log.csv", [&] { type_path(home.filePath("log.csv")); }},
        {"path chosen",
         {"vin"},
         "nope/dir/log.csv",
         [&] {
             answers = {home.filePath("chosen.csv")};
             window.change_button->click();
         }},
        {"folder made in the dialog",
         {"vin"},
         "nope/dir/log.csv",
         [&] {
             // The same path comes back from the dialog, but the folder now exists, and this still
             // clears the refusal.
             QDir().mkpath(home.filePath("nope/dir"));
             answers = {refused_path};
             window.change_button->click();
         }},
        {"path loaded", {"vin"}, "nope/dir/log.csv", [&] { load(home.filePath("log.csv")); }},
        {"folder made, then loaded",
         {"vin"},
         "nope/dir/log.csv",
         [&] {
             QDir().mkpath(home.filePath("nope/dir"));
             load(refused_path);
         }},
        {"database path typed",
         {"vin"},
         "taken.sqlite",
         [&] { type_path(home.filePath("log.csv")); }},
        {"field checked", {}, "log.csv", [&] { window.bitfield_boxes.front()->click(); }},
        {"fields loaded", {}, "log.csv", [&] { load(home.filePath("log.csv")); }},
    };
    for (const auto& [what, fields, file, change] : cases) {
        // Earlier cases make the folder, so it is removed each pass to bring the refusal back.
        QDir(home.filePath("nope")).removeRecursively();
        choose(fields, 0, file);
        window.start_button->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms)) << what;
        ASSERT_FALSE(notification().isEmpty()) << what;
        change();
        EXPECT_EQ(notification(), QString()) << what;
    }
    EXPECT_EQ(logger_reads, 0);

    // Duration 0, so the run ends at once and saves.
    choose({"vin"}, 0, "kept.csv");
    ASSERT_TRUE(run_to_end());
    type_path(home.filePath("next.csv"));
    // Typing a new path does not clear what the finished run told.
    EXPECT_EQ(notification(), "Saved to " + home.filePath("kept.csv"));
}

// The folder refused at first is made by someone else, and the database there is held by another
// program while the run starts, so that the run waits before its first countdown.
TEST_F(Logger, AStartedRunNoLongerShowsTheRefusalBeforeIt) {
    start();
    // The folder does not exist yet, so this first Start is refused at once.
    choose({"vin"}, 0, "later/held.sqlite");
    logger->start_button->click();
    ASSERT_FALSE(logger->logging());
    ASSERT_FALSE(notification().isEmpty());
    QDir().mkpath(home.filePath("later"));
    sqlite_connection other(home.filePath("later/held.sqlite"));
    other.run("CREATE TABLE \"Other\" (x TEXT)");
    // Another connection holds the new database exclusively, so the second run must wait.
    other.run("BEGIN EXCLUSIVE");
    logger->start_button->click();
    EXPECT_TRUE(logger->logging());
    // Once the run starts, the earlier refusal is gone even while the run waits for the database.
    EXPECT_EQ(notification(), QString());
    // Letting go allows the run to go on, save and end.
    other.run("ROLLBACK");
    ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
    EXPECT_EQ(notification(), "Saved to " + home.filePath("later/held.sqlite"));
}

// The temporary folder that keeps a run's samples was removed by someone else.
TEST_F(Logger, ARunWithNoRoomForItsSamplesSaysThatItDidNotStart) {
    const QString gone = home.filePath("gone");
    QString last_text;
    // A worker run directly without the window. Its texts go to last_text.
    logger_worker worker(chip.get());
    QObject::connect(&worker, &logger_worker::update_notification_timer_text,
                     [&](const QString& text) { last_text = text; });
    // The last path is the run's temporary folder for samples. It is never made here.
    worker.prepare({{"vin"}, 600, 0, home.filePath("never.csv"), home.path(), gone});
    worker.start();
    ASSERT_TRUE(worker.wait(deadline_ms));
    worker.wait_until_ended();  // the texts it sent are seen here
    EXPECT_TRUE(last_text.startsWith("The run did not start: Cannot create " + gone))
        << last_text.toStdString();
    EXPECT_TRUE(last_text.endsWith(". Make sure that the temporary folder " + gone +
                                   " exists, may be written to and has room, then start again."))
        << last_text.toStdString();
    EXPECT_EQ(logger_reads, 0);
    // Without a spool the run reads nothing and creates no output file.
    EXPECT_FALSE(QFile::exists(home.filePath("never.csv")));
}

TEST_F(Logger, SamplesTheChosenFileCannotTakeAtTheEndGoBesideItUnderANameShown) {
    start();
    // A run far longer than the test, ended by Stop: the table is made while the run goes on
    // however slow the machine, never after the run has saved its own.
    choose({"vin"}, 600, "taken.sqlite");
    logger->start_button->click();
    // The run has sampled at least once before the table is created, so the table appears during
    // the run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return logger_reads >= 1; }, deadline_ms));
    {  // someone else creates the table while the run goes on
        sqlite_connection other(home.filePath("taken.sqlite"));
        other.run("CREATE TABLE \"Data\" (x TEXT)");
    }
    // Stop ends the run, which then cannot put its samples in taken.sqlite.
    logger->start_button->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
    // The name beside the chosen file, with "_unsaved" before the extension.
    const QString spare = home.filePath("taken_unsaved.sqlite");
    EXPECT_TRUE(notification().startsWith("Saved to " + spare)) << notification().toStdString();
    EXPECT_TRUE(notification().contains("already holds a table Data"));
    // The spare file holds every sample read, plus its header.
    EXPECT_EQ(log_rows(spare).size(), static_cast<std::size_t>(logger_reads) + 1);
    EXPECT_TRUE(threads_running());
}

TEST_F(Logger, AReadFailureMidRunKeepsTheSamplesTakenSoFar) {
    start();
    // Reads 0 to 2 succeed and the fourth throws, as read_words counts them.
    fail_after = 3;
    choose({"vin", "charger_state"}, 30, "cut.csv");
    ASSERT_TRUE(run_to_end());
    // The failing fourth read leaves no row.
    EXPECT_EQ(log_rows(home.filePath("cut.csv")).size(), 4u);  // header and three samples
    EXPECT_EQ(notification(), "Saved to " + home.filePath("cut.csv") +
                                  " (reading stopped early: the board is gone)");
    EXPECT_TRUE(console.contains("reading stopped after 3 samples: the board is gone"));
    EXPECT_TRUE(threads_running());
}

TEST_F(Logger, StopRestartsTheThreadsAtOnceAndTheRunSavesWhatItHas) {
    start();
    choose({"vin"}, 600, "stopped.csv");
    logger->start_button->click();
    // Stopped after a few samples, well before its 600 s.
    ASSERT_TRUE(QTest::qWaitFor([this] { return logger_reads >= 3; }, deadline_ms));
    logger->start_button->click();
    // The effects of Stop are checked before any event is processed. The window and the threads
    // are back at once, while the run still saves.
    EXPECT_FALSE(logger->logging());
    EXPECT_EQ(logger->start_button->text(), "Start");
    EXPECT_TRUE(threads_running());
    ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
    // Every sample read reaches the file, though the run was cut short.
    EXPECT_EQ(log_rows(home.filePath("stopped.csv")).size(),
              static_cast<std::size_t>(logger_reads) + 1);
    EXPECT_EQ(notification(), "Saved to " + home.filePath("stopped.csv"));
    EXPECT_TRUE(threads_running());
}

TEST_F(Logger, ARunKeepsItsSamplesOnDiskAsItGoesNotInMemory) {
    QTemporaryDir spool_dir;
    logger_worker worker(chip.get());
    worker.prepare({{"vin", "charger_state"},
                    600,
                    0,
                    home.filePath("long.csv"),
                    home.path(),
                    spool_dir.path()});
    worker.start();
    // The size of the one file in the spool folder, or -1 when the folder holds no file or more
    // than one.
    auto spooled = [&] {
        const auto files = QDir(spool_dir.path()).entryInfoList(QDir::Files);
        return files.size() == 1 ? files[0].size() : qint64(-1);
    };
    // Many samples are read before the spool's size is looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logger_reads >= 2000; }, deadline_ms));
    // Each sample reaches the disk before long: the spool holds at least the samples of all but
    // the last write buffer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spooled() > 1000 * 20; }, deadline_ms));
    // Stopped from the test's thread. wait then blocks until the worker's thread has finished.
    worker.stop_logging();
    ASSERT_TRUE(worker.wait(deadline_ms));
    // The output holds every sample read.
    EXPECT_EQ(log_rows(home.filePath("long.csv")).size(),
              static_cast<std::size_t>(logger_reads) + 1);
    EXPECT_TRUE(QDir(spool_dir.path()).isEmpty());  // the spool goes with the run
}

// --- Disks that refuse the samples ---

TEST_F(Logger, SamplesAFullDiskRefusesGoBesideThenToTheDefaultLogFolder) {
    testing::small_disk disk(64);
    // Skipped unless writes to the small disk can be refused.
    if (!disk.refusable()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    start();
    const std::vector<std::pair<QString, QString>> cases = {
        {"run.csv", "No space left on device"}, {"run.sqlite", "database or disk is full"}};
    for (const auto& [file, reason] : cases) {
        logger_reads = 0;
        // A run that only its Stop ends: on a loaded machine one of a second could end, and
        // save, before the disk is full.
        choose({"vin"}, 600, file, 0.1);
        // Replaces the home path that choose set, so the run writes onto the small disk.
        logger->output_path->setText(disk.file_path(file));
        logger->start_button->click();
        disk.fill();  // its folder still says it is writable
        ASSERT_TRUE(QTest::qWaitFor([this] { return logger_reads >= 5; }, deadline_ms));
        logger->start_button->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
        // For example "run.csv" becomes "run_unsaved.csv".
        const QString unsaved = QString(file).replace("run", "run_unsaved");
        // The samples end up in the temporary home's unsaved file. The notice still names the
        // unsaved file tried on the disk.
        EXPECT_TRUE(notification().startsWith("Saved to " + home.filePath(unsaved) + " because "))
            << notification().toStdString();
        EXPECT_TRUE(notification().contains(disk.file_path(unsaved)));
        // The system's reason is checked only where the disk is really mounted. Otherwise the
        // refusal came from elsewhere and its text may differ.
        if (disk.mounted()) {
            EXPECT_TRUE(notification().contains(reason)) << notification().toStdString();
        }
        EXPECT_EQ(log_rows(home.filePath(unsaved)).size(),
                  static_cast<std::size_t>(logger_reads) + 1);
        EXPECT_TRUE(threads_running());
    }
}

// Where no file takes the samples, the spool stays; it could not move to the full default folder.
TEST_F(Logger, WhenNoFileTakesTheSamplesTheSpoolIsKeptAndNamed) {
    testing::small_disk disk(64);
    if (!disk.refusable()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    // Filled before the run, so neither the chosen file nor the unsaved one beside it can be
    // written.
    disk.fill();
    QTemporaryDir spool_dir;
    QString last_text;
    {
        logger_worker worker(chip.get());
        QObject::connect(&worker, &logger_worker::update_notification_timer_text,
                         [&](const QString& text) { last_text = text; });
        // Output and default folder are both on the full disk. The spool is in a folder with room.
        worker.prepare({{"vin"}, 0.3, 0, disk.file_path("run.csv"), disk.path(), spool_dir.path()});
        worker.start();
        ASSERT_TRUE(worker.wait(deadline_ms));
        worker.wait_until_ended();  // the texts it sent are seen here
    }
    const QStringList kept = QDir(spool_dir.path()).entryList(QDir::Files);
    // Exactly one spool file is kept for the run.
    ASSERT_EQ(kept.size(), 1);
    const QString spool = QDir(spool_dir.path()).filePath(kept[0]);
    EXPECT_TRUE(last_text.startsWith("Error Saving: Cannot write " + disk.file_path("run.csv")))
        << last_text.toStdString();
    EXPECT_TRUE(last_text.contains("; also Cannot write " + disk.file_path("run_unsaved.csv")));
    EXPECT_TRUE(last_text.endsWith("; the run's samples are kept in " + spool))
        << last_text.toStdString();
    // The same text also went to the console.
    EXPECT_TRUE(console.contains(last_text.toStdString()));
    EXPECT_GT(logger_reads, 0);
    EXPECT_GE(QFileInfo(spool).size(), logger_reads * 12);  // at least its length and time each
}

TEST_F(Logger, AFullSpoolDiskStopsReadingAndEverySampleReadIsSaved) {
    testing::small_disk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    QString last_text;
    logger_worker worker(chip.get());
    QObject::connect(&worker, &logger_worker::update_notification_timer_text,
                     [&](const QString& text) { last_text = text; });
    worker.prepare(
        {{"vin", "charger_state"}, 600, 0, home.filePath("spooled.csv"), home.path(), disk.path()});
    worker.start();
    // The run ends by itself once the spool disk is full, long before its 600 s.
    ASSERT_TRUE(worker.wait(deadline_ms));
    worker.wait_until_ended();  // the texts it sent are seen here
    EXPECT_TRUE(last_text.startsWith("Saved to " + home.filePath("spooled.csv") +
                                     " (reading stopped early: Cannot write to " + disk.path()))
        << last_text.toStdString();
    EXPECT_TRUE(last_text.endsWith("(the run's samples): No space left on device)"))
        << last_text.toStdString();
    // The disk took more than 1000 samples before it was full.
    EXPECT_GT(logger_reads, 1000);
    // Every sample read reaches the output, including those read just before the spool refused
    // more.
    EXPECT_EQ(log_rows(home.filePath("spooled.csv")).size(),
              static_cast<std::size_t>(logger_reads) + 1);
}

// Another program holds the database while the run starts: the window goes on at once, and the
// run waits for the database off the GUI thread.
TEST_F(Logger, ADatabaseHeldByAnotherProgramDoesNotHoldTheWindow) {
    start();
    const QString path = home.filePath("held.sqlite");
    sqlite_connection other(path);
    other.run("CREATE TABLE \"Other\" (x TEXT)");
    // The exclusive transaction holds the database while Start is clicked.
    other.run("BEGIN EXCLUSIVE");
    choose({"vin"}, 0, "held.sqlite");
    logger->start_button->click();
    // The click returns with the run already going, though the database is still held.
    EXPECT_TRUE(logger->logging());
    EXPECT_TRUE(logger->run_in_progress());
    // Letting go allows the run to save. Duration 0 ends it at once.
    other.run("ROLLBACK");
    ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
    EXPECT_EQ(notification(), "Saved to " + path);
    EXPECT_EQ(log_rows(path).size(), static_cast<std::size_t>(logger_reads) + 1);
}

// Another program holds the chosen database with changes it has not saved. The run says that it
// waits, for what and what to do, and reads nothing meanwhile. Stop ends the wait: the notice
// goes and nothing is written. Once the holder lets go, the run starts and its countdown takes
// the notice's place.
TEST_F(Logger, ARunWaitingForAHeldDatabaseSaysSoUntilItStartsOrIsStopped) {
    start();
    const QString path = home.filePath("held.sqlite");
    // A table other than Data, so the file is not refused as taken.
    sqlite_connection(path).run("CREATE TABLE \"Other\" (x TEXT)");
    const QString waiting = "Waiting for " + path +
                            ": another program holds it. The run starts when it lets go; Stop "
                            "ends the wait.";
    // First the wait is ended by Stop, then by the holder letting go.
    for (const bool let_go : {false, true}) {
        const std::string what = let_go ? "let go" : "stopped";
        // A separate process holds the database. It answers "holding" once it holds it, and "let
        // go" after its input is closed.
        testing::child_program holder(TARVIC_DATABASE_HOLDER, {path.toStdString()});
        ASSERT_EQ(holder.read_line(deadline_ms), "holding");
        choose({"vin"}, 600, "held.sqlite");
        logger->start_button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return notification() == waiting; }, deadline_ms))
            << what << ": " << notification().toStdString();
        EXPECT_EQ(logger->start_button->text(), "Stop");
        // Nothing is read while the run waits.
        EXPECT_EQ(logger_reads, 0);
        if (let_go) {
            // Closing the child's input makes it let go of the database.
            holder.close_input();
            ASSERT_TRUE(QTest::qWaitFor(
                [this] { return notification().startsWith("Ripping data..."); }, deadline_ms))
                << notification().toStdString();
            logger->start_button->click();
            ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
            EXPECT_EQ(notification(), "Saved to " + path);
            EXPECT_EQ(log_rows(path).size(), static_cast<std::size_t>(logger_reads) + 1);
        } else {
            logger->start_button->click();
            // Stop clears the waiting notice at once, and the run's end sets no new one.
            EXPECT_EQ(notification(), QString());
            ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
            EXPECT_EQ(notification(), QString());
            holder.close_input();
            ASSERT_EQ(holder.read_line(deadline_ms), "let go");
            // The stopped wait never created the table Data.
            EXPECT_TRUE(sqlite_connection(path).columns("Data").empty());
            EXPECT_EQ(logger_reads, 0);
        }
        EXPECT_TRUE(threads_running()) << what;
    }
}

TEST_F(Logger, TheLateEndOfAStoppedRunDoesNotEndTheNextRun) {
    start();
    choose({"vin"}, 0, "first.csv");
    logger->start_button->click();
    // Sleeping without processing events lets the first run finish on its thread while its end
    // stays queued for the GUI thread.
    while (logger->run_in_progress()) {  // its end waits in the event queue
        QThread::msleep(5);
    }
    logger->start_button->click();  // "Stop"
    choose({"vin"}, 600, "second.csv");
    logger->start_button->click();  // "Start" again, before the first run's end is handled
    ASSERT_TRUE(logger->logging());
    // Processes events, among them the first run's late end. That end must leave the second run
    // going.
    QTest::qWait(300);
    EXPECT_TRUE(logger->logging());
    EXPECT_TRUE(logger->run_in_progress());
    EXPECT_EQ(logger->start_button->text(), "Stop");
    // The worker is still stopped, because the second run holds the chip.
    EXPECT_FALSE(app->worker()->running());
    logger->start_button->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, deadline_ms));
    EXPECT_TRUE(QFile::exists(home.filePath("second.csv")));
    EXPECT_TRUE(threads_running());
}

TEST_F(Logger, TheEndOfThePassStopsARunningLogAndSavesWhatItCollected) {
    start();
    choose({"vin"}, 600, "pass.sqlite");
    logger->start_button->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return logger_reads >= 3; }, deadline_ms));
    // Destroying the application while the run goes on stops it and saves it. The window is gone,
    // so the console is where the save is told.
    app.reset();
    EXPECT_EQ(log_rows(home.filePath("pass.sqlite")).size(),
              static_cast<std::size_t>(logger_reads) + 1);
    EXPECT_TRUE(console.contains("Saved to " + home.filePath("pass.sqlite").toStdString()));
}

}  // namespace
}  // namespace tarvic
