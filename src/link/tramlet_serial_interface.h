#pragma once
// The Tramlet packet transport: sends packets over a port, cuts packets out of the incoming byte
// stream, resynchronises on the start marker after garbage or damage, and runs one
// request/response exchange with retries under a sequence of time-outs.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/packet.h"
#include "link/serial_port.h"
#include "link/stream_window.h"
#include "link/structtuple.h"

namespace tarvic {

class Tramlet_serial_interface {
  public:
    // Receives every run of bytes that the receiver discards.
    using junk_bytes_dump = std::function<void(const byte_string&)>;

    struct ask_options {
        std::vector<port_duration> retry_timeout_sequence{port_duration(0.05), port_duration(0.1),
                                                          port_duration(0.25)};
        port_duration min_receive_timeout{0.005};
        int receive_tries_per_send = 3;
    };

    // The port must outlive the transport.
    explicit Tramlet_serial_interface(serial_port& raw_serial_interface,
                                      std::size_t fifo_size = 65536, junk_bytes_dump dump = {},
                                      bool debug = false);
    // Opens this machine's port of that name with the port layer's defaults (no time-outs) and
    // owns it; a port that cannot be opened raises port_error.
    explicit Tramlet_serial_interface(const std::string& port_name, std::size_t fifo_size = 65536,
                                      junk_bytes_dump dump = {}, bool debug = false);

    // True when the port accepted every byte of the framed packet.
    bool send_packet(std::int64_t src_id, std::int64_t dest_id,
                     std::span<const std::uint8_t> buffer,
                     port_duration timeout = port_duration(0.25));

    // The next valid packet addressed to dest_id (and from src_id when given) received within
    // about `timeout`, or empty. A packet for other ids is reported and returned all the same.
    std::optional<packet> recv_packet(std::int64_t dest_id, port_duration timeout,
                                      std::optional<std::int64_t> src_id = {},
                                      int receive_tries = 8);

    // Sends the request and returns the first reply that parses as `parser` and fits the
    // template; the request is sent again for each time-out of the sequence, each send waiting
    // that long for its reply from the moment it went out. Empty when every try failed. Port
    // errors reach the caller.
    std::optional<structtuple> ask(std::int64_t src_id, std::int64_t dest_id,
                                   std::span<const std::uint8_t> send_bytes,
                                   const structtuple_class& parser,
                                   const match_template& match_values, const ask_options& options);

    // Discards the bytes before the next start marker; returns how many it discarded.
    std::size_t advance_fifo_to_SOP();

    StreamWindow& fifo() { return fifo_; }

  private:
    // Sends until the port takes the whole packet or the slot ends; the moment the packet went
    // out, or empty when the slot ended first.
    std::optional<std::chrono::steady_clock::time_point> send_in_slot(
        std::int64_t src_id, std::int64_t dest_id, std::span<const std::uint8_t> send_bytes,
        std::chrono::steady_clock::time_point slot_end);
    std::optional<structtuple> receive_reply(std::int64_t src_id, std::int64_t dest_id,
                                             const structtuple_class& parser,
                                             const match_template& match_values,
                                             const ask_options& options,
                                             std::chrono::steady_clock::time_point slot_end);
    void set_read_timeout(port_duration t);
    void drop_one_byte();
    bool later_packet_is_complete() const;
    bool head_completes(std::size_t total);
    void drop_stale_head(std::uint64_t taken_in_before);
    packet consume_packet(std::size_t total);
    void report_foreign(const packet& p, std::int64_t dest_id, std::optional<std::int64_t> src_id);

    std::unique_ptr<serial_port> own_port_;  // the port opened by name, if any
    serial_port& ser_;
    StreamWindow fifo_;
    std::optional<port_duration> timeout_cached_;
    std::optional<port_duration> write_timeout_cached_;
    junk_bytes_dump dump_;
    bool debug_;
};

}  // namespace tarvic
