// Lets scripts/soak act as the user of a running tarvic-gui. Qt loads this generic plugin into
// the application by itself when QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS name it, so the soak
// drives the paths a person at the keyboard drives and the application carries no hook of its
// own. The plugin reads commands from the application's standard input, one a line:
//
//   type NAME TEXT   clicks the visible entry named NAME, puts TEXT in place of what it holds
//                    and presses Return
//   read NAME        tells the text that the visible label named NAME shows
//   close            closes the main window, as its close button does
//
// and writes the outcome of each to standard error, as "soak driver: ...". The plugin runs on
// the GUI thread, so an answer also tells that the GUI thread still takes events.
#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTest>
#include <cstdio>

#include <unistd.h>

namespace {

void say(const QString& text) {
    std::fprintf(stderr, "soak driver: %s\n", text.toUtf8().constData());
}

// The visible widget of type T named `name`, or none.
template <typename T>
T* visible(const QString& name) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* found = qobject_cast<T*>(widget);
        if (found && found->objectName() == name && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

void type_into(const QString& name, const QString& text) {
    QLineEdit* entry = visible<QLineEdit>(name);
    if (entry && !entry->isEnabled()) {
        entry = nullptr;
    }
    if (!entry) {
        return say("no visible entry named " + name);
    }
    QTest::mouseClick(entry, Qt::LeftButton);
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);  // what it holds is typed over
    QTest::keyClicks(entry, text);
    QTest::keyClick(entry, Qt::Key_Return);
    say("typed \"" + text + "\" into " + name);
}

void read_label(const QString& name) {
    const QLabel* label = visible<QLabel>(name);
    if (!label) {
        return say("no visible label named " + name);
    }
    say(name + " shows \"" + label->text() + "\"");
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
            run(QString::fromUtf8(pending_.left(end)));
            pending_.remove(0, end + 1);
        }
    }

    static void run(const QString& line) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (words.size() == 3 && words[0] == "type") {
            type_into(words[1], words[2]);
        } else if (words.size() == 2 && words[0] == "read") {
            read_label(words[1]);
        } else if (words == QStringList{"close"}) {
            close_main_window();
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
