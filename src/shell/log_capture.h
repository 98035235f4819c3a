#pragma once
// Everything the process writes to standard error reaches the console as well: Qt's and QML's own
// messages through Qt's message handler, and whatever else is written to descriptor 2 (by a
// library, or raw) through stderr_capture. The real standard error gets the same bytes as without
// it. One per process, from the start of main() to its end.

#include <QtGlobal>

#include "core/stderr_capture.h"

namespace tarvic {

class log_capture {
  public:
    log_capture();
    // Qt's earlier message handler and the real standard error back.
    ~log_capture();
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

  private:
    stderr_capture stream_;
    QtMessageHandler earlier_;
};

}  // namespace tarvic
