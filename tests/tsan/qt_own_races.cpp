// Passes over the data races that Qt's code has among its own threads, which ThreadSanitizer
// cannot tell from ours by name: ctest preloads this library into every program of the
// ThreadSanitizer build (CMakePresets.json, test preset tsan). This header is the one account
// of the rule; tests/tsan.supp, the README and docs/architecture.md point here.
//
// Why. Qt is not built with the checker, so its locks (QMutex, and with it the lock of its
// thread pool's queue, of the QML loader's queue, of a thread that finishes) are invisible, and
// what Qt hands from one thread to another under them shows as a race: a pool thread frees the
// block that the main thread allocated for a task, a finished thread wakes the wait condition
// that the main thread is destroying. The reports name Qt's internal functions only by an address
// ("<null> (libQt6Core.so.6+0x257929)"): the library exports its API alone, so a suppression by
// function name cannot pick them out, and one by the library would hide our own data as well,
// whenever Qt copies or frees it.
//
// What the checker records. A function built with the checker (all our code, and the templates
// and inline functions of Qt's and the standard library's headers that it instantiates) is kept
// on its thread's stack by its call site, the return address in its caller, whatever library
// that caller is: main() shows as __libc_start_call_main, a QThread::run() override or a task of
// Qt's thread pool as a call site inside QtCore, a std::thread lambda as one inside libstdc++.
// Code built without it (Qt, the C and C++ runtime libraries) leaves no frame, except the call
// it makes into the checker's interceptor (memcpy, malloc, free, pthread_*) that made the access
// and one for an interceptor that calls back (pthread_once). So an access with no frame below
// the one that made it runs with no function of ours on its thread: it is made by Qt alone. The
// threads' names and creation stacks, which the report gives too, cannot tell Qt's threads from
// ours: a pool thread ("Thread (pooled)") runs our tasks, a QThread subclass without Q_OBJECT is
// named "QThread", and Qt's pool and loader threads are started by QThread::start under our code
// just as ours are.
//
// The rule. A race is dropped when all of these hold:
// - each of its two accesses is made by a library's code (the first frame below the checker's
//   lies outside the program): an access made by our own code is always reported;
// - one of them is made by a library alone: by Qt's pool threads between tasks, the QML loader
//   thread, Qt's internal threads, or a thread of ours once its run() has returned and Qt is
//   finishing it;
// - the memory is not ours by where it lies: not a stack of any thread, not a global, static or
//   thread-local of the program, not a heap block that the program's own code allocated, not a
//   file descriptor that the program's own code opened (the checker watches a descriptor as a
//   piece of memory: Qt's event loop threads wake each other through descriptors of their own,
//   which one of them closes as it ends).
// So a race on our data is reported whenever our code runs on both threads, even if Qt makes
// both accesses and no frame of the program is on either stack (a std::thread lambda, a
// QThread::run() override or a pool task filling or copying our buffer through Qt), and a race
// on our stacks, our globals, the blocks we allocate and the descriptors we open is reported
// whoever makes the accesses.
// A block that Qt allocates for us (the bytes of our QByteArray) is told from one it allocates
// for itself (the wait condition inside a QThread) by who touches it, not by who allocated it:
// Qt's code allocates both with ours on the stack. So passed over, though ours: a race in which
// Qt alone touches such a block, say frees the last copy of our bytes on a thread of its own
// while our code still reads them through Qt.
//
// So every thread of ours overrides run(). A plain QThread that runs only Qt's event loop (a
// worker moved onto it with moveToThread) has no frame of ours on its stack between two of its
// slots, and is taken for one of Qt's own threads: a race in which Qt alone frees our last copy
// of a QByteArray there (a queued signal's argument, once the slot has returned) while our code
// still reads the bytes on another thread is dropped. The same race is reported when the
// thread's run() is ours, which stays on its stack for the thread's whole life, even while it
// runs Qt's event loop.
//
// Not seen at all, with this library or without it: an access that Qt makes in its own code
// rather than through an interceptor (QString::fromUtf8 reading our bytes) is invisible, so a
// race in which one side is such an access is never reported. The bytes that write() or send()
// hand to the kernel count as a read made when the call returns, of those it took only: a race
// with a call that took nothing (it failed, say on a full pipe) is not reported.
//
// The checker calls __tsan::OnReport for each report before it prints it; a true answer drops
// the report. The runtime's own tests override it the same way.
#include <dlfcn.h>
#include <sys/auxv.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>

