/*
 * Builds the fixtures the engine tests share. field fills a map_entry, test_map lays out twelve
 * entries with presets, formats and constants, and test_module wraps that map in a shared
 * map_module. fake_board hands out read, write and list callbacks that capture the board itself,
 * so the board must outlive any Tarvic given them. printed_lines holds a console listener for as
 * long as it lives.
 */
#pragma once
// A small register map of our own, a register file that counts its transactions, and a capture
// of the printed lines: enough to drive the chip object without the real maps or a board.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/console.h"
#include "engine/tarvic.h"

namespace tarvic::testing {

// The active format starts as the first allowed one, or "None" when none are listed. help is
// always "Help of <name>".
inline map_entry field(std::string name, int code, int size, int offset, bool writable,
                       std::vector<preset> presets = {}, std::vector<std::string> formats = {},
                       std::string category = "settings") {
    map_entry e;
    e.name = std::move(name);
    e.command_code = code;
    e.size = size;
    e.offset = offset;
    e.writable = writable;
    e.presets = std::move(presets);
    e.allowed_formats = std::move(formats);
    e.active_format = e.allowed_formats.empty() ? "None" : e.allowed_formats.front();
    e.category = std::move(category);
    e.help = "Help of " + e.name;
    return e;
}

// Each point pairs a raw value with a real value, both as text. The real side may be an expression
// over the map's constants.
inline named_format two_point(std::string name, std::string raw0, std::string real0,
                              std::string raw1, std::string real1, std::string units,
                              bool is_signed = false) {
    return {name, {{{raw0, real0}, {raw1, real1}}, units, "Convert " + name + ".", is_signed}};
}

inline map_data test_map() {
    const std::vector<preset> true_false{{"True", 1}, {"False", 0}};
    map_data data;
    data.module_name = "Tarvic_TEST";
    data.chip_name = "Tarvic-TEST";
    // Codes 0x10 and 0x11 each carry a whole register plus narrow fields, so writes to those
    // fields need a read-modify-write. cell_count sits at bits 8-11 of 0x47.
    data.entries = {
        field("STATUS_REG", 0x10, 16, 0, false, {}, {}, "whole_register"),
        field("CONFIG_REG", 0x11, 16, 0, true, {}, {}, "whole_register"),
        field("alert_flag", 0x10, 1, 0, false, true_false),
        field("mode", 0x11, 2, 4, true, {{"off", 0}, {"on", 1}, {"fast", 2}}),
        field("enable", 0x11, 1, 0, true, true_false),
        field("iin_limit_target", 0x15, 6, 0, true, {}, {"iinlim"}),
        field("charge_current_setting", 0x1A, 5, 0, true, {}, {"icharge"}),
        field("vcharge_setting", 0x1B, 5, 0, true, {}, {"vcharge_liion", "vcharge_life"}),
        field("vbat", 0x3A, 16, 0, false, {}, {"vbat_format"}),
        field("vbat_lo_alert_limit", 0x01, 16, 0, true, {}, {"vbat_format"}),
        field("die_temp", 0x3F, 16, 0, false, {{"Unknown", 0x7FFF}}, {"die_temp_format"}),
        field("cell_count", 0x47, 4, 8, false, {{"6V Battery", 2}, {"12V Battery", 4}}),
    };
    // iinlim at raw 0 is 1.2 / 64 / 37.5 / 0.01 = 0.05 and doubles at raw 1, so each raw step adds
    // 0.05 A.
    data.formats = {
        two_point("iinlim", "0", "VREF / 64 / AVCLPROG / RSNSI", "1",
                  "VREF / 64 / AVCLPROG / RSNSI * 2", "A"),
        two_point("icharge", "0", "VREF / 32 / AVPROG / RSNSB", "1",
                  "VREF / 32 / AVPROG / RSNSB * 2", "A"),
        two_point("vcharge_liion", "0", "3.8125", "1", "3.8125 + 0.0125", "V"),
        two_point("vcharge_life", "0", "3.4125", "1", "3.4125 + 0.0125", "V"),
        two_point("vbat_format", "0", "0", "1", "BATDIV / ADCGAIN", "V", true),
        two_point("die_temp_format", "0", "-264.4", "1", "-264.4 + 1 / 46.557", "°C", true),
    };
    // Each constant name may appear only once; map_module refuses a repeat.
    data.constants = {{"RSNSI", 0.01},    {"RSNSB", 0.01},      {"BATDIV", 3.5}, {"AVPROG", 37.5},
                      {"AVCLPROG", 37.5}, {"ADCGAIN", 18191.0}, {"VREF", 1.2}};
    return data;
}

inline std::shared_ptr<map_module> test_module() {
    return std::make_shared<map_module>(test_map());
}

// A register file behind the three callbacks, with a record of every transaction.
struct fake_board {
    // Unknown codes read as 0, because operator[] inserts them.
    std::map<int, std::int64_t> registers;
    // Only the list reader consults failing. Single reads still return the stored word.
    std::map<int, error_ptr> failing;  // codes whose list reads answer with an error object
    std::vector<std::string> log;      // "read 0x11", "write 0x11 0xcf", "list 2"
    std::vector<std::set<int>> list_requests;
    std::vector<int> addresses;

    Tarvic::read_function_t reader() {
        return [this](int addr, int code) -> value {
            addresses.push_back(addr);
            log.push_back("read " + hex_text(code));
            return registers[code];
        };
    }
    Tarvic::write_function_t writer() {
        return [this](int addr, int code, std::uint16_t word) {
            addresses.push_back(addr);
            log.push_back("write " + hex_text(code) + " " + hex_text(word));
            registers[code] = word;
        };
    }
    Tarvic::read_list_function_t list_reader() {
        // List reads add to list_requests but write nothing to log.
        return [this](int addr, const std::set<int>& codes) {
            addresses.push_back(addr);
            list_requests.push_back(codes);
            std::map<int, value> words;
            for (int code : codes) {
                auto bad = failing.find(code);
                // A failing code answers with a value that holds the stored error object itself.
                words[code] = bad != failing.end() ? value(bad->second) : value(registers[code]);
            }
            return words;
        };
    }
};

// Collects what the engine prints while it lives, and keeps it off standard error.
class printed_lines {
  public:
    // The stderr copy is turned back on in the destructor, whatever it was before. The mutex
    // guards lines_ because the engine may print from another thread.
    printed_lines() {
        console::set_copy_to_stderr(false);
        id_ = console::add_listener([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~printed_lines() {
        console::remove_listener(id_);
        console::set_copy_to_stderr(true);
    }
    // Returns a copy, so callers can compare snapshots taken before and after a step.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    int id_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace tarvic::testing
