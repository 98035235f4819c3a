#pragma once
// A chip object of one edition map over a register file that records the bus traffic, with the
// lines the engine prints captured. Each fixture builds a module of its own, so constants changed
// in one test stay there.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/console.h"
#include "engine/engine_errors.h"
#include "engine/tarvic.h"

namespace tarvic::maps {

struct register_file {
    std::map<int, std::uint16_t> words;
    std::vector<int> reads;
    std::vector<std::pair<int, std::uint16_t>> writes;
};

class edition_chip {
  public:
    explicit edition_chip(map_data data)
        : module(std::make_shared<map_module>(std::move(data))),
          chip(
              module,
              [r = regs](int, int code) -> value {
                  r->reads.push_back(code);
                  return static_cast<std::int64_t>(r->words[code]);
              },
              [r = regs](int, int code, std::uint16_t word) {
                  r->writes.emplace_back(code, word);
                  r->words[code] = word;
              }),
          listener_(console::add_listener(
              [p = printed](const std::string& line) { p->push_back(line); })) {}
    ~edition_chip() { console::remove_listener(listener_); }
    edition_chip(const edition_chip&) = delete;
    edition_chip& operator=(const edition_chip&) = delete;

    // Reads the entry with its register holding `word`.
    value read(const std::string& name, std::uint16_t word) {
        regs->words[module->entry(name)->command_code] = word;
        return chip.get(name);
    }

    // Writes the value by name over a register holding `word`, and gives the field as stored.
    std::int64_t store(const std::string& name, const value& v, std::uint16_t word = 0) {
        const auto e = module->entry(name);
        regs->words[e->command_code] = word;
        chip.set(name, v);
        return (regs->words[e->command_code] >> e->offset) & ((1 << e->size) - 1);
    }

    bool no_traffic() const { return regs->reads.empty() && regs->writes.empty(); }

    std::shared_ptr<register_file> regs = std::make_shared<register_file>();
    std::shared_ptr<std::vector<std::string>> printed =
        std::make_shared<std::vector<std::string>>();
    std::shared_ptr<map_module> module;
    Tarvic chip;

  private:
    int listener_;
};

struct read_example {
    const char* field;
    std::uint16_t raw;
    double expected;
    double tolerance;
};

// Each field read over its raw value converts to the expected real.
inline void expect_reads(edition_chip& c, const std::vector<read_example>& examples) {
    for (const auto& e : examples) {
        const value v = c.read(e.field, e.raw);
        ASSERT_TRUE(v.is_real()) << e.field << " " << e.raw << " " << to_text(v);
        EXPECT_NEAR(v.real(), e.expected, e.tolerance) << e.field << " raw " << e.raw;
    }
}

// The message of the engine's exception that `action` raises; empty when it raises none.
template <class Action>
std::string api_error_of(Action action) {
    try {
        action();
    } catch (const Tarvic_APIException& e) {
        return e.what();
    }
    return "";
}

}  // namespace tarvic::maps
