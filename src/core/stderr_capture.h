#pragma once
// While it lives, the process's standard error (descriptor 2) is a pipe that a thread of its own
// reads: every byte goes on at once to the real standard error, in whole lines, and every line
// also to the log sink, which shows it in the console. The sink writes its own lines straight to
// the real standard error, so no line is fed back into the pipe or written twice. A line written
// to the pipe whole (in one write of at most PIPE_BUF bytes) reaches the real standard error
// whole, whatever other threads print meanwhile, also while the capture stops or the process
// dies; a line still without its end when the pipe holds nothing more goes on as it is. A process
// that a signal ends (any whose default action ends it), a sanitizer's report or quick_exit() first
// hands what the pipe still holds to the real standard error, without waiting for long on a reader
// of it, and then ends as it would without the capture; one that calls exit() stops the capture
// first. One per process, made where the program starts, before its other threads. On Windows
// standard error stays as it is.

#include <cstddef>
#include <functional>
#include <memory>

namespace tarvic {

class stderr_capture {
  public:
    stderr_capture();
    // Puts the real standard error back, hands on what is still in the pipe and ends the thread.
    // While exit() is under way on another thread, that thread does so, and this waits for the
    // end of the process.
    ~stderr_capture();
    stderr_capture(const stderr_capture&) = delete;
    stderr_capture& operator=(const stderr_capture&) = delete;

    // Whether the pipe stands in descriptor 2 (false where the system offers none, or when the
    // process has no standard error to copy to).
    bool active() const { return state_ != nullptr; }

    // Runs `start` with the real standard error in descriptor 2, for a program that it starts
    // and that may outlive this process: such a program must not inherit a pipe that nobody will
    // read. Lines written meanwhile by this process are not shown in the console.
    static void with_real_stderr(const std::function<void()>& start);

    // The longest line handed on whole; a longer one is handed on in pieces of this size.
    static constexpr std::size_t longest_line = 64 * 1024;

  private:
    struct state;
    std::unique_ptr<state> state_;
};

}  // namespace tarvic
