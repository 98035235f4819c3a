// A data race put in on purpose, for the thread checker to find under tests/tsan.supp and
// qt_own_races: a buffer of ours, kept in a Qt container, is written on a worker thread while the
// main thread hands it to Qt's core library, which copies it (`copied`) or moves it to a larger
// block and frees it (`freed`). Nothing orders the two threads' accesses, so the checker must
// report the race; a rule that hides it hides races on our own data.
// Usage: planted_race copied | freed
#include <QByteArray>
#include <QList>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Written with a relaxed store, which orders nothing for the checker: the reader sees the
// buffer written, yet the two accesses stay unordered.
std::atomic<bool> written{false};

void fill_on_worker(char* bytes, qsizetype size) {
    std::memset(bytes, 'x', static_cast<std::size_t>(size));
    written.store(true, std::memory_order_relaxed);
}

void wait_until_written() {
    while (!written.load(std::memory_order_relaxed)) {
        std::this_thread::yield();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const QByteArray how = argc == 2 ? QByteArray(argv[1]) : QByteArray();
    if (how != "copied" && how != "freed") {
        std::fputs("usage: planted_race copied | freed\n", stderr);
        return 2;
    }
    QList<QByteArray> buffers{QByteArray(64, '\0')};
    char* bytes = buffers.first().data();
    std::thread worker(fill_on_worker, bytes, buffers.first().size());
    wait_until_written();
    if (how == "copied") {
        const QByteArray copy(bytes, buffers.first().size());  // QtCore copies the bytes
        std::printf("copied %lld bytes\n", static_cast<long long>(copy.size()));
    } else {
        buffers.first().reserve(1 << 16);  // QtCore moves the bytes to a larger block, frees these
        std::puts("freed");
    }
    worker.join();
    return 0;
}
