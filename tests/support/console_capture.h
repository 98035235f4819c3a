/*
 * Registers a listener on construction that appends each line plus a newline to text_ under
 * mutex_, and removes it on destruction; all() returns a copy taken under that lock.
 */
#pragma once
// Collects every line that the console receives while it lives, from any thread.

#include <mutex>
#include <string>

#include "core/console.h"

namespace tarvic::testing {

class console_capture {
  public:
    console_capture()
        : id_(console::add_listener([this](const std::string& line) {
              std::lock_guard lock(mutex_);
              text_ += line + "\n";
          })) {}
    ~console_capture() { console::remove_listener(id_); }
    console_capture(const console_capture&) = delete;
    console_capture& operator=(const console_capture&) = delete;

    std::string all() {
        std::lock_guard lock(mutex_);
        return text_;
    }
    bool contains(const std::string& part) { return all().find(part) != std::string::npos; }

  private:
    // Declared before id_, so mutex_ and text_ exist before add_listener runs, in case a line from
    // another thread arrives during construction.
    std::mutex mutex_;
    std::string text_;
    int id_;
};

}  // namespace tarvic::testing
