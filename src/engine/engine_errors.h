#pragma once
// The failures the chip engine raises. `Tarvic_APIException` is the engine's own kind with fixed
// texts; the others stand for the general failures of a lookup, a bad argument, a point table or
// a point expression, so that callers can tell them apart by kind.

#include "core/error.h"

namespace tarvic {

// The engine's one exception kind: a value that does not fit its field, a format that a field
// does not allow, an assignment to a name that is no entry, a write to a read-only entry.
class Tarvic_APIException : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(Tarvic_APIException)
};

// A name that is no entry, format, constant or command code of the table it is looked up in.
class lookup_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(lookup_error)
};

// A name that is no attribute of the chip object, or an assignment to one of its operations.
class attribute_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(attribute_error)
};

// A value of the wrong kind or outside what an operation accepts (a text where a number is
// needed, a real where a whole number is needed, an error object where a word is needed).
class value_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(value_error)
};

// A point table that the interpolator refuses, or a lookup over fewer than two points.
class interpolator_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(interpolator_error)
};

// A point expression that cannot be evaluated: bad syntax, an unknown constant, a division by
// zero or a result that is not a finite number.
class expression_error : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(expression_error)
};

}  // namespace tarvic
