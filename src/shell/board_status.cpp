/*
 * Gives a value its status kind and sorts kinds into fault groups by exact string comparison. A
 * kind in none of the lists, such as "int" or an empty kind, is no fault.
 */
#include "shell/board_status.h"

namespace tarvic {

status_kind kind_of(const value& v) {
    if (v.is_whole()) {
        return integer_kind;
    }
    if (v.is_real()) {
        return "float";
    }
    if (v.is_text()) {
        return "str";
    }
    // An error value that carries no error object gets the empty kind, as an absent value does.
    if (v.is_error() && v.error()) {
        return v.error()->kind();
    }
    return {};
}

bool is_chip_fault(const status_kind& kind) {
    return kind == "i2c_error" || kind == "SMBus_Exception" || kind == "PEC_error";
}

bool is_not_responding(const status_kind& kind) {
    return is_chip_fault(kind) || kind == "receive_timeout";
}

bool is_port_fault(const status_kind& kind) {
    return kind == "write_timeout_error" || kind == "port_error" || kind == "no_such_port" ||
           kind == "no_serial_object";
}

}  // namespace tarvic
