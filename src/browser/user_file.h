#pragma once
// Files that the program reads from and writes to the user's disk. Each kind of file has a size
// it never needs to exceed, and a larger one is refused instead of being read whole: a file of
// hundreds of megabytes in the place of a settings file would otherwise be held in memory, several
// times over while it is taken apart. A file is written whole or not at all.

#include <QByteArray>
#include <QString>

class QFileDevice;
class QSaveFile;

#include "core/error.h"

namespace tarvic {

// "Cannot read PATH: REASON".
class user_file_error : public error {
  public:
    user_file_error(const QString& path, const QString& reason);
    const QString& reason() const { return reason_; }
    TARVIC_ERROR_KIND(user_file_error)

  private:
    QString reason_;
};

// The whole file, when it is a regular file of at most `largest` bytes. A missing file, something
// else in its place (a folder, a device, or a named pipe, which would keep the program waiting for
// a writer), a larger file, or a failed read fails with user_file_error.
QByteArray read_user_file(const QString& path, qint64 largest);

// A text of a user's file as a message quotes it: at most 40 characters, then "...", with every
// control character written as \xNN. A file that is not what it should be can hold anything, and
// the message must stay whole and readable: a NUL would end it wherever it passes as a C string.
QString shown_text(const QString& text);

// Ends the writing of `file`: true when every byte reached the disk and the file took the place of
// the one that was there. QSaveFile::commit() alone lets a failure of its own last (buffered) write
// pass unseen, and a full disk would leave an empty or short file in place of the earlier one;
// on false the earlier file stays and `file.errorString()` gives the system's reason.
bool commit_whole(QSaveFile& file);

// Why a write to `file` failed, in the system's words. A buffered write that a full disk cut short
// has no reason of its own ("Unknown error"); writing what still waits gives the system's ("No
// space left on device"), so that is tried first.
QString write_failure_reason(QFileDevice& file);

}  // namespace tarvic
