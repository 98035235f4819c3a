#pragma once
// The vocabulary of the board's SMBus module: nouns, verbs, status codes, and the byte layout of
// every request and reply payload (big-endian records).

#include <cstdint>
#include <vector>

#include "link/structtuple.h"

namespace tarvic {

struct noun {
    static constexpr int BYTE = 0;
    static constexpr int WORD = 1;
    static constexpr int BYTE_PEC = 2;
    static constexpr int WORD_PEC = 3;
    static constexpr int SMBALERT = 4;
    static constexpr int RESERVED_05 = 5;
    static constexpr int RESERVED_06 = 6;
    static constexpr int STATELESS_WORD_LIST_PEC = 7;
    static constexpr int ARA = 8;
    static constexpr int ARA_PEC = 9;
    static constexpr int WORD_PEC_V2 = 10;
    static constexpr int STATELESS_WORD_LIST_PEC_V2 = 11;
    static constexpr int BYTE_V2 = 12;
    static constexpr int WORD_V2 = 13;
    static constexpr int STATELESS_WORD_LIST = 14;
};

struct verb {
    static constexpr int READ = 0;
    static constexpr int WRITE = 1;
    static constexpr int RESERVED_02 = 2;
    static constexpr int SEND = 3;
};

struct pec_option {
    // Tells the board to compute and send the correct PEC byte of a Write Word.
    static constexpr int SEND_CORRECT_PEC = 256;
};

struct status_code {
    static constexpr int OK = 0;
    static constexpr int I2C_ERR = 1;
    static constexpr int PEC_ERR = 2;
    static constexpr int NOT_IMPLEMENTED = 3;
};

inline constexpr int MAX_NUMBER_OF_COMMAND_CODES = 256;
inline constexpr int BITS_PER_BYTE = 8;
inline constexpr std::size_t CC_BITMAP_SIZE = MAX_NUMBER_OF_COMMAND_CODES / BITS_PER_BYTE;

// A request class and its default record: noun and verb fixed, every other field 0.
struct smbus_request_class {
    structtuple_class_ptr type;
    structtuple defaults;
};

const smbus_request_class& read_word_pec_v2_cmd_class();
const smbus_request_class& write_word_pec_v2_cmd_class();
const smbus_request_class& read_word_v2_cmd_class();
const smbus_request_class& write_word_v2_cmd_class();
const smbus_request_class& read_word_list_pec_v2_cmd_class();
const smbus_request_class& read_word_list_cmd_class();
const smbus_request_class& read_ARA_pec_cmd_class();
const smbus_request_class& read_ARA_cmd_class();
const smbus_request_class& read_smbalert_cmd_class();
const smbus_request_class& read_byte_v2_cmd_class();
const smbus_request_class& write_byte_v2_cmd_class();
const smbus_request_class& send_byte_cmd_class();

const structtuple_class& read_word_pec_v2_response();
const structtuple_class& read_word_v2_response();
const structtuple_class& read_word_list_pec_v2_response();
const structtuple_class& read_word_list_response();
const structtuple_class& read_ara_pec_response();
const structtuple_class& read_ara_response();
const structtuple_class& read_smbalert_response();
const structtuple_class& read_byte_v2_response();
const structtuple_class& send_byte_response();
// The reply to a Read Word or Write Word with PEC of the first protocol version (noun WORD_PEC):
// no status, time stamp or tag; the PEC byte seen on the bus.
const structtuple_class& read_word_pec_v1_response();

// Command code c is bit c % 8 of byte c / 8. Codes must lie in 0 to 255.
byte_string cc_bitmap(const std::vector<int>& command_codes);
bool cc_bitmap_has(const byte_string& bitmap, int command_code);

}  // namespace tarvic