extern "C" {
// The checker's report inspection interface (compiler-rt tsan_debugging.cpp). Weak, so that a
// program without the checker that inherits the preload still starts.
__attribute__((weak)) int __tsan_get_report_data(void* report, const char** description, int* count,
                                                 int* stack_count, int* mop_count, int* loc_count,
                                                 int* mutex_count, int* thread_count,
                                                 int* unique_tid_count, void** sleep_trace,
                                                 std::size_t trace_size);
__attribute__((weak)) int __tsan_get_report_mop(void* report, std::size_t idx, int* tid,
                                                void** addr, int* size, int* write, int* atomic,
                                                void** trace, std::size_t trace_size);
__attribute__((weak)) int __tsan_get_report_loc(void* report, std::size_t idx, const char** type,
                                                void** addr, std::size_t* start, std::size_t* size,
                                                int* tid, int* fd, int* suppressable, void** trace,
                                                std::size_t trace_size);
}

namespace {

// The base address of the file that holds `address`.
const void* file_of(const void* address) {
    Dl_info info;
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// Found when the library is loaded, not on the first report: a function's static is guarded by
// __cxa_guard_acquire, which the checker intercepts, and an interceptor entered inside a report
// upsets the stack that the checker keeps for the thread, so that the same race is reported again.
const void* const program = file_of(reinterpret_cast<const void*>(getauxval(AT_ENTRY)));
const void* const checker = file_of(reinterpret_cast<const void*>(&__tsan_get_report_mop));

// A stack as the checker gives it, innermost first, ended by a null.
using stack = std::array<void*, 64>;

// The frames from the code that made an access or an allocation outwards: the checker's own
// frames (its interceptor) come first and are passed over. Empty where the checker could not
// restore the stack.
std::span<void* const> below_the_checker(const stack& frames) {
    const auto end = std::find(frames.begin(), frames.end(), nullptr);
    const auto first =
        std::find_if(frames.begin(), end, [](void* pc) { return file_of(pc) != checker; });
    return {first, end};
}

bool made_by_the_program(std::span<void* const> frames) {
    return !frames.empty() && file_of(frames.front()) == program;
}

// One access of a race: where, and who made it.
struct access {
    void* address = nullptr;
    bool by_a_library = false;
    bool with_none_of_ours_running = false;
};

access access_of(void* report, std::size_t index) {
    stack frames{};
    int tid = 0, size = 0, write = 0, atomic = 0;
    void* address = nullptr;
    __tsan_get_report_mop(report, index, &tid, &address, &size, &write, &atomic, frames.data(),
                          frames.size());
    const std::span<void* const> made = below_the_checker(frames);
    if (made.empty()) {
        return {address};  // not known, so not passed over
    }
    const bool by_a_library = !made_by_the_program(made);
    return {address, by_a_library, by_a_library && made.size() == 1};
}

// Whether a location of the raced memory makes it ours. A global is told by the file that holds
// the raced address: one in no file lies on a thread's stack, which the checker names as well.
bool location_is_ours(void* report, std::size_t index, const void* raced) {
    stack frames{};
    const char* type = nullptr;
    void* address = nullptr;
    std::size_t start = 0, size = 0;
    int tid = 0, fd = 0, suppressable = 0;
    __tsan_get_report_loc(report, index, &type, &address, &start, &size, &tid, &fd, &suppressable,
                          frames.data(), frames.size());
    if (type == nullptr) {
        return true;
    }
    if (std::strcmp(type, "global") == 0) {
        const void* file = file_of(raced);
        return file == nullptr || file == program;
    }
    if (std::strcmp(type, "heap") == 0 || std::strcmp(type, "fd") == 0) {
        return made_by_the_program(below_the_checker(frames));  // allocated, or opened
    }
    return true;  // a stack, a thread's static storage
}

bool is_qts_own_race(void* report) {
    const char* description = nullptr;
    int count = 0, stacks = 0, mops = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
    void* sleep_trace[1] = {};
    __tsan_get_report_data(report, &description, &count, &stacks, &mops, &locations, &mutexes,
                           &threads, &tids, sleep_trace, 1);
    if (description == nullptr || std::strcmp(description, "data-race") != 0 || mops < 2) {
        return false;
    }
    bool all_by_libraries = true;
    bool one_by_a_library_alone = false;
    void* raced = nullptr;
    for (int i = 0; i < mops; ++i) {
        const access made = access_of(report, static_cast<std::size_t>(i));
        raced = made.address;
        all_by_libraries = all_by_libraries && made.by_a_library;
        one_by_a_library_alone = one_by_a_library_alone || made.with_none_of_ours_running;
    }
    bool memory_is_ours = false;
    for (int i = 0; i < locations; ++i) {
        memory_is_ours =
            memory_is_ours || location_is_ours(report, static_cast<std::size_t>(i), raced);
    }
    return all_by_libraries && one_by_a_library_alone && !memory_is_ours;
}

}  // namespace

namespace __tsan {

struct ReportDesc;

bool OnReport(const ReportDesc* report, bool suppressed) {
    return suppressed || is_qts_own_race(const_cast<ReportDesc*>(report));
}

}  // namespace __tsan
