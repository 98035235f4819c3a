// Preloaded into the application by scripts/soak and the replug end-to-end test: notes each
// Tramlet packet that the application writes to the board, with the moment the write returned, in
// the file that TARVIC_SOAK_SENDS names: a line "TIME STEADY HEX-BYTES", TIME the time of day as
// $EPOCHREALTIME gives it and STEADY the seconds of the steady clock that the link measures its
// slots with, which no setting of the time of day moves.
//
// The soak tells from these lines whether a request was sent again before its slot could end.
// The application's own clock, read in its own thread, is what counts: a loaded machine can
// delay the board's reading of a request, or the stamping of a log line, by a tenth of a second,
// but never make a write that came after a whole slot seem to have come sooner.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using write_fn = ssize_t (*)(int, const void*, size_t);

write_fn real_write() {
    static const auto fn = reinterpret_cast<write_fn>(dlsym(RTLD_NEXT, "write"));
    return fn;
}

int log_descriptor() {
    static const int fd = [] {
        const char* path = std::getenv("TARVIC_SOAK_SENDS");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    return fd;
}

// A whole Tramlet frame: the start marker "QV", a header of 8 bytes whose last two give the
// payload's length, the payload and a CRC of 2 bytes.
bool is_tramlet_frame(const unsigned char* b, size_t n) {
    if (n < 10 || b[0] != 0x51 || b[1] != 0x56)
        return false;
    return 8 + static_cast<size_t>((b[6] << 8) | b[7]) + 2 == n;
}

void note(const unsigned char* b, size_t n) {
    int fd = log_descriptor();
    if (fd < 0)
        return;
    timespec now{}, steady{};
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_MONOTONIC, &steady);
    char line[4096];
    int at = std::snprintf(line, sizeof line, "%lld.%06ld %lld.%09ld",
                           static_cast<long long>(now.tv_sec), now.tv_nsec / 1000,
                           static_cast<long long>(steady.tv_sec), steady.tv_nsec);
    for (size_t i = 0; i < n && at + 4 < static_cast<int>(sizeof line); ++i)
        at += std::snprintf(line + at, sizeof line - at, " %02x", b[i]);
    line[at++] = '\n';
    real_write()(fd, line, static_cast<size_t>(at));  // one append: lines of threads never mix
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
    ssize_t put = real_write()(fd, buf, count);
    auto bytes = static_cast<const unsigned char*>(buf);
    if (put == static_cast<ssize_t>(count) && is_tramlet_frame(bytes, count) && isatty(fd))
        note(bytes, count);
    return put;
}
