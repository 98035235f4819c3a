#include "shell/worker_round_trip.h"

#include <QCoreApplication>
#include <QPointer>
#include <exception>

#include "browser/background_worker.h"
#include "core/handover.h"

namespace tarvic {

void call_on_worker(background_worker& worker, QObject& receiver, std::function<value()> call,
                    std::function<void(const call_outcome&)> reply) {
    QPointer<QObject> alive(&receiver);
    worker.background_call([alive, call = std::move(call), reply = std::move(reply)] {
        call_outcome outcome;
        try {
            outcome.result = call();
        } catch (const std::exception& failure) {
            outcome.failure = *failure.what() != '\0' ? failure.what() : "unknown failure";
        }
        // Posted to the application, which outlives every receiver: the receiver itself may be
        // deleted on the GUI thread while the call runs.
        handover::posting post;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, reply, outcome] {
                handover::received();
                if (alive) {
                    reply(outcome);
                }
            },
            Qt::QueuedConnection);
    });
}

}  // namespace tarvic
