/*
 * Points descriptor 2 at an unlinked temporary file while the object lives, and restores a
 * duplicate of the old descriptor on destruction; text() reads the file with pread from offset
 * zero, which leaves the write offset alone, and count() searches that text.
 */
#include "real_stderr.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tarvic::testing {

real_stderr::real_stderr() : saved_(::dup(2)) {
    char name[] = "/tmp/real_stderr_XXXXXX";
    file_ = ::mkstemp(name);
    if (saved_ < 0 || file_ < 0) {
        throw std::runtime_error("cannot stand in for standard error");
    }
    ::unlink(name);
    // Flushing first sends bytes still in stdio's buffer to the old standard error, not into the
    // file.
    std::fflush(stderr);
    ::dup2(file_, 2);
}

real_stderr::~real_stderr() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(file_);
}

std::string real_stderr::text() const {
    std::string all;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(file_, buffer, sizeof buffer, at);
        if (n <= 0) {
            return all;
        }
        all.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

std::size_t real_stderr::count(const std::string& part) const {
    const std::string all = text();
    std::size_t n = 0;
    // Searching again from at + 1 counts overlapping matches: "aa" in "aaa" counts 2.
    for (auto at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) {
        ++n;
    }
    return n;
}

bool real_stderr::in_place() const {
    struct stat now {};
    struct stat ours {};
    return ::fstat(2, &now) == 0 && ::fstat(file_, &ours) == 0 && now.st_dev == ours.st_dev &&
           now.st_ino == ours.st_ino;
}

}  // namespace tarvic::testing
