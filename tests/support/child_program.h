#pragma once
// A program run as a child process for end-to-end tests; the test reads its standard output
// and may write to its standard input. The child is ended (SIGTERM) when the object goes.

#include <string>
#include <vector>

#include <sys/types.h>

namespace tarvic::testing {

// The test's environment with `items` ("NAME=VALUE") in place of its variables of the same names:
// what the test sets wins over what the developer exported.
std::vector<std::string> child_environment(const std::vector<std::string>& items);
// The pointers that execve() takes, ending in a null pointer, into `strings`.
std::vector<char*> exec_pointers(std::vector<std::string>& strings);

// The process group that the child starts in.
enum class process_group {
    the_tests,  // the test's own
    its_own,    // a new one, as a shell starts a command: send_signal_to_group() reaches the child
                // and every process it starts there, as Ctrl-C in a terminal does
};

class child_program {
  public:
    // `environment` items ("NAME=VALUE") are added to the test's own environment, replacing
    // a variable of the same name.
    child_program(const std::string& path, std::vector<std::string> args,
                  const std::vector<std::string>& environment = {},
                  process_group group = process_group::the_tests);
    ~child_program();
    child_program(const child_program&) = delete;
    child_program& operator=(const child_program&) = delete;

    // The next line of standard output, or empty when none comes within the time-out.
    std::string read_line(int timeout_ms = 5000);
    // Everything the child still writes to its standard output until it closes it, or until
    // the time-out runs out.
    std::string read_rest(int timeout_ms = 10000);
    // Writes to the child's standard input; close_input() lets it see the end of its input.
    void write_input(const std::string& text);
    void close_input();
    // Sends the child a signal (only the child, not the processes it started).
    void send_signal(int signal_number);
    // Sends the signal to every process of the child's own process group (process_group::its_own).
    void send_signal_to_group(int signal_number);
    // Waits for the child to end; its exit code, or -1 when it did not exit normally.
    int exit_code();

  private:
    // One byte of standard output, or nothing at its end or when the deadline passes.
    bool read_byte(char& c, int timeout_ms);

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
};

}  // namespace tarvic::testing
