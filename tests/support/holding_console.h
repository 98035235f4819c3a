#pragma once
// A console that lags behind the capture of standard error: it takes the first line that the
// capture's thread hands it and then holds that thread (for half a minute at most), so that what
// is written afterwards stays in the pipe. Lines printed by the thread that made it pass. For the
// body of a forked_child.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/console.h"
#include "forked_child.h"

namespace tarvic::testing {

class holding_console {
  public:
    holding_console()
        : id_(console::add_listener([this](const std::string&) {
              if (std::this_thread::get_id() != maker_) {
                  hold();
              }
          })) {}
    ~holding_console() { console::remove_listener(id_); }
    holding_console(const holding_console&) = delete;
    holding_console& operator=(const holding_console&) = delete;

    // Ends the child when the capture's thread brings it no line by the deadline.
    void wait_until_holding(std::chrono::milliseconds deadline = forked_child::deadline) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, deadline, [this] { return holding_; })) {
            end_child_at_missed_deadline();
        }
    }

  private:
    void hold() {
        std::unique_lock lock(mutex_);
        holding_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(30), [] { return false; });
    }

    const std::thread::id maker_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    int id_;
};

}  // namespace tarvic::testing
