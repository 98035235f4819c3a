#pragma once
// The board's state as the status bar shows it: the kind of one value of a channel-data map,
// either the kind of a raw number or the exact kind of an error object. Kinds compare exactly,
// never by family.

#include <string>

#include "engine/value.h"

namespace tarvic {

using status_kind = std::string;

inline const status_kind integer_kind = "int";
// No board: the status of a pass without one.
inline const status_kind no_board_kind = "no_serial_object";
// The board's port is held by another program: shown orange, since the board may well be there
// and this program connects by itself once the port is free.
inline const status_kind port_busy_kind = "port_busy";
// The root of every error kind; the status bar only prints it.
inline const status_kind generic_error_kind = "error";

// "int" for a whole number, "float" and "str" for reals and texts, the error's kind for an
// error object, empty for an absent value.
status_kind kind_of(const value& v);

// The board answers but the chip does not.
bool is_chip_fault(const status_kind& kind);
// A chip fault, or a board that did not answer a read in time: shown orange.
bool is_not_responding(const status_kind& kind);
// No board, or its port failed or is gone (a port still listed, as a board's link is once the
// board is unplugged, whose device is no longer there): shown red.
bool is_port_fault(const status_kind& kind);
// Any of the three: reported with every map that holds one.
inline bool is_board_fault(const status_kind& kind) {
    return is_chip_fault(kind) || is_port_fault(kind) || kind == port_busy_kind;
}

}  // namespace tarvic
