// The data logger's settings file. Property: a text is taken or refused with
// logger_settings_error alone; settings that are taken, written and read again come back equal.
#include "fuzz_check.h"
#include "shell/logger_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvic;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    logger_settings settings;
    try {
        settings = parse_logger_settings(text);
    } catch (const logger_settings_error&) {
        return 0;
    }
    const QString written = logger_settings_text(settings);
    logger_settings again;
    try {
        again = parse_logger_settings(written);
    } catch (const logger_settings_error& e) {
        fuzz::require(false, std::string("written settings read back: ") + e.what());
    }
    fuzz::require(again == settings, "written settings read back equal");
    fuzz::require(logger_settings_text(again) == written, "writing is stable");
    return 0;
}
