#pragma once
// Why a data-logger run did not start and what the user can do about it, told in one notice:
// "The run did not start: the folder /x/nope does not exist. Choose a folder that exists."

#include <QString>

namespace tarvic {

struct run_refusal {
    QString why;     // completes "The run did not start: ..."
    QString remedy;  // a sentence of its own

    QString text() const { return "The run did not start: " + why + ". " + remedy; }
};

}  // namespace tarvic
