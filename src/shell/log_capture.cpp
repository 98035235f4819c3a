#include "shell/log_capture.h"

#include <QString>
#include <string>

#include "core/console.h"

namespace tarvic {

namespace {

// Qt's own text of the message, as its default handler writes it; the sink copies it to the real
// standard error with a line end. A message raised while this thread hands console lines on is
// not shown again, or a failing console would report its own failure for ever. (A message that
// this handler itself raises Qt writes to standard error, which brings it back as a captured
// line, handed on inside an output scope.)
void to_console(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    try {
        const std::string text = qFormatLogMessage(type, context, message).toStdString();
        if (console::output_in_progress()) {
            console::write_to_stderr(text + '\n');
        } else {
            console::print(text);
        }
    } catch (...) {
        // Nothing may throw into Qt: at worst the message is lost.
    }
}

}  // namespace

log_capture::log_capture() : earlier_(qInstallMessageHandler(to_console)) {}

log_capture::~log_capture() {
    qInstallMessageHandler(earlier_);
}

}  // namespace tarvic
