/*
 * Starts a program as a child process with pipes on its standard input and output, for tests that
 * drive it end to end. The constructor builds argv and the environment before forking, rewires the
 * child's descriptors and execs. The parent keeps the read end of the child's output and the write
 * end of its input. read_line and read_rest read byte by byte against one deadline, and exit_code
 * or the destructor reaps the child.
 */
#include "child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tarvic::testing {
namespace {

using clock = std::chrono::steady_clock;

// Clamped at 0, so a passed deadline makes read_byte give up at once instead of handing poll a
// negative time-out, which would wait without end.
int ms_left(clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The part before the first '='; an item with no '=' counts whole as its name.
std::string name_of(const std::string& item) {
    return item.substr(0, item.find('='));
}

}  // namespace

// Keeps each inherited variable whose name none of `items` has, then appends all of `items` in
// order: with PATH=/x among the items, the inherited PATH is dropped and PATH=/x comes at the end.
std::vector<std::string> child_environment(const std::vector<std::string>& items) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string item(*e);
        bool replaced = false;
        for (const auto& added : items)
            replaced = replaced || name_of(added) == name_of(item);
        if (!replaced)
            env.push_back(item);
    }
    env.insert(env.end(), items.begin(), items.end());
    return env;
}

// The pointers lead into `strings`, so that vector must outlive them and stay unchanged while
// execve may use them.
std::vector<char*> exec_pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

child_program::child_program(const std::string& path, std::vector<std::string> args,
                             const std::vector<std::string>& environment, process_group group) {
    // Built before the fork, so that the child only calls exec.
    args.insert(args.begin(), path);
    auto argv = exec_pointers(args);
    auto env_strings = child_environment(environment);
    auto envp = exec_pointers(env_strings);
    int out[2], in[2];
    // Close-on-exec, so that a later child holds no end of this one's pipes.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The child (pid 0) only rewires descriptors and execs; an execve that fails ends it through
    // _exit with status 127, without the parent's atexit handlers or stream flushes.
    pid_ = ::fork();
    if (pid_ == 0) {
        if (group == process_group::its_own)
            ::setpgid(0, 0);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::close(in[0]);
        ::close(in[1]);
        ::execve(path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (group == process_group::its_own)
        ::setpgid(pid_, pid_);  // made on either side, so that it is there before either goes on
    ::close(out[1]);
    ::close(in[0]);
    out_ = out[0];
    in_ = in[1];
}

// SIGTERM is followed by a blocking waitpid, so a child that ignores SIGTERM keeps the destructor
// waiting.
child_program::~child_program() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    close_input();
    ::close(out_);
}

// A time-out of 0 or less returns false without polling. At end of output, poll reports the
// hang-up and read returns 0, so this is false there too.
bool child_program::read_byte(char& c, int timeout_ms) {
    pollfd p{out_, POLLIN, 0};
    if (timeout_ms <= 0 || ::poll(&p, 1, timeout_ms) <= 0)
        return false;
    return ::read(out_, &c, 1) == 1;
}

std::string child_program::read_line(int timeout_ms) {
    auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string line;
    char c;
    // All reads share one deadline: with 5000 ms and a line that trickles in, the whole call still
    // waits at most 5000 ms.
    while (read_byte(c, ms_left(deadline))) {
        if (c == '\n')
            return line;
        line += c;
    }
    // A partial line with no '\n' by the deadline or the end of output is dropped.
    return {};
}

std::string child_program::read_rest(int timeout_ms) {
    auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string text;
    char c;
    while (read_byte(c, ms_left(deadline)))
        text += c;
    return text;
}

void child_program::write_input(const std::string& text) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that already ended must not end the test
    std::size_t done = 0;
    while (done < text.size()) {
        // Loops because write may take only part of the text.
        auto put = ::write(in_, text.data() + done, text.size() - done);
        if (put <= 0)
            throw std::runtime_error(std::string("writing to the child failed: ") +
                                     std::strerror(errno));
        done += static_cast<std::size_t>(put);
    }
}

void child_program::close_input() {
    if (in_ >= 0)
        ::close(in_);
    // Setting -1 makes repeat calls, including the destructor's, do nothing.
    in_ = -1;
}

void child_program::send_signal(int signal_number) {
    if (pid_ > 0)
        ::kill(pid_, signal_number);
}

void child_program::send_signal_to_group(int signal_number) {
    // killpg with the pid as group id reaches the child's group only under process_group::its_own,
    // where setpgid made the group id equal the pid.
    if (pid_ > 0)
        ::killpg(pid_, signal_number);
}

int child_program::exit_code() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Reset so the destructor sends no SIGTERM to a pid that has already been reaped.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tarvic::testing
