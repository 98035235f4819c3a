#include "browser/user_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace tarvic {

user_file_error::user_file_error(const QString& path, const QString& reason)
    : error(QString("Cannot read %1: %2").arg(path, reason).toStdString()), reason_(reason) {}

namespace {

// A size as the messages give it: "64 KB", "16 MB", "300 bytes".
QString size_text(qint64 bytes) {
    constexpr qint64 kilo = 1024;
    if (bytes % (kilo * kilo) == 0) {
        return QString("%1 MB").arg(bytes / (kilo * kilo));
    }
    return bytes % kilo == 0 ? QString("%1 KB").arg(bytes / kilo) : QString("%1 bytes").arg(bytes);
}

}  // namespace

QByteArray read_user_file(const QString& path, qint64 largest) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        throw user_file_error(path, "it is not a regular file");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw user_file_error(path, file.errorString());
    }
    // One byte past the limit tells a larger file, whatever size the file system gives.
    const QByteArray content = file.read(largest + 1);
    if (file.error() != QFileDevice::NoError) {
        throw user_file_error(path, file.errorString());
    }
    if (content.size() > largest) {
        throw user_file_error(
            path,
            QString("it is larger than the %1 that such a file may be").arg(size_text(largest)));
    }
    return content;
}

QString shown_text(const QString& text) {
    constexpr qsizetype longest = 40;
    qsizetype kept = std::min(text.size(), longest);
    if (kept < text.size() && text[kept - 1].isHighSurrogate()) {
        --kept;  // a character is shown whole or not at all
    }
    QString shown;
    for (const QChar c : QStringView(text).first(kept)) {
        if (c.category() == QChar::Other_Control) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return kept < text.size() ? shown + "..." : shown;
}

namespace {

// Writes what waits; on false errorString() holds the system's reason. A write that a full disk
// cut short has none of its own ("Unknown error"); the next try, which writes nothing, has it.
bool flush_with_reason(QFileDevice& file) {
    if (file.flush()) {
        return true;
    }
    file.flush();
    return false;
}

}  // namespace

QString write_failure_reason(QFileDevice& file) {
    flush_with_reason(file);
    return file.errorString();
}

bool commit_whole(QSaveFile& file) {
    // Without a commit the save file drops its temporary file when it is destroyed.
    return flush_with_reason(file) && file.commit();
}

}  // namespace tarvic
