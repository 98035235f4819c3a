#pragma once
// The board-settings file: two CSV rows, "RSNSI" and "RSNSB", each with its current-sense
// resistor in milliohms, read by position.

#include <QString>
#include <optional>
#include <string>

namespace tarvic {

// The values the board-settings window holds: 0.1 to 9999 milliohms, with one decimal.
constexpr double smallest_resistor = 0.1;
constexpr double largest_resistor = 9999;

struct sense_resistors {
    double iin_milliohm = 10.0;
    double ibat_milliohm = 10.0;
};

// The values of the file; nullopt when it does not exist. Fields may be quoted, rows may end with
// CR LF, LF or CR. A file that cannot be read, or holds too few rows or fields, a row with more
// than two fields (a decimal comma), or a value that the window cannot hold (no number, outside
// 0.1 to 9999, more than one decimal), fails with std::runtime_error naming the file, the row
// and the fault.
std::optional<sense_resistors> read_board_settings(const QString& path);

// Writes both rows (CR LF ends each), creating the folder; std::runtime_error when it fails.
void write_board_settings(const QString& path, const sense_resistors& values);

}  // namespace tarvic
