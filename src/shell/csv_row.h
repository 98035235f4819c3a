#pragma once
// Rows of the comma-separated files the shell writes and reads (board settings, logger settings,
// data logs): fields quoted only where they must be, each row ended by CR LF.

#include <QString>
#include <QStringList>

namespace tarvic {

// The fields of one row. A spreadsheet that saves the file may quote its fields, with "" for a
// quote inside one; a comma inside quotes belongs to the field.
QStringList csv_fields(const QString& row);

// The rows of a file's text; rows may end with CR LF, LF or CR, and empty rows are dropped. A
// line break inside a quoted field stays in its row.
QStringList csv_rows(const QString& text);

// One row ending in CR LF; a field holding a comma, a quote or a line break is quoted, with its
// quotes doubled.
QString csv_line(const QStringList& fields);

}  // namespace tarvic
