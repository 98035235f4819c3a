#pragma once
// Records a signal that another thread emits, as it is emitted. Qt's QSignalSpy appends to its
// list on the emitting thread without a lock, so reading it while that thread runs is a data
// race; this one keeps what it records under a lock, and what it records outlives it as long as
// an emission under way still needs it.

#include <QObject>
#include <QTest>
#include <cstddef>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <vector>

namespace tarvic::testing {

template <class... Args>
class thread_spy {
  public:
    using record = std::tuple<std::decay_t<Args>...>;

    template <class Sender, class Signal>
    thread_spy(const Sender* sender, Signal signal) : state_(std::make_shared<state>()) {
        // Without a context object the slot runs on the emitting thread.
        connection_ = QObject::connect(sender, signal, [kept = state_](const Args&... args) {
            std::lock_guard lock(kept->mutex);
            kept->records.emplace_back(args...);
        });
    }
    ~thread_spy() { QObject::disconnect(connection_); }
    thread_spy(const thread_spy&) = delete;
    thread_spy& operator=(const thread_spy&) = delete;

    std::size_t count() const {
        std::lock_guard lock(state_->mutex);
        return state_->records.size();
    }
    record at(std::size_t index) const {
        std::lock_guard lock(state_->mutex);
        return state_->records.at(index);
    }
    std::vector<record> all() const {
        std::lock_guard lock(state_->mutex);
        return state_->records;
    }
    // Runs the event loop until `wanted` emissions have been recorded, for at most `ms`.
    bool wait_for(std::size_t wanted, int ms = 5000) const {
        return QTest::qWaitFor([&] { return count() >= wanted; }, ms);
    }

  private:
    struct state {
        std::mutex mutex;
        std::vector<record> records;
    };
    std::shared_ptr<state> state_;
    QMetaObject::Connection connection_;
};

}  // namespace tarvic::testing
