#pragma once
// A program run as a child process for end-to-end tests; the test reads its standard output
// line by line. The child is ended (SIGTERM) when the object goes.

#include <string>
#include <vector>

#include <sys/types.h>

namespace tarvic::testing {

class child_program {
  public:
    child_program(const std::string& path, std::vector<std::string> args);
    ~child_program();
    child_program(const child_program&) = delete;
    child_program& operator=(const child_program&) = delete;

    // The next line of standard output, or empty when none comes within the time-out.
    std::string read_line(int timeout_ms = 5000);
    // Waits for the child to end; its exit code, or -1 when it did not exit normally.
    int exit_code();

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

}  // namespace tarvic::testing
