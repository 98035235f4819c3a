#include "core/stderr_capture.h"

#include <string>

#include "core/console.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>
#endif

namespace tarvic {

#ifndef _WIN32

// The descriptors of one capture and the thread that reads its pipe.
struct stderr_capture::state {
    int real = -1;  // the real standard error, kept; owned by real_stream once that is open
    std::FILE* real_stream = nullptr;
    int pipe_out = -1;
    int pipe_in = -1;  // kept, so that descriptor 2 can take it again after with_real_stderr
    int wake_out = -1;
    int wake_in = -1;
    std::string partial;  // the start of a line whose end has not come yet
    std::thread reader;

    // The capture in effect, for with_real_stderr.
    static std::mutex active_mutex;
    static state* active;

    ~state() {
        if (real_stream) {
            std::fclose(real_stream);
        } else if (real >= 0) {
            ::close(real);
        }
        for (int fd : {pipe_out, pipe_in, wake_out, wake_in}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    bool open() {
        int pipe_fds[2];
        int wake_fds[2];
        real = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (real < 0 || ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
            return false;
        }
        pipe_out = pipe_fds[0];
        pipe_in = pipe_fds[1];
        if (::pipe2(wake_fds, O_CLOEXEC) != 0) {
            return false;
        }
        wake_out = wake_fds[0];
        wake_in = wake_fds[1];
        real_stream = ::fdopen(real, "w");
        if (!real_stream) {
            return false;
        }
        std::setvbuf(real_stream, nullptr, _IONBF, 0);
        return true;
    }

    // Until woken: every byte that comes through the pipe is handed on.
    void read_until_woken() {
        char buffer[4096];
        pollfd ready[2] = {{pipe_out, POLLIN, 0}, {wake_out, POLLIN, 0}};
        for (;;) {
            if (::poll(ready, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (ready[0].revents != 0) {
                const ssize_t n = ::read(pipe_out, buffer, sizeof buffer);
                if (n > 0) {
                    pass_on(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    break;
                }
            }
            if (ready[1].revents != 0) {
                drain();
                break;
            }
        }
        if (!partial.empty()) {
            show(partial);
        }
    }

    // Ends read_until_woken.
    void wake() const {
        while (::write(wake_in, "", 1) < 0 && errno == EINTR) {
        }
    }

    // What the pipe still holds once descriptor 2 is the real standard error again.
    void drain() {
        char buffer[4096];
        ::fcntl(pipe_out, F_SETFL, ::fcntl(pipe_out, F_GETFL) | O_NONBLOCK);
        for (;;) {
            const ssize_t n = ::read(pipe_out, buffer, sizeof buffer);
            if (n > 0) {
                pass_on(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                return;
            }
        }
    }

    // The bytes as they came to the real standard error, and each whole line to the console.
    void pass_on(const char* bytes, std::size_t size) {
        console::write_to_stderr({bytes, size});
        partial.append(bytes, size);
        std::size_t start = 0;
        for (std::size_t end; (end = partial.find('\n', start)) != std::string::npos;
             start = end + 1) {
            show(std::string_view(partial).substr(start, end - start));
        }
        partial.erase(0, start);
        while (partial.size() >= longest_line) {
            show(std::string_view(partial).substr(0, longest_line));
            partial.erase(0, longest_line);
        }
    }

    // The line stands on the real standard error already: a console that fails loses only its
    // own copy, and nothing of it comes back here.
    static void show(std::string_view line) {
        try {
            console::show_captured(line);
        } catch (...) {
        }
    }
};

std::mutex stderr_capture::state::active_mutex;
stderr_capture::state* stderr_capture::state::active = nullptr;

stderr_capture::stderr_capture() {
    auto made = std::make_unique<state>();
    if (!made->open()) {
        return;
    }
    made->reader = std::thread([s = made.get()] { s->read_until_woken(); });
    console::set_real_stderr(made->real_stream);
    std::fflush(stderr);
    if (::dup2(made->pipe_in, 2) < 0) {
        console::set_real_stderr(nullptr);
        made->wake();
        made->reader.join();
        return;
    }
    std::lock_guard lock(state::active_mutex);
    state::active = made.get();
    state_ = std::move(made);
}

stderr_capture::~stderr_capture() {
    if (!state_) {
        return;
    }
    {
        std::lock_guard lock(state::active_mutex);
        state::active = nullptr;
        std::fflush(stderr);
        ::dup2(state_->real, 2);
    }
    // Whatever was written before is in the pipe now, and the reader takes it all before ending.
    state_->wake();
    state_->reader.join();
    console::set_real_stderr(nullptr);
}

void stderr_capture::with_real_stderr(const std::function<void()>& start) {
    std::lock_guard lock(state::active_mutex);
    const state* active = state::active;
    if (!active) {
        start();
        return;
    }
    struct pipe_again {
        int pipe_in;
        ~pipe_again() {
            std::fflush(stderr);
            ::dup2(pipe_in, 2);
        }
    };
    std::fflush(stderr);
    ::dup2(active->real, 2);
    const pipe_again put_back{active->pipe_in};
    start();
}

#else

struct stderr_capture::state {};

stderr_capture::stderr_capture() = default;

stderr_capture::~stderr_capture() = default;

void stderr_capture::with_real_stderr(const std::function<void()>& start) {
    start();
}

#endif

}  // namespace tarvic
