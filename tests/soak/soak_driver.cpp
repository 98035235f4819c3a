// Lets scripts/soak and the program tests act as the user of a running program with a window
// (tarvic-gui, tarvic-register-browser). Qt loads this generic plugin into the program by itself
// when QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS name it, so the tests drive the paths a person at
// the keyboard drives and the programs carry no hook of their own. The plugin reads commands from
// the program's standard input, one a line:
//
//   type NAME TEXT   clicks the visible entry named NAME, puts TEXT in place of what it holds and
//                    presses Return; in a number field it presses Tab, as a person moves on from
//                    one (Return there would press the dialog's default button)
//   click NAME       clicks the visible button (or check box) named NAME
//   trigger TEXT     chooses the menu item whose text is TEXT ("Dump Cached Data...")
//   windows          tells the titles of the windows shown
//   read NAME        tells the text that the visible label (or entry) named NAME shows
//   close            closes the main window, as its close button does
//   fill COUNT       writes COUNT lines of 119 characters to standard error, which the program's
//                    console takes as it takes every line: it fills the console to its fullest
//   console TEXT     tells how many lines the console window holds, shown or not, and whether a
//                    line of them begins with TEXT (its own answers go to the console too, so it
//                    cannot tell the last line)
//   leak KIB         takes KIB kibibytes that it never gives back, every page of them touched: a
//                    leak that the soak plants to show that its memory check catches one
//
// and writes the outcome of each to standard error, as "soak driver: ...". The plugin runs on
// the GUI thread, so an answer also tells that the GUI thread still takes events. A click or a
// menu item is carried out from the program's event loop once the command is answered, as a
// person's is: what it opens (a modal dialog, with an event loop of its own) leaves the plugin
// free to take the next command meanwhile.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

void say(const QString& text) {
    std::fprintf(stderr, "soak driver: %s\n", text.toUtf8().constData());
}

template <typename Widget>
Widget* visible_widget(const QString& name) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* found = qobject_cast<Widget*>(widget);
        if (found && found->objectName() == name && found->isVisible() && found->isEnabled()) {
            return found;
        }
    }
    return nullptr;
}

void type_into(const QString& name, const QString& text) {
    QWidget* entry = visible_widget<QLineEdit>(name);
    Qt::Key done = Qt::Key_Return;
    if (!entry) {
        entry = visible_widget<QAbstractSpinBox>(name);
        done = Qt::Key_Tab;
    }
    if (!entry) {
        return say("no visible entry named " + name);
    }
    QTest::mouseClick(entry, Qt::LeftButton);
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);  // what it holds is typed over
    QTest::keyClicks(entry, text);
    QTest::keyClick(entry, done);
    say("typed \"" + text + "\" into " + name);
}

void click(const QString& name) {
    QAbstractButton* button = visible_widget<QAbstractButton>(name);
    if (!button) {
        return say("no visible button named " + name);
    }
    say("clicks " + name);
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void trigger(const QString& text) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        for (QAction* item : window->findChildren<QAction*>()) {
            if (item->text() == text && item->isEnabled()) {
                say("chooses " + text);
                QMetaObject::invokeMethod(
                    item, [item] { item->trigger(); }, Qt::QueuedConnection);
                return;
            }
        }
    }
    say("no menu item " + text);
}

void tell_windows() {
    QStringList titles;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->windowTitle().isEmpty()) {
            titles << window->windowTitle();
        }
    }
    say("windows: " + titles.join(" | "));
}

void read_label(const QString& name) {
    if (const QLabel* label = visible_widget<QLabel>(name)) {
        return say(name + " shows \"" + label->text() + "\"");
    }
    if (const QLineEdit* entry = visible_widget<QLineEdit>(name)) {
        return say(name + " shows \"" + entry->text() + "\"");
    }
    say("no visible label or entry named " + name);
}

void fill_console(int count) {
    for (int i = 0; i < count; ++i) {
        const QString start = QString("soak driver: filler line %1 ").arg(i, 6, 10, QChar('0'));
        say(start.leftJustified(119, '.').mid(13));  // 119 characters with the prefix
    }
}

void tell_console(const QString& start) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* text = window->windowTitle() == "Console Window" ? window->findChild<QTextBrowser*>()
                                                               : nullptr;
        if (text) {
            const QTextDocument* document = text->document();
            bool found = false;
            for (QTextBlock line = document->begin(); line.isValid() && !found;
                 line = line.next()) {
                found = line.text().startsWith(start);
            }
            // The last block is the empty one after the newest line's end.
            say(QString("the console holds %1 lines, %2 \"%3\"")
                    .arg(document->blockCount() - 1)
                    .arg(found ? "one of them beginning" : "none of them beginning", start));
            return;
        }
    }
    say("no console window");
}

void leak(int kib) {
    static std::vector<std::vector<char>> kept;  // never given back while the program runs
    kept.emplace_back(static_cast<std::size_t>(kib) * 1024, 'x');
    say(QString("took %1 KiB for good").arg(kib));
}

void close_main_window() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible()) {
            say("closing the main window");
            window->close();
            return;
        }
    }
    say("no main window to close");
}

class soak_driver : public QObject {
  public:
    soak_driver() : input_(STDIN_FILENO, QSocketNotifier::Read) {
        connect(&input_, &QSocketNotifier::activated, this, &soak_driver::read_input);
    }

  private:
    void read_input() {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input_.setEnabled(false);  // the end of the input, or no input to read
            return;
        }
        pending_.append(chunk, got);
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending_.left(end));
            pending_.remove(0, end + 1);
            run(line);
        }
    }

    static void run(const QString& line) {
        const QString command = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (command == "type" && words.size() == 3) {
            type_into(words[1], words[2]);
        } else if (command == "click" && words.size() == 2) {
            click(words[1]);
        } else if (command == "trigger" && !rest.isEmpty()) {
            trigger(rest);
        } else if (line == "windows") {
            tell_windows();
        } else if (command == "read" && words.size() == 2) {
            read_label(words[1]);
        } else if (line == "close") {
            close_main_window();
        } else if (command == "fill" && words.size() == 2 && words[1].toInt() > 0) {
            fill_console(words[1].toInt());
        } else if (command == "console" && !rest.isEmpty()) {
            tell_console(rest);
        } else if (command == "leak" && words.size() == 2 && words[1].toInt() > 0) {
            leak(words[1].toInt());
        } else if (!words.isEmpty()) {
            say("unknown command: " + line);
        }
    }

    QSocketNotifier input_;
    QByteArray pending_;
};

}  // namespace

class soak_driver_plugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "soak_driver.json")
  public:
    QObject* create(const QString&, const QString&) override { return new soak_driver; }
};

#include "soak_driver.moc"
