#include "shell/board_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "browser/user_file.h"
#include "shell/csv_row.h"

namespace tarvic {

namespace {

[[noreturn]] void fail(const QString& path, const QString& fault) {
    throw std::runtime_error(QString("Board settings file %1: %2").arg(path, fault).toStdString());
}

// Only what the board-settings window can show: the value in use must be the value shown, or
// "Apply Settings" would change it without a word.
bool fits_the_window(double milliohm) {
    return milliohm >= smallest_resistor && milliohm <= largest_resistor &&
           std::round(milliohm * 10) / 10 == milliohm;
}

double resistor_of(const QString& path, const QStringList& rows, int row) {
    if (rows.size() <= row) {
        fail(path, QString("row %1 is missing").arg(row + 1));
    }
    const QStringList fields = csv_fields(rows[row]);
    if (fields.size() < 2) {
        fail(path, QString("row %1 has no value").arg(row + 1));
    }
    // "RSNSI,1,5" is 1.5 milliohms written with a decimal comma; taking the 1 would silently
    // misread it by a third.
    for (qsizetype extra = 2; extra < fields.size(); ++extra) {
        if (!fields[extra].trimmed().isEmpty()) {
            fail(path, QString("row %1 \"%2\" has more than two fields (write decimals with a "
                               "point, as in 1.5)")
                           .arg(row + 1)
                           .arg(shown_text(rows[row])));
        }
    }
    const QString text = fields[1].trimmed();
    bool ok = false;
    const double milliohm = text.toDouble(&ok);
    if (!ok || !fits_the_window(milliohm)) {
        fail(path, QString("row %1 holds \"%2\", which is no resistance from %3 to %4 milliohms "
                           "with at most one decimal")
                       .arg(row + 1)
                       .arg(shown_text(text), QString::number(smallest_resistor),
                            QString::number(largest_resistor)));
    }
    return milliohm;
}

// The shortest text that reads back as exactly the same number, with ".0" on a whole one.
std::string exact_text(double real) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, real);
    std::string text(buffer, written.ptr);
    if (text.find_first_of(".en") == std::string::npos) {  // "n": inf and nan stay as they are
        text += ".0";
    }
    return text;
}

}  // namespace

std::optional<sense_resistors> read_board_settings(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return std::nullopt;
    }
    // Opening a named pipe in its place would wait for a writer, and the application with it.
    if (!QFileInfo(path).isFile()) {
        fail(path, "is not a regular file");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        fail(path, file.errorString());
    }
    // Only the first two rows count, so a huge file in its place is not read to its end.
    constexpr qint64 enough = 64 * 1024;
    const QByteArray content = file.read(enough);
    if (file.error() != QFileDevice::NoError) {
        fail(path, file.errorString());
    }
    // Rows end with CR LF as written, but an edited file may end them with LF or CR alone.
    const QStringList rows = csv_rows(QString::fromUtf8(content));
    return sense_resistors{resistor_of(path, rows, 0), resistor_of(path, rows, 1)};
}

void write_board_settings(const QString& path, const sense_resistors& values) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(path, file.errorString());
    }
    const std::string text = "RSNSI," + exact_text(values.iin_milliohm) + "\r\nRSNSB," +
                             exact_text(values.ibat_milliohm) + "\r\n";
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!commit_whole(file)) {
        fail(path, file.errorString());
    }
}

}  // namespace tarvic
