#pragma once
// The SMBus operations a bus client may offer; each fails with not_implemented_error unless a
// client provides it. Addresses are 7-bit. An empty use_PEC means the client's default.

#include <optional>

namespace tarvic {

class SMBus_interface {
  public:
    virtual ~SMBus_interface() = default;

    virtual std::optional<int> alert_response(std::optional<bool> use_PEC = {});
    virtual bool read_smbalert();
    virtual int read_byte(int addr_7bit, int command_code, std::optional<bool> use_PEC = {});
    virtual int read_word(int addr_7bit, int command_code, std::optional<bool> use_PEC = {});
    virtual int receive_byte(int addr_7bit, std::optional<bool> use_PEC = {});
    virtual bool send_byte(int addr_7bit, int data8, std::optional<bool> use_PEC = {});
    virtual int write_byte(int addr_7bit, int command_code, int data8,
                           std::optional<bool> use_PEC = {});
    virtual int write_word(int addr_7bit, int command_code, int data16,
                           std::optional<bool> use_PEC = {});
};

}  // namespace tarvic
