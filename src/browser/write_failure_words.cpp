#include "browser/write_failure_words.h"

#include <array>

#include "link/link_errors.h"
#include "link/serial_port.h"
#include "link/structtuple.h"

namespace tarvic {

namespace {

template <typename Kind>
bool is(const std::exception& failure) {
    return dynamic_cast<const Kind*>(&failure) != nullptr;
}

// A kind of failure in words; with `own_text`, the failure's own text follows them (a port that
// is gone, a value the link cannot send), since it says more than its kind.
struct worded_kind {
    bool (*matches)(const std::exception&);
    const char* words;
    bool own_text = false;
};

// Narrower kinds before their families: the first kind the failure is of tells it.
constexpr std::array worded_kinds{
    // The board's and the chip's own answers.
    worded_kind{is<i2c_error>, "the chip refused the write (NACK)"},
    worded_kind{is<PEC_error>, "the write was damaged on its way to the chip (PEC error)"},
    worded_kind{is<command_not_implemented>,
                "the board's firmware does not know the write command"},
    worded_kind{is<SMBus_Exception>, "the board answered with a status this program does not know"},
    worded_kind{is<ParseException>, "the board answered with a damaged packet"},
    // Answers that never came.
    worded_kind{is<receive_timeout>,
                "the board did not answer the read before the write in time, so nothing was "
                "written"},
    worded_kind{is<send_timeout>, "the request could not be sent to the board in time"},
    worded_kind{is<timeout>, "the board did not answer in time"},
    worded_kind{is<Tramlet_Exception>, "the board's answer could not be read"},
    // Ports that did not carry the request.
    worded_kind{is<write_timeout_error>, "the board's port did not take the request in time"},
    worded_kind{is<port_busy>, "another program holds the board's port"},
    worded_kind{is<port_error>, "the board's port failed", true},
    worded_kind{is<no_serial_object>, "no board is connected"},
    worded_kind{is<no_board_connected>, "no board is connected"},
    worded_kind{is<robust_serial_exception>, "the link to the board failed"},
    // Values the link refuses before anything is sent.
    worded_kind{is<assertion_failure>, "the link cannot send it", true},
    worded_kind{is<link_value_error>, "the link cannot send it", true},
    worded_kind{is<index_error>, "the link cannot send it", true},
    worded_kind{is<not_implemented_error>, "the link cannot send it", true},
};

}  // namespace

std::string write_failure_words(const std::exception& failure) {
    for (const worded_kind& kind : worded_kinds) {
        if (kind.matches(failure)) {
            return kind.own_text ? std::string(kind.words) + ": " + failure.what() : kind.words;
        }
    }
    // The chip object's refusals are told in words of their own ("Cannot write 1.5 to vin: a
    // whole number is required").
    return failure.what();
}

}  // namespace tarvic
