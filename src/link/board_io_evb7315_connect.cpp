/*
 * Keeps the older board record, port and edition code, under one mutex and adapts the shared scan
 * to it. get_board_connection runs scan_for_board with keep_last_field and stores port and code in
 * a single set_board call. A port_error from the scan passes through and leaves the record
 * unchanged.
 */
#include "link/board_io_evb7315_connect.h"

namespace tarvic::board_io {

std::shared_ptr<serial_port> board_serial_info::port() const {
    std::lock_guard lock(mutex_);
    return port_;
}

std::string board_serial_info::edition_code() const {
    std::lock_guard lock(mutex_);
    return edition_code_;
}

void board_serial_info::set_board(std::shared_ptr<serial_port> port,
                                  const std::string& edition_code) {
    std::lock_guard lock(mutex_);
    port_ = std::move(port);
    edition_code_ = edition_code;
}

std::shared_ptr<serial_port> get_board_connection(port_system& ports, board_serial_info& record) {
    auto board = scan_for_board(ports, identity_split::keep_last_field);
    if (!board)
        return nullptr;
    record.set_board(board->port, board->edition_code);
    return board->port;
}

robust_serial::connect_function board_connect_function(port_system& ports,
                                                       board_serial_info& record) {
    // The port that the wrapper hands in is ignored: every reconnect runs a fresh scan.
    return [&ports, &record](std::shared_ptr<serial_port>) {
        return get_board_connection(ports, record);
    };
}

}  // namespace tarvic::board_io
