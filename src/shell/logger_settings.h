#pragma once
// The data logger's settings and their file (".log_settings"): comma-separated rows ended by
// CR LF: Duration, DurationUnit, Interval, IntervalUnit, ReadMaxSpeed, Path, then one selected
// bit-field name per row. The file is read by position; the names in the first fields of the
// first six rows are not checked.

#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvic {

struct logger_settings {
    static constexpr double largest_span = 9999999;
    // The unit boxes, index 0 to 3, with their factors in seconds.
    static constexpr const char* unit_names[] = {"seconds", "minutes", "hours", "days"};
    static constexpr double unit_factors[] = {1, 60, 3600, 86400};

    double duration = 10;
    int duration_unit = 0;
    double interval = 1;
    int interval_unit = 0;
    bool read_max_speed = true;
    QString path;
    // The selected bit fields, in the order of the window's list.
    std::vector<std::string> fields;

    // A value times the factor of its unit.
    double duration_seconds() const { return duration * unit_factors[duration_unit]; }
    double interval_seconds() const { return interval * unit_factors[interval_unit]; }

    bool operator==(const logger_settings&) const = default;
};

// A settings file that cannot be taken; the text names the row and what is wrong with it.
class logger_settings_error : public std::runtime_error {
  public:
    logger_settings_error(int row, const std::string& fault);
    int row() const { return row_; }

  private:
    int row_;
};

// The settings of a file's text. Rows may end with CR LF, LF or CR; empty rows and field rows
// without a name are skipped.
// A missing row among the first six, a row there with no second field, a value that is no
// number, a span outside 0 to 9999999 or a unit index outside 0 to 3 fails with
// logger_settings_error naming the row. Pure: it reads nothing but its argument.
logger_settings parse_logger_settings(const QString& text);

// The file's text for the settings (the real values as the shortest decimal text that reads
// back the same, such as 10.0).
QString logger_settings_text(const logger_settings& settings);

}  // namespace tarvic
