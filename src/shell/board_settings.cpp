#include "shell/board_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cmath>
#include <stdexcept>

#include "engine/value.h"

namespace tarvic {

namespace {

[[noreturn]] void fail(const QString& path, const QString& fault) {
    throw std::runtime_error(QString("Board settings file %1: %2").arg(path, fault).toStdString());
}

double resistor_of(const QString& path, const QStringList& rows, int row) {
    if (rows.size() <= row) {
        fail(path, QString("row %1 is missing").arg(row + 1));
    }
    const QStringList fields = rows[row].split(',');
    if (fields.size() < 2) {
        fail(path, QString("row %1 has no value").arg(row + 1));
    }
    bool ok = false;
    const double milliohm = fields[1].trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(milliohm) || milliohm <= 0) {
        fail(path, QString("row %1 holds \"%2\", which is no resistance in milliohms")
                       .arg(row + 1)
                       .arg(fields[1].trimmed()));
    }
    return milliohm;
}

}  // namespace

std::optional<sense_resistors> read_board_settings(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(path, file.errorString());
    }
    const QStringList rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    return sense_resistors{resistor_of(path, rows, 0), resistor_of(path, rows, 1)};
}

void write_board_settings(const QString& path, const sense_resistors& values) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(path, file.errorString());
    }
    const std::string text = "RSNSI," + real_text(values.iin_milliohm) + "\r\nRSNSB," +
                             real_text(values.ibat_milliohm) + "\r\n";
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) {
        fail(path, file.errorString());
    }
}

}  // namespace tarvic
