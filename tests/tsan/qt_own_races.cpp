// Passes over the data races that Qt's code has among its own threads, which ThreadSanitizer
// cannot tell from ours by name: ctest preloads this library into every program of the
// ThreadSanitizer build (CMakePresets.json, test preset tsan).
//
// Qt is not built with the checker, so its locks (QMutex, and with it the lock of its thread
// pool's queue, of the QML loader's queue, of a thread that finishes) are invisible, and the
// memory it hands from one thread to another under them shows as a race. The reports name Qt's
// internal functions only by an address ("<null> (libQt6Core.so.6+0x257929)"): the library
// exports its API alone, so a suppression by function name cannot pick them out, and one by the
// library would hide our own data as well, whenever Qt copies or frees it.
//
// A race is Qt's own when each of its two accesses is made by a library's code (the first frame
// below the checker's interceptor lies outside the program) and one of them runs with none of
// the program's code on its stack: Qt's pool threads, the QML loader thread, a thread whose run()
// has returned. A race in which the program's code makes either access is reported as ever, so
// is one where both accesses come from Qt called by our code on two of our threads (two threads
// appending to one of our QByteArrays). Not seen: our data that we hand to a thread of Qt's own
// and change meanwhile through Qt's functions.
//
// The checker calls __tsan::OnReport for each report before it prints it; a true answer drops
// the report. The runtime's own tests override it the same way.
#include <dlfcn.h>
#include <sys/auxv.h>

#include <array>
#include <cstddef>
#include <cstring>

extern "C" {
// The checker's report inspection interface (compiler-rt tsan_debugging.cpp). Weak, so that a
// program without the checker that inherits the preload still starts.
__attribute__((weak)) int __tsan_get_report_data(void* report, const char** description,
                                                 int* count, int* stack_count, int* mop_count,
                                                 int* loc_count, int* mutex_count,
                                                 int* thread_count, int* unique_tid_count,
                                                 void** sleep_trace, std::size_t trace_size);
__attribute__((weak)) int __tsan_get_report_mop(void* report, std::size_t idx, int* tid,
                                                void** addr, int* size, int* write, int* atomic,
                                                void** trace, std::size_t trace_size);
}

namespace {

// The base address of the file that holds `address`.
const void* file_of(const void* address) {
    Dl_info info;
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

const void* program() {
    static const void* base = file_of(reinterpret_cast<const void*>(getauxval(AT_ENTRY)));
    return base;
}

const void* checker() {
    static const void* base = file_of(reinterpret_cast<const void*>(&__tsan_get_report_mop));
    return base;
}

// Who made one access of a race, from its stack (innermost first).
struct access {
    bool made_by_a_library = false;
    bool program_on_stack = false;
};

access access_of(void* report, std::size_t index) {
    std::array<void*, 128> trace{};
    int tid = 0, size = 0, write = 0, atomic = 0;
    void* address = nullptr;
    __tsan_get_report_mop(report, index, &tid, &address, &size, &write, &atomic, trace.data(),
                          trace.size());
    access made;
    bool first = true;
    for (void* pc : trace) {
        if (pc == nullptr) {
            break;
        }
        const void* file = file_of(pc);
        if (file == checker()) {
            continue;  // the interceptor of the C library call that made the access
        }
        if (first) {
            made.made_by_a_library = file != program();
            first = false;
        }
        made.program_on_stack = made.program_on_stack || file == program();
    }
    return made;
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
    bool one_without_program = false;
    for (int i = 0; i < mops; ++i) {
        const access made = access_of(report, static_cast<std::size_t>(i));
        all_by_libraries = all_by_libraries && made.made_by_a_library;
        one_without_program = one_without_program || !made.program_on_stack;
    }
    return all_by_libraries && one_without_program;
}

}  // namespace

namespace __tsan {

struct ReportDesc;

bool OnReport(const ReportDesc* report, bool suppressed) {
    return suppressed || is_qts_own_race(const_cast<ReportDesc*>(report));
}

}  // namespace __tsan
