#pragma once
// A call made on the background worker's thread whose outcome comes back to the GUI thread, so
// that the GUI thread never waits on the board, and whose answer reaches its receiver only while
// the receiver still lives.

#include <QObject>
#include <functional>
#include <string>

#include "engine/value.h"

namespace tarvic {

class background_worker;

// What came of a call: its value, or why it failed.
struct call_outcome {
    value result;
    std::string failure;  // empty when the call succeeded
    bool succeeded() const { return failure.empty(); }
};

// Queues `call` on the worker. A failure it raises is caught on the worker's thread; the outcome
// is handed to `reply` on the GUI thread, unless `receiver` is gone by then.
void call_on_worker(background_worker& worker, QObject& receiver, std::function<value()> call,
                    std::function<void(const call_outcome&)> reply);

}  // namespace tarvic
