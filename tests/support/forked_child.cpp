/*
 * Runs a function in a forked child with pipes on its input and on its output and error. The child
 * is watched through a pidfd that becomes readable when it ends. The constructor makes the pipes
 * (pre-filling the output one for child_output::full), forks and opens the pidfd. read_until,
 * write_input and the wait_until_ helpers work with the running child. wait reads the rest, kills
 * a child still running at the deadline and reaps it into a child_end. A child ended through
 * end_child_at_missed_deadline exits with missed_deadline_status, which child_end::how names.
 */
#include "forked_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "wait_until.h"

namespace tarvic::testing {
namespace {

using clock = std::chrono::steady_clock;

// Clamped at 0, so a passed deadline makes poll return at once rather than wait without end on a
// negative time-out.
int ms_left(clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void make_pipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("no pipe for a child: ") + std::strerror(errno));
    }
}

// Writes to the pipe until it has no room left: a reader that has stopped.
void fill(int pipe_in) {
    // Non-blocking only for the fill: write then fails with EAGAIN once the pipe is full instead
    // of blocking. The original flags are restored afterwards.
    const int flags = ::fcntl(pipe_in, F_GETFL);
    ::fcntl(pipe_in, F_SETFL, flags | O_NONBLOCK);
    const std::string chunk(4096, 'f');
    while (::write(pipe_in, chunk.data(), chunk.size()) > 0) {
    }
    // The 4096-byte writes stop when less than a chunk of room is left, so single bytes then take
    // up the last of it.
    while (::write(pipe_in, "f", 1) > 0) {
    }
    ::fcntl(pipe_in, F_SETFL, flags);
}

// The signals pending for the process or one of its threads, as a mask (bit n - 1 for signal n).
unsigned long long pending_signals(pid_t pid) {
    // ORs hex masks from /proc: ShdPnd of the process (pending for all its threads) and SigPnd of
    // each thread. For example, a pending SIGTERM (15) sets bit 14, 0x4000. A task folder that
    // cannot be listed is ignored through no_matter.
    unsigned long long pending = 0;
    const auto add = [&](const std::filesystem::path& status, const std::string& field) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(field + ":")) {
                pending |= std::stoull(line.substr(field.size() + 1), nullptr, 16);
            }
        }
    };
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    add(process / "status", "ShdPnd");
    std::error_code no_matter;
    for (const auto& task : std::filesystem::directory_iterator(process / "task", no_matter)) {
        add(task.path() / "status", "SigPnd");
    }
    return pending;
}

}  // namespace

std::string killed_by(int signal) {
    // strsignal gives the system's description of the signal, such as "Terminated" for SIGTERM.
    return std::string("killed by ") + ::strsignal(signal);
}

void end_child_at_missed_deadline() {
    ::_exit(missed_deadline_status);
}

void wait_in_child(const std::function<bool()>& holds, std::chrono::milliseconds deadline) {
    if (!wait_until(holds, deadline)) {
        end_child_at_missed_deadline();
    }
}

std::string child_end::how() const {
    if (hung) {
        return "still running at the deadline";
    }
    // Checked before the signal case, so any normal exit with status 124 reads as a missed
    // deadline.
    if (WIFEXITED(status) && WEXITSTATUS(status) == missed_deadline_status) {
        return "missed a deadline";
    }
    return WIFSIGNALED(status) ? killed_by(WTERMSIG(status))
                               : "exited with " + std::to_string(WEXITSTATUS(status));
}

forked_child::forked_child(const std::function<void()>& body, child_output output) {
    int out[2];
    int in[2];
    make_pipe(out);
    make_pipe(in);
    // Filled before the fork, so the child's first write to descriptor 1 or 2 already finds no
    // room.
    if (output == child_output::full) {
        fill(out[1]);
    }
    // Flushes every stdio stream, so buffered text is not written twice, once by each process.
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("no child process");
    }
    if (pid_ == 0) {
        ::signal(SIGPIPE, SIG_DFL);  // as from a shell, whatever this side does with it
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        // Whatever body writes goes into the pipe. A body that returns exits with 0 through _exit,
        // without atexit handlers or the parent's stream flushes.
        body();
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(in[0]);
    input_ = in[1];
    output_ = out[0];
    // For full, output_ ends as -1, so read_some, read_until and wait never read that pipe.
    if (output == child_output::full) {
        std::swap(output_, unread_);  // kept open, so that the child's end stays full
    }
    // pidfd_open through syscall. wait and wait_until_input_taken poll it to learn of the child's
    // end.
    process_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (process_ < 0) {
        throw std::runtime_error("cannot watch the child process");
    }
}

