// A data race put in on purpose on a buffer of ours, for the thread checker to find under
// qt_own_races: Qt's code makes both accesses, and the functions of ours that call it were
// themselves called by a library, so neither stack holds a frame of our code. A thread of ours
// fills the buffer through QIODevice::read while another copies it into a QByteArray; nothing
// orders the two.
//
// The writer and the reader are one of:
//   std_thread   a std::thread lambda writes, main() copies;
//   qthread_run  a QThread::run() override writes, main() copies;
//   pool_task    main() writes, a task on Qt's thread pool copies.
// The buffer is a global of the program, an array on main()'s stack, or a block that Qt's
// core library allocates for a QByteArray of main().
// Usage: race_through_qt std_thread|qthread_run|pool_task global|stack|heap
#include <QBuffer>
#include <QByteArray>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

constexpr qsizetype buffer_size = 256;

std::array<char, buffer_size> global_buffer{};

// Written with a relaxed store, which orders nothing for the checker: the reader sees the
// buffer written, yet the two accesses stay unordered.
std::atomic<bool> written{false};

// Both are inlined into their callers, so that they leave no frame of their own: the writer and
// the reader call Qt from the very function that a library calls, as such code stands written.
[[gnu::always_inline]] inline void fill_through_qt(char* bytes) {
    QBuffer device;
    device.setData(QByteArray(buffer_size, 'x'));
    device.open(QIODevice::ReadOnly);
    device.read(bytes, buffer_size);
    written.store(true, std::memory_order_relaxed);
}

[[gnu::always_inline]] inline void copy_through_qt(const char* bytes) {
    while (!written.load(std::memory_order_relaxed)) {
        std::this_thread::yield();
    }
    std::printf("copied %lld bytes\n",
                static_cast<long long>(QByteArray(bytes, buffer_size).size()));
}

class writing_thread : public QThread {
public:
    explicit writing_thread(char* bytes) : bytes_(bytes) {}

protected:
    void run() override { fill_through_qt(bytes_); }

private:
    char* bytes_;
};

class copying_task : public QRunnable {
public:
    explicit copying_task(const char* bytes) : bytes_(bytes) {}

    void run() override { copy_through_qt(bytes_); }

private:
    const char* bytes_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string_view writer = argc == 3 ? argv[1] : "";
    const std::string_view memory = argc == 3 ? argv[2] : "";
    if ((writer != "std_thread" && writer != "qthread_run" && writer != "pool_task") ||
        (memory != "global" && memory != "stack" && memory != "heap")) {
        std::fputs("usage: race_through_qt std_thread|qthread_run|pool_task global|stack|heap\n",
                   stderr);
        return 2;
    }
    std::array<char, buffer_size> stack_buffer{};
    QByteArray heap_buffer(buffer_size, '\0');
    char* bytes = memory == "global"  ? global_buffer.data()
                  : memory == "stack" ? stack_buffer.data()
                                      : heap_buffer.data();

    if (writer == "std_thread") {
        std::thread worker([bytes] { fill_through_qt(bytes); });
        copy_through_qt(bytes);
        worker.join();
    } else if (writer == "qthread_run") {
        writing_thread worker(bytes);
        worker.start();
        copy_through_qt(bytes);
        worker.wait();
    } else {
        QThreadPool pool;
        pool.start(new copying_task(bytes));
        fill_through_qt(bytes);
        pool.waitForDone();
    }
    return 0;
}
