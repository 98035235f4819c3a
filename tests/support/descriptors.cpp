/*
 * Lists this process's open descriptors from /proc/self/fd. Both public functions call one routine
 * that differs only in whether close-on-exec descriptors are skipped.
 */
#include "descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tarvic::testing {
namespace {

std::vector<std::string> descriptors(bool passed_on_only) {
    std::vector<std::pair<int, std::string>> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) {
        return {"cannot list the descriptors"};
    }
    for (const dirent* entry = ::readdir(folder); entry; entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        // The open directory stream holds its own descriptor while listing; it is skipped so it
        // does not show up.
        if (fd <= 2 || fd == ::dirfd(folder)) {  // "." and ".." read as 0
            continue;
        }
        if (passed_on_only && (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0) {
            continue;
        }
        char target[4096];
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        // readlink does not end the target with a null, so only `length` bytes are taken; a failed
        // readlink leaves the text after the arrow empty.
        found.emplace_back(fd, std::to_string(fd) + " -> " +
                                   std::string(target, length > 0 ? length : 0));
    }
    ::closedir(folder);
    // Pairs sort by descriptor number first, so 10 comes after 9, which a sort of the strings
    // would not give.
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [fd, text] : found) {
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace

std::vector<std::string> descriptors_held() {
    return descriptors(false);
}

std::vector<std::string> descriptors_passed_on() {
    return descriptors(true);
}

}  // namespace tarvic::testing
