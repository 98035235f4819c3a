#pragma once
// Stands in for the process's real standard error in a test: while it lives, descriptor 2 is a
// temporary file, so that the test can read back every byte that reached it.

#include <cstddef>
#include <string>

namespace tarvic::testing {

class real_stderr {
  public:
    real_stderr();
    // Descriptor 2 as it was before.
    ~real_stderr();
    real_stderr(const real_stderr&) = delete;
    real_stderr& operator=(const real_stderr&) = delete;

    // Everything written to it so far.
    std::string text() const;
    // How often `part` was written so far.
    std::size_t count(const std::string& part) const;
    // Whether descriptor 2 is this file.
    bool in_place() const;

  private:
    int saved_;
    int file_;
};

}  // namespace tarvic::testing
