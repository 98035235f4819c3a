/*
 * Reads and writes the logger's settings as CSV: six fixed rows, each with a name and its value in
 * the second field, then one row per selected bit field. parse_logger_settings reads the fixed
 * rows in order and stops at the first bad one, with a logger_settings_error naming the row by its
 * 1-based number and expected name. logger_settings_text writes the same rows in the order the
 * parser expects.
 */
#include "shell/logger_settings.h"

#include <cmath>

#include "browser/user_file.h"
#include "engine/value.h"
#include "shell/csv_row.h"

namespace tarvic {

namespace {

// Indexed by zero-based row; settings_rows must equal the number of names here.
constexpr const char* row_names[] = {"Duration",     "DurationUnit", "Interval",
                                     "IntervalUnit", "ReadMaxSpeed", "Path"};
constexpr int settings_rows = 6;

// index is zero-based, while the error reports the row counted from 1.
QString second_field(const QStringList& rows, int index) {
    if (rows.size() <= index) {
        throw logger_settings_error(index + 1, "is missing");
    }
    const QStringList fields = csv_fields(rows[index]);
    if (fields.size() < 2) {
        throw logger_settings_error(index + 1, "has no second field");
    }
    return fields[1];
}

double span_of(const QStringList& rows, int index) {
    const QString text = second_field(rows, index);
    // No span needs more characters; a longer text is not read as a number at all.
    constexpr qsizetype longest_number = 64;
    const auto number =
        text.size() <= longest_number ? parse_decimal(text.toStdString()) : std::nullopt;
    // The negated range test also refuses a not-a-number result, which fails every comparison.
    if (!number || !(*number >= 0 && *number <= logger_settings::largest_span)) {
        throw logger_settings_error(index + 1, "holds \"" + shown_text(text).toStdString() +
                                                   "\", which is no number from 0 to 9999999");
    }
    return *number;
}

int unit_of(const QStringList& rows, int index) {
    const QString text = second_field(rows, index).trimmed();
    bool ok = false;
    const int unit = text.toInt(&ok);
    // Unit indexes run 0 to 3; " 2 " is accepted once trimmed, while "2.0" fails toInt.
    if (!ok || unit < 0 || unit > 3) {
        throw logger_settings_error(index + 1, "holds \"" + shown_text(text).toStdString() +
                                                   "\", which is no unit index 0 to 3");
    }
    return unit;
}

}  // namespace

// Rows past the six fixed ones are field rows and are named "bit field" in the message.
logger_settings_error::logger_settings_error(int row, const std::string& fault)
    : std::runtime_error("Row " + std::to_string(row) + " (" +
                         (row <= settings_rows ? row_names[row - 1] : "bit field") + ") " + fault),
      row_(row) {}

logger_settings parse_logger_settings(const QString& text) {
    const QStringList rows = csv_rows(text);
    logger_settings settings;
    settings.duration = span_of(rows, 0);
    settings.duration_unit = unit_of(rows, 1);
    settings.interval = span_of(rows, 2);
    settings.interval_unit = unit_of(rows, 3);
    // Only the exact text "True" turns it on; "true" or " True" reads as false.
    settings.read_max_speed = second_field(rows, 4) == "True";
    // The path is kept exactly as written, without trimming.
    settings.path = second_field(rows, 5);
    for (qsizetype row = settings_rows; row < rows.size(); ++row) {
        // A row without a name (",1") selects no field; keeping it would change the selection
        // on the next save and load.
        const QString name = csv_fields(rows[row]).front();
        if (!name.trimmed().isEmpty()) {
            settings.fields.push_back(name.toStdString());
        }
    }
    return settings;
}

QString logger_settings_text(const logger_settings& settings) {
    // Every digit, so that a loaded file saves back unchanged.
    auto real = [](double v) { return QString::fromStdString(shortest_real_text(v)); };
    // The row order here must match the indexes parse_logger_settings reads.
    QString text = csv_line({"Duration", real(settings.duration)}) +
                   csv_line({"DurationUnit", QString::number(settings.duration_unit)}) +
                   csv_line({"Interval", real(settings.interval)}) +
                   csv_line({"IntervalUnit", QString::number(settings.interval_unit)}) +
                   csv_line({"ReadMaxSpeed", settings.read_max_speed ? "True" : "False"}) +
                   csv_line({"Path", settings.path});
    for (const auto& name : settings.fields) {
        text += csv_line({QString::fromStdString(name)});
    }
    return text;
}

}  // namespace tarvic
