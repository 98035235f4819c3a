#pragma once
// The memory of the benchmark's own process (Linux): what it holds resident, and what its heap has
// handed out and not taken back, which the reuse of freed pages does not blur.

#include <malloc.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QList>

namespace tarvic::bench {

inline long resident_kib() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

inline double resident_mib() {
    return static_cast<double>(resident_kib()) / 1024.0;
}

inline double heap_mib() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

}  // namespace tarvic::bench
