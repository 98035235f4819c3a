#pragma once
// A function of a test, or a program that it starts, run in a child process with a time bound, for
// tests of how a process ends (signals, exit, a reader of its output that went away). Waiting on
// the child never outlasts a deadline: a child that has not ended by then is killed and counts as
// hung.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace tarvic::testing {

// How a child process ended, and all that it wrote to its output while this side read it.
struct child_end {
    int status = 0;     // as waitpid() gives it
    bool hung = false;  // still running at the deadline (then killed)
    std::string output;

    bool said(const std::string& text) const { return output.find(text) != std::string::npos; }
    // "exited with 0", "killed by Terminated", "still running at the deadline", "missed a
    // deadline"
    std::string how() const;
};

// The same words for a signal as child_end::how() uses.
std::string killed_by(int signal);

// Where the child's output (descriptors 1 and 2) goes.
enum class child_output {
    read,  // a pipe that this side reads until the child ends or close_output()
    full,  // a pipe already full, that nobody reads: a reader that has stopped
};

class forked_child {
  public:
    // Only a child that fails waits this long: a window program of the thread checker's build,
    // started beside a full parallel run, takes more than ten seconds to show its window.
    static constexpr std::chrono::seconds deadline{30};

    // Runs `body` in a child process; a body that returns ends the child with status 0. The
    // child's standard input is a pipe that write_input() writes.
    explicit forked_child(const std::function<void()>& body,
                          child_output output = child_output::read);
    // Kills a child that has not been waited for.
    ~forked_child();
    forked_child(const forked_child&) = delete;
    forked_child& operator=(const forked_child&) = delete;

    pid_t pid() const { return pid_; }

    // Reads the child's output until it holds `text`, the output ends or the deadline passes;
    // whether `text` came.
    bool read_until(const std::string& text);
    // This side's end of the output pipe goes: the child's next write to it fails.
    void close_output();
    void write_input(const std::string& text);
    // Waits until the child has read all that was written to its input; false when it ends
    // first or the deadline passes.
    bool wait_until_input_taken();
    // Waits until the signal sent to the child has been delivered to it (its handler runs or
    // has run); false at the deadline.
    bool wait_until_delivered(int signal);
    // Waits for the child's end until the deadline, reading the rest of its output.
    child_end wait();

  private:
    void read_some(int timeout_ms);

    pid_t pid_ = -1;
    int process_ = -1;  // a descriptor of the child process, readable once it has ended
    int output_ = -1;
    int unread_ = -1;  // the output of a child_output::full child
    int input_ = -1;
    child_end end_;
};

// The exit status of a child that missed a deadline (below); child_end::how() names it.
inline constexpr int missed_deadline_status = 124;

// In a forked_child's body, where a test's assertion reaches nobody: ends the child at once, so
// that the test sees "missed a deadline" as its end instead of a child that went on as if what it
// waited for had come.
[[noreturn]] void end_child_at_missed_deadline();
// In a forked_child's body: waits as wait_until() does, and ends the child at a missed deadline.
void wait_in_child(const std::function<bool()>& holds,
                   std::chrono::milliseconds deadline = forked_child::deadline);

// Runs `body` in a child process and waits for its end.
child_end run_in_child(const std::function<void()>& body, child_output output = child_output::read);

}  // namespace tarvic::testing
