#pragma once
// The data logger's output file: a CSV file or an SQLite database, chosen by the extension of its
// path, with "[timestamp]" in the path replaced by the time of saving.
//
// CSV: a header row "Datapoint", "Elapsed Time" and the field names, then one row per sample:
// its number from 1, the elapsed seconds and each field's value, reals as the shortest text that
// reads back as the same number. SQLite: a new table `Data` (`datapoint` INTEGER PRIMARY KEY,
// `Elapsed_Time` TEXT, one TEXT column per field), every value bound, reals with at most 12
// significant digits, all rows committed together.

#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/run_refusal.h"

namespace tarvic {

class sample_spool;

enum class data_log_form { csv, sqlite };

// A log that could not be written; the text names the file and the reason.
class data_log_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The form for the text after the last "." of the path (the whole path when it has none): exactly
// "csv" or "sqlite"; nothing for any other, capitals included.
std::optional<data_log_form> data_log_form_of(const QString& path);

// A save to a path of no form fails with this, naming the forms there are.
inline constexpr const char* unsupported_file_type =
    "Error Saving: unsupported file type; the file name must end in \".csv\" or \".sqlite\"";

// The local time as year-month-day-hours-minutes-seconds-microseconds joined by hyphens
// (2026-12-14-19-05-03-042117); without the last part when the microseconds are exactly 0.
QString log_timestamp(std::chrono::system_clock::time_point time);

// The path with every "[timestamp]" replaced by log_timestamp of the time.
QString with_timestamp(const QString& path, std::chrono::system_clock::time_point time);

// Why a run cannot log to the path, where the file system can tell at once: its folder is missing
// or not writable, the path is a folder, or the file cannot be opened for writing. Nothing when
// it looks fine.
std::optional<run_refusal> data_log_obstacle(const QString& path);

// Another program holds the database of a run; it may take the run once that program lets go.
class database_held : public data_log_error {
  public:
    using data_log_error::data_log_error;
};

// Why a run cannot log to the SQLite database of the path: it already holds a table `Data` or is
// no database. Nothing when it can take the run, or when there is no file yet. Looks without
// waiting: database_held while another program holds the database, for the caller to look again.
std::optional<run_refusal> database_obstacle(const QString& path);

// Writes the spool's samples to the path in the form, whole or not at all; data_log_error when
// it cannot (a database that already holds `Data` included).
void write_data_log(const QString& path, data_log_form form, const std::vector<std::string>& names,
                    sample_spool& samples);

// Where the samples of a run go, in this order: the chosen path; a new name beside it
// ("log_unsaved.csv", "log_unsaved_2.csv", ...); a new name of the same kind in the default log
// folder, unless that is the chosen file's folder.
std::vector<QString> log_destinations(const QString& chosen, const QString& default_folder);

}  // namespace tarvic
