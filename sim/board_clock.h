#pragma once
// The time base of the simulated chip: telemetry, phase timers and reply time stamps follow it.
// Tests inject a manual clock and advance it; the program and the demo run on real time.

#include <atomic>
#include <chrono>

namespace tarvic::sim {

using board_duration = std::chrono::nanoseconds;

class board_clock {
  public:
    virtual ~board_clock() = default;
    // Time since the board was powered, never decreasing.
    virtual board_duration now() const = 0;
};

// Real time, counted from construction.
class real_clock : public board_clock {
  public:
    board_duration now() const override {
        return std::chrono::duration_cast<board_duration>(std::chrono::steady_clock::now() -
                                                          start_);
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A clock that moves only when told to; safe to advance from any thread.
class manual_clock : public board_clock {
  public:
    board_duration now() const override { return board_duration(ticks_.load()); }
    void advance(board_duration by) { ticks_ += by.count(); }

  private:
    std::atomic<board_duration::rep> ticks_{0};
};

}  // namespace tarvic::sim
