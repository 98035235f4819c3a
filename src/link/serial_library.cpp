#include "link/serial_library.h"

#include <QVersionNumber>
#include <QtGlobal>

#include "core/console.h"

namespace tarvic {
namespace {

QVersionNumber version_of(const std::string& text) {
    qsizetype suffix = 0;
    auto version = QVersionNumber::fromString(QString::fromStdString(text), &suffix);
    if (suffix != static_cast<qsizetype>(text.size()))
        return {};
    return version;
}

std::string upgrade_request() {
    return std::string("please upgrade it to ") + serial_library::usable_version + " or newer.";
}

}  // namespace

void check_serial_library(const std::optional<std::string>& version_found) {
    if (!version_found) {
        console::print(
            "The Qt Serial Port library is required by the board link and was not found.");
        throw serial_library_error("Qt Serial Port library not found");
    }
    auto version = version_of(*version_found);
    if (version.isNull()) {
        throw serial_library_error("Could not read the version of the Qt Serial Port library (\"" +
                                   *version_found + "\"); " + upgrade_request());
    }
    if (version < version_of(serial_library::usable_version)) {
        throw serial_library_error("Qt Serial Port " + *version_found +
                                   " is too old for the board link; " + upgrade_request());
    }
    if (version < version_of(serial_library::preferred_version)) {
        console::print("Warning: Qt Serial Port " + *version_found + " found; version " +
                       serial_library::preferred_version + " or newer is preferred.");
    }
}

void check_serial_library() {
    // Qt Serial Port has no version call of its own: it ships with Qt and is built on Qt Core's
    // private interface of its own release, so it runs only with the Qt Core of that version.
    check_serial_library(std::string(qVersion()));
}

}  // namespace tarvic
