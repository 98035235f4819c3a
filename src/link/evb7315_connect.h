#pragma once
// The board finder: finds the EVB7315 demo board among the USB serial ports, learns the chip
// edition and firmware version from the board, and opens the board's port. What it learns goes
// into the board record.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "link/robust_serial.h"
#include "link/serial_port.h"

namespace tarvic {

namespace evb7315 {
inline constexpr const char* device_name = "Tarvic";
inline constexpr std::uint16_t VID = 0x1272;
inline constexpr std::uint16_t PID = 0x8005;
// The finder's probes and the port it opens wait this long at most for one read or write.
inline constexpr double probe_timeout_s = 0.3;
inline constexpr double board_port_timeout_s = 1.0;
}  // namespace evb7315

// Edition code to board letter ("KP0" -> "A").
const std::map<std::string, std::string>& demoboard_variants();

// The board record: the open board port (null until a board was found; it keeps the last board
// found), the edition code and the firmware version. Written by the finder on whichever thread
// scans and read on any other: every accessor copies under a lock.
class board_serial_info {
  public:
    struct contents {
        std::shared_ptr<serial_port> port;
        std::string edition_code;
        std::string firmware_version;
    };

    contents get() const;
    std::shared_ptr<serial_port> port() const;
    std::string edition_code() const;
    std::string firmware_version() const;

    void set_identity(const std::string& edition_code, const std::string& firmware_version);
    void set_port(std::shared_ptr<serial_port> port);
    // The opened board in one step, so that no reader sees its port with another board's code.
    void set_board(std::shared_ptr<serial_port> port, const std::string& edition_code,
                   const std::string& firmware_version);

    // The port with the board's USB ids that another program held when the latest scan found
    // no board, or empty: the board may be there, but not for this program until it is free.
    std::string busy_port() const;
    void set_busy_port(const std::string& device);

  private:
    mutable std::mutex mutex_;
    contents contents_;
    std::string busy_port_;
};

// How a finder reads the board's answer to "i": this finder drops whatever follows the last
// comma; the older copy that the stand-alone register browser uses keeps it.
enum class identity_split { drop_last_field, keep_last_field };

// The board that a scan accepted and opened.
struct found_board {
    std::shared_ptr<serial_port> port;
    std::string edition_code;
    std::string firmware_version;  // "0.0.0.1" when the board did not report one
};

// The lines that a scan has to say to the user about what it found.
using scan_report = std::vector<std::string>;

// The scan that both finders run: probes every port with the board's USB ids, prints what it
// found (or adds it to `report` when one is given), and opens the last accepted board. Nothing
// when no board was accepted or its port did not open. A port that fails during the probe does
// not hide the others; its port_error is raised only when no board was accepted.
std::optional<found_board> scan_for_board(port_system& ports, identity_split rule,
                                          scan_report* report = nullptr);

// One scan: probes every port with the board's USB ids, opens the last accepted board, records
// it and returns its port; null when no board was accepted. A port that fails during the probe
// does not hide the others; its port_error is raised only when no board was accepted, and a
// port_busy so raised is recorded as the record's busy port until the next scan. What it found
// is printed, or added to `report` when one is given.
std::shared_ptr<serial_port> get_board_connection(port_system& ports, board_serial_info& record,
                                                  scan_report* report = nullptr);

// The same scan over this machine's serial ports.
std::shared_ptr<serial_port> get_board_connection(board_serial_info& record);

// The finder as the port wrapper's connect function. The arguments must outlive the wrapper;
// without a port system it scans this machine's serial ports.
robust_serial::connect_function board_connect_function(port_system& ports,
                                                       board_serial_info& record);
robust_serial::connect_function board_connect_function(board_serial_info& record);

}  // namespace tarvic