forked_child::~forked_child() {
    // After wait(), pid_ is -1, so a reaped child gets no SIGKILL here.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {process_, output_, unread_, input_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void forked_child::read_some(int timeout_ms) {
    pollfd ready{output_, POLLIN, 0};
    // On a time-out or a poll failure, nothing is read and the output stays open.
    if (::poll(&ready, 1, timeout_ms) <= 0) {
        return;
    }
    char buffer[4096];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n > 0) {
        end_.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        close_output();
    }
}

bool forked_child::read_until(const std::string& text) {
    const auto deadline = clock::now() + forked_child::deadline;
    // Stops on the text, a closed output, or forked_child::deadline (30 s) counted from this call.
    while (!end_.said(text) && output_ >= 0 && ms_left(deadline) > 0) {
        read_some(ms_left(deadline));
    }
    return end_.said(text);
}

void forked_child::close_output() {
    if (output_ >= 0) {
        ::close(output_);
        output_ = -1;
    }
}

void forked_child::write_input(const std::string& text) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that has ended must not end the test
    // One write: a short write throws just as a failed one does.
    if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error(std::string("writing to the child failed: ") +
                                 std::strerror(errno));
    }
}

bool forked_child::wait_until_input_taken() {
    int waiting = 0;
    const bool settled = wait_until(
        [&] {
            pollfd ended{process_, POLLIN, 0};
            // FIONREAD on the write end gives the bytes still unread in the pipe. The condition
            // holds when that ioctl fails, the pipe is empty, or the pidfd shows the child has
            // ended.
            return ::ioctl(input_, FIONREAD, &waiting) != 0 || waiting == 0 ||
                   ::poll(&ended, 1, 0) > 0;
        },
        deadline);
    // A child that ended with bytes left unread settles the wait but gives false, since waiting
    // stays above 0.
    return settled && waiting == 0;
}

bool forked_child::wait_until_delivered(int signal) {
    // Done once the signal's bit is clear in every pending mask; a signal the child blocks stays
    // pending, so the wait then runs to the deadline.
    return wait_until([&] { return (pending_signals(pid_) & (1ULL << (signal - 1))) == 0; },
                      deadline);
}

child_end forked_child::wait() {
    const auto deadline = clock::now() + forked_child::deadline;
    bool ended = false;
    while (!ended && ms_left(deadline) > 0) {
        pollfd ready{process_, POLLIN, 0};
        // While the output is open, this poll does not wait and read_some carries the waiting;
        // once the output is closed, this poll itself waits out the time left.
        ended = ::poll(&ready, 1, output_ >= 0 ? 0 : ms_left(deadline)) > 0;
        if (output_ >= 0) {
            read_some(ms_left(deadline));
        }
    }
    // Output written before the end may still sit in the pipe, so reading goes on until the end of
    // output or the deadline.
    while (output_ >= 0 && ms_left(deadline) > 0) {
        read_some(ms_left(deadline));  // the rest, up to its end
    }
    // A child still running is marked hung and killed, so the waitpid below returns.
    if (!ended) {
        end_.hung = true;
        ::kill(pid_, SIGKILL);
    }
    // Retried when a signal interrupts it, so end_.status is filled in.
    while (::waitpid(pid_, &end_.status, 0) < 0 && errno == EINTR) {
    }
    // Reset so the destructor does not kill a pid that has already been reaped.
    pid_ = -1;
    return end_;
}

child_end run_in_child(const std::function<void()>& body, child_output output) {
    // The temporary's destructor then closes its descriptors; pid_ is already -1, so it kills
    // nothing.
    return forked_child(body, output).wait();
}

}  // namespace tarvic::testing
