#pragma once
// Waiting on what a child program (QProcess) writes, with a deadline.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>

namespace tarvic::testing {

// Reads the process's current read channel into `seen` until it holds `text`, the process ends,
// or the deadline passes; whether `text` came.
inline bool wait_for_output(QProcess& process, QByteArray& seen, const QByteArray& text,
                            int deadline_ms = 10000) {
    QDeadlineTimer deadline(deadline_ms);
    while (!seen.contains(text) && !deadline.hasExpired()) {
        process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        seen += process.readAll();
        if (process.state() == QProcess::NotRunning) {
            seen += process.readAll();
            break;
        }
    }
    return seen.contains(text);
}

}  // namespace tarvic::testing
