#pragma once
// The SMBus client over the Tramlet packet protocol: the link object through which the chip
// object reads and writes registers.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "link/serial_port.h"
#include "link/smbus_interface.h"
#include "link/tramlet_serial_interface.h"

namespace tarvic {

// Per command code of a list read: the 16-bit word, or the error object of a failed code.
using word_or_error = std::variant<int, error_ptr>;
using word_list = std::map<int, word_or_error>;

struct smbus_options {
    bool PEC = true;
    std::optional<std::int64_t> src_id;  // empty: drawn at random from 0x8000 to 0xFFFF
    std::int64_t dest_id = 32;           // the board's SMBus module
    std::vector<port_duration> read_timeout_sequence{port_duration(0.1), port_duration(0.1),
                                                     port_duration(0.1)};
    std::vector<port_duration> write_timeout_sequence{port_duration(0.2)};
    bool debug = false;
};

class SMBus_Tramlet_interface : public SMBus_interface {
  public:
    // Bad ids fail with link_value_error; a null port and empty time-out sequences with
    // assertion_failure.
    explicit SMBus_Tramlet_interface(std::shared_ptr<serial_port> port, smbus_options options = {});
    // Opens this machine's port of that name with `port_settings` (a 1 s read time-out unless
    // given; the port layer always runs at 115200 baud); a port that cannot be opened raises
    // port_error.
    explicit SMBus_Tramlet_interface(const std::string& port_name, smbus_options options = {},
                                     port_timeouts port_settings = {port_duration(1.0), {}});

    void set_pec(bool PEC);

    // The register's 16-bit value; raises receive_timeout, i2c_error, PEC_error,
    // command_not_implemented or SMBus_Exception (an unknown status).
    int read_word(int addr_7bit, int command_code, std::optional<bool> use_PEC = {}) override;
    // Returns the reply's data16; raises timeout, or the errors of read_word for a failed status.
    int write_word(int addr_7bit, int command_code, int data16,
                   std::optional<bool> use_PEC = {}) override;
    // One exchange for every distinct code (0 to 255, repeats allowed); a failed code maps to an
    // i2c_error object. Raises receive_timeout when no reply came.
    word_list read_word_list(int addr_7bit, const std::vector<int>& command_code_list,
                             std::optional<bool> use_PEC = {});
    // The address of the device that answered the Alert Response Address, or empty.
    std::optional<int> alert_response(std::optional<bool> use_PEC = {}) override;
    // True while the board's SMBALERT line is asserted.
    bool read_smbalert() override;
    // Write Byte and Send Byte exist only without PEC.
    int write_byte(int addr_7bit, int command_code, int data8,
                   std::optional<bool> use_PEC = {}) override;
    bool send_byte(int addr_7bit, int data8, std::optional<bool> use_PEC = {}) override;

    // Held by each operation; a caller that needs several operations as one unit (a
    // read-modify-write) holds it across them. Any thread may take it.
    std::recursive_mutex& transaction_lock() { return transaction_mutex_; }

    std::int64_t src_id() const { return src_id_; }
    std::int64_t dest_id() const { return dest_id_; }
    std::uint32_t tag() const;
    void set_tag(std::uint64_t value);  // stored modulo 2^32

  protected:
    // Operations that no caller reaches, kept out of the public face: the board's firmware
    // serves them, but the chip object and the shell use only the operations above.

    // Read Byte, which exists only without PEC: the byte read. Raises not_implemented_error
    // with PEC, receive_timeout, and the errors of a failed status as read_word does.
    int _read_byte_v2(int addr_7bit, int command_code, std::optional<bool> use_PEC = {});
    // Read Word and Write Word with PEC of the first protocol version: no tag, and a reply is
    // taken only when its PEC byte checks out. Both return the reply's data16; without such a
    // reply the read raises receive_timeout and the write timeout.
    int _read_word_pec_v1(int addr_7bit, int command_code);
    int _write_word_pec_v1(int addr_7bit, int command_code, int data16);

  private:
    bool pec_for(std::optional<bool> use_PEC) const;
    std::uint32_t take_tag();
    std::optional<structtuple> exchange(const structtuple& request, const structtuple_class& reply,
                                        const match_template& match_values, bool is_write);
    std::optional<structtuple> exchange(const byte_string& request, const structtuple_class& reply,
                                        const match_template& match_values, bool is_write);
    int byte_v2(const structtuple& defaults, int addr_7bit, int command_code, const char* command,
                bool is_write);
    int word_pec_v1(const byte_string& request, bool is_write);

    std::shared_ptr<serial_port> serial_port_;
    std::int64_t src_id_;
    std::int64_t dest_id_;
    Tramlet_serial_interface intf_;
    bool use_PEC_by_default_ = true;
    Tramlet_serial_interface::ask_options read_options_;
    Tramlet_serial_interface::ask_options write_options_;
    std::uint32_t tag_ = 0;
    mutable std::recursive_mutex transaction_mutex_;
};

}  // namespace tarvic
