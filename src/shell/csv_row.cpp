#include "shell/csv_row.h"

namespace tarvic {

QStringList csv_fields(const QString& row) {
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row[i];
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            fields.back() += c;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.append(QString());
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A line break inside quotes belongs to the field. Outside them each CR or LF ends a row, so CR LF
// leaves an empty row behind, dropped as every empty row is.
QStringList csv_rows(const QString& text) {
    QStringList rows;
    QString row;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == '"') {
            quoted = !quoted;
        }
        if (quoted || (c != '\r' && c != '\n')) {
            row += c;
        } else if (!row.isEmpty()) {
            rows << row;
            row.clear();
        }
    }
    if (!row.isEmpty()) {
        rows << row;
    }
    return rows;
}

QString csv_line(const QStringList& fields) {
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields) {
        if (field.contains(',') || field.contains('"') || field.contains('\r') ||
            field.contains('\n')) {
            written << '"' + QString(field).replace("\"", "\"\"") + '"';
        } else {
            written << field;
        }
    }
    return written.join(',') + "\r\n";
}

}  // namespace tarvic
