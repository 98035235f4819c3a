#include "shell/firmware_handover.h"

#include <QFileInfo>
#include <QProcess>
#include <mutex>

#include "core/stderr_capture.h"
#include "link/evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"
#include "shell/custom_widgets.h"

namespace tarvic {

namespace {

// The link's transaction lock, held; empty without a link.
std::unique_lock<std::recursive_mutex> hold_link() {
    const auto& link = custom_widgets().demoboard;
    return link ? std::unique_lock(link->transaction_lock())
                : std::unique_lock<std::recursive_mutex>();
}

}  // namespace

void release_board_port() {
    auto& state = custom_widgets();
    const auto lock = hold_link();
    if (state.serial_object) {
        state.serial_object->release_port();
    }
    if (auto port = state.gl_board_info->port()) {
        port->close();
    }
}

void reclaim_board_port() {
    auto& state = custom_widgets();
    const auto lock = hold_link();
    if (state.serial_object) {
        state.serial_object->reclaim_port();
    }
}

std::optional<QString> start_programming_tool(const QString& program) {
    // The process's own reasons name a missing tool or folder only indirectly.
    const QFileInfo file(program);
    if (!file.exists()) {
        return QString("there is no such file");
    }
    if (!file.isFile() || !file.isExecutable()) {
        return QString("it is not a program that can be run");
    }
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments({});
    tool.setWorkingDirectory(QFileInfo(program).absolutePath());
    bool started = false;
    // The tool outlives this program: it gets the real standard error, not the console's pipe.
    stderr_capture::with_real_stderr([&] { started = tool.startDetached(); });
    if (started) {
        return std::nullopt;
    }
    return tool.errorString();
}

}  // namespace tarvic
