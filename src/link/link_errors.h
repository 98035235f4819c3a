#pragma once
// The failures of the board link. Callers above the link tell the board's state apart by the
// exact kind of the error they receive or find in a result, so every class below is a kind of
// its own (kind() and clone() keep the exact class).

#include "core/error.h"

namespace tarvic {

// An argument outside its stated range or of the wrong kind, refused before anything is sent.
class assertion_failure : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(assertion_failure)
};

// A value that the link cannot use: a bad packet id, a bad record format, a value too big for
// its field.
class link_value_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(link_value_error)
};

// A position outside the valid bytes of a receive window.
class index_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(index_error)
};

// An SMBus operation that the client does not offer.
class not_implemented_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(not_implemented_error)
};

// The port-wrapper family.
class robust_serial_exception : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(robust_serial_exception)
};

class no_serial_object : public robust_serial_exception {
  public:
    using robust_serial_exception::robust_serial_exception;
    TARVIC_ERROR_KIND(no_serial_object)
};

class no_board_connected : public robust_serial_exception {
  public:
    using robust_serial_exception::robust_serial_exception;
    TARVIC_ERROR_KIND(no_board_connected)
};

class communication_error : public robust_serial_exception {
  public:
    using robust_serial_exception::robust_serial_exception;
    TARVIC_ERROR_KIND(communication_error)
};

// The packet-layer family.
class Tramlet_Exception : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(Tramlet_Exception)
};

class timeout : public Tramlet_Exception {
  public:
    using Tramlet_Exception::Tramlet_Exception;
    TARVIC_ERROR_KIND(timeout)
};

class send_timeout : public timeout {
  public:
    using timeout::timeout;
    TARVIC_ERROR_KIND(send_timeout)
};

class receive_timeout : public timeout {
  public:
    using timeout::timeout;
    TARVIC_ERROR_KIND(receive_timeout)
};

// The SMBus-transaction family, as the board's firmware reports it.
class SMBus_Exception : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(SMBus_Exception)
};

class i2c_error : public SMBus_Exception {
  public:
    using SMBus_Exception::SMBus_Exception;
    TARVIC_ERROR_KIND(i2c_error)
};

class PEC_error : public SMBus_Exception {
  public:
    using SMBus_Exception::SMBus_Exception;
    TARVIC_ERROR_KIND(PEC_error)
};

class command_not_implemented : public SMBus_Exception {
  public:
    using SMBus_Exception::SMBus_Exception;
    TARVIC_ERROR_KIND(command_not_implemented)
};

}  // namespace tarvic
