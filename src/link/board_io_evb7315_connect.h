#pragma once
// The older copy of the board finder, which only the stand-alone register browser uses. It runs
// the same scan as evb7315_connect with two differences: it keeps the field after the last comma
// of the board's answer to "i" when it takes the edition code, and its board record holds only
// the open port and the edition code (no firmware version).

#include <memory>
#include <mutex>
#include <string>

#include "link/evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/serial_port.h"

namespace tarvic::board_io {

// The chip's name: the "I" answer must begin with it, and it titles the stand-alone browser.
inline constexpr const char* device_name = evb7315::device_name;

// The older board record: the open board port (null until a board was found; it keeps the last
// board found) and the edition code. Every accessor copies under a lock.
class board_serial_info {
  public:
    std::shared_ptr<serial_port> port() const;
    std::string edition_code() const;
    void set_board(std::shared_ptr<serial_port> port, const std::string& edition_code);

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<serial_port> port_;
    std::string edition_code_;
};

// One scan: opens the last accepted board, records it and returns its port; null when no board
// was accepted.
std::shared_ptr<serial_port> get_board_connection(port_system& ports, board_serial_info& record);

// The finder as the port wrapper's connect function; the arguments must outlive the wrapper.
robust_serial::connect_function board_connect_function(port_system& ports,
                                                       board_serial_info& record);

}  // namespace tarvic::board_io
