#include "shell/log_capture.h"

#include <QString>
#include <string>

#include "core/console.h"

namespace tarvic {

namespace {

// This thread is showing console lines: a message raised then is not shown again, or a failing
// console would report its own failure for ever. (Qt itself drops a message that the handler
// raises.)
thread_local int showing_lines = 0;

// Qt's own text of the message, as its default handler writes it; the sink copies it to the real
// standard error with a line end.
void to_console(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    try {
        const std::string text = qFormatLogMessage(type, context, message).toStdString();
        if (showing_lines > 0) {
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

console_output_scope::console_output_scope() {
    ++showing_lines;
}

console_output_scope::~console_output_scope() {
    --showing_lines;
}

}  // namespace tarvic
