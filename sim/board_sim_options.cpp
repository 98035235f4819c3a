/*
 * Turns the simulator's arguments into board_sim_options, and parses the fault, register-write and
 * cell-count texts that the control channel also uses. parse_board_sim_options splits each
 * argument into a name and a value and hands them to apply, which checks the value with the small
 * parsers below and stores it. The first error ends the walk with a message. Checks that involve
 * several options run only after every argument has been read. The help text and the error
 * messages take the fault kinds from one shared list.
 */
#include "sim/board_sim_options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "sim/edition.h"

namespace tarvic::sim {
namespace {

using std::chrono::milliseconds;

// Joins the kinds written out here with ", ", so only these nine appear in the help text and the
// error messages.
std::string fault_kind_list() {
    std::string list;
    for (auto kind : {fault_kind::no_reply, fault_kind::late_reply, fault_kind::corrupt_crc,
                      fault_kind::garbage_before, fault_kind::wrong_tag, fault_kind::nack,
                      fault_kind::pec_error, fault_kind::unknown_status, fault_kind::nack_write}) {
        list += (list.empty() ? "" : ", ") + std::string(fault_name(kind));
    }
    return list;
}

// Only base 16 strips a 0x prefix, so ("0x3A", 16) gives 58 while "0x3A" in base 10 fails.
// from_chars takes a leading minus but no plus sign or spaces. The whole text must be consumed, so
// "12a", "" and a value overflowing long all give nullopt.
std::optional<long> parse_integer(std::string_view text, int base = 10) {
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X")))
        text.remove_prefix(2);
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Seconds as the user gives them ("2", "0.5"), non-negative.
std::optional<milliseconds> parse_seconds(const std::string& text) {
    try {
        std::size_t used = 0;
        // stod skips leading spaces and throws invalid_argument or out_of_range, which the
        // logic_error catch handles. The used check rejects trailing text, and isfinite rejects
        // "inf" and "nan". The 1e6 cap keeps s * 1000 well inside llround's range. For example,
        // "0.5" gives 500 ms and "0.0004" rounds to 0 ms.
        double s = std::stod(text, &used);
        if (used != text.size() || !std::isfinite(s) || s < 0 || s > 1e6)
            return std::nullopt;
        return milliseconds(std::llround(s * 1000));
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

// Accepts whole decimal milliseconds from 0 to 60000; "1.5" and "-1" fail.
std::optional<milliseconds> parse_millis(const std::string& text) {
    auto n = parse_integer(text);
    if (!n || *n < 0 || *n > 60000)
        return std::nullopt;
    return milliseconds(*n);
}

// A share in percent ("5", "0.5"), above 0 and at most 100.
std::optional<double> parse_percent(const std::string& text) {
    try {
        std::size_t used = 0;
        double percent = std::stod(text, &used);
        // Writing the test in negated form also rejects NaN, since every comparison with NaN is
        // false. Zero is refused. The result is a fraction, so "5" gives 0.05.
        if (used != text.size() || !(percent > 0 && percent <= 100))
            return std::nullopt;
        return percent / 100;
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

}  // namespace

// KIND[:CODE][,TIMES][@PERCENT], the code in hex ("0x3A" or "3A").
std::optional<fault_rule> parse_fault(const std::string& text) {
    // Cuts the suffixes off from the right: the '@' part, then the comma part, then the colon
    // part, each parsed before the next is looked for. "nack:0x3A,3@5" gives share 0.05, remaining
    // 3, code 0x3A and kind nack. Fields that are not given keep fault_rule's defaults. Suffixes
    // out of this order, as in "nack@5,3", fail.
    std::string fault_text = text;
    fault_rule rule;
    if (auto at = fault_text.find('@'); at != std::string::npos) {
        rule.share = parse_percent(fault_text.substr(at + 1));
        if (!rule.share)
            return std::nullopt;
        fault_text.resize(at);
    }
    if (auto comma = fault_text.find(','); comma != std::string::npos) {
        auto times = parse_integer(fault_text.substr(comma + 1));
        // The count must be at least 1 and fit an int.
        if (!times || *times <= 0 || *times > std::numeric_limits<int>::max())
            return std::nullopt;
        rule.remaining = static_cast<int>(*times);
        fault_text.resize(comma);
    }
    if (auto colon = fault_text.find(':'); colon != std::string::npos) {
        auto code = parse_integer(fault_text.substr(colon + 1), 16);
        // The code is one hex byte, with or without 0x.
        if (!code || *code < 0 || *code > 255)
            return std::nullopt;
        rule.command_code = static_cast<std::uint8_t>(*code);
        fault_text.resize(colon);
    }
    auto kind = parse_fault_kind(fault_text);
    if (!kind)
        return std::nullopt;
    rule.kind = *kind;
    return rule;
}

// The code is always hex. The word is hex only with a 0x prefix and decimal otherwise, so "16" and
// "0x10" both give 16. An empty word or a word above 0xFFFF fails.
std::optional<std::pair<std::uint8_t, std::uint16_t>> parse_register_write(
    const std::string& code, const std::string& word) {
    auto c = parse_integer(code, 16);
    const bool hex_word = word.starts_with("0x") || word.starts_with("0X");
    auto w = parse_integer(word, hex_word ? 16 : 10);
    if (!c || *c < 0 || *c > 0xFF || !w || *w < 0 || *w > 0xFFFF)
        return std::nullopt;
    return std::pair{static_cast<std::uint8_t>(*c), static_cast<std::uint16_t>(*w)};
}

// Decimal only, from 0 to 15 inclusive.
std::optional<unsigned> parse_cell_count(const std::string& count) {
    auto n = parse_integer(count);
    if (!n || *n < 0 || *n > 15)
        return std::nullopt;
    return static_cast<unsigned>(*n);
}

namespace {

// find_edition is called only for its check and its result is dropped. Only std::invalid_argument
// counts as an unknown edition; any other exception propagates.
bool valid_edition(const std::string& code) {
    try {
        find_edition(code);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// Splits at the first colon, and both parts are seconds. "0:2.5" gives 0 ms and 2500 ms, and run
// treats a start of 0 as a stall that is already in place before the path is printed.
std::optional<std::pair<milliseconds, milliseconds>> parse_stall(const std::string& text) {
    auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    auto at = parse_seconds(text.substr(0, colon));
    auto length = parse_seconds(text.substr(colon + 1));
    if (!at || !length)
        return std::nullopt;
    return std::pair{*at, *length};
}

// Applies one option with its value; returns an error message or nothing.
std::optional<std::string> apply(board_sim_options& o, const std::string& name,
                                 const std::string& value) {
    // Builds messages such as: invalid value "abc" for --latency: expected milliseconds from 0 to
    // 60000.
    auto bad = [&](const std::string& expected) {
        return "invalid value \"" + value + "\" for " + name + ": expected " + expected;
    };
    // Each paired branch serves two options and picks its target field by name. emplace creates
    // the optional replug edition before the assignment.
    if (name == "--edition" || name == "--replug-edition") {
        if (!valid_edition(value))
            return bad("an edition code such as KP0, WQ1X or YR0");
        (name == "--edition" ? o.edition : o.replug_edition.emplace()) = value;
    } else if (name == "--firmware") {
        o.firmware_version = value;  // the board checks that its answers can carry it
    } else if (name == "--link") {
        if (value.empty())
            return bad("a path");
        o.link = value;
    } else if (name == "--latency" || name == "--late-delay") {
        auto ms = parse_millis(value);
        if (!ms)
            return bad("milliseconds from 0 to 60000");
        (name == "--latency" ? o.latency : o.late_delay) = *ms;
    } else if (name == "--fault") {
        auto rule = parse_fault(value);
        if (!rule)
            return bad("KIND[:CODE][,TIMES][@PERCENT] with KIND one of " + fault_kind_list());
        o.faults.push_back(*rule);
    } else if (name == "--stall") {
        // A later --stall replaces an earlier one, as with every single-valued option here, while
        // each --fault adds one more rule.
        o.stall = parse_stall(value);
        if (!o.stall)
            return bad("AT:FOR in seconds");
    } else if (name == "--unplug-after" || name == "--replug-after") {
        auto s = parse_seconds(value);
        if (!s)
            return bad("seconds");
        (name == "--unplug-after" ? o.unplug_after : o.replug_after) = *s;
    }
    return std::nullopt;
}

// Lists the names that take a value. A name missing from this list is rejected as unknown before
// apply sees it.
bool takes_value(const std::string& name) {
    for (const char* known :
         {"--edition", "--replug-edition", "--firmware", "--link", "--latency", "--late-delay",
          "--fault", "--stall", "--unplug-after", "--replug-after"}) {
        if (name == known)
            return true;
    }
    return false;
}

}  // namespace

// --log and --control take no value. Every other option takes either the text after '=' or the
// next argument. --help returns at once, unless an earlier argument has already failed.
parse_result parse_board_sim_options(const std::vector<std::string>& args) {
    board_sim_options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        if (arg == "--help" || arg == "-h")
            return help_request{};
        if (arg == "--log" || arg == "--control") {
            (arg == "--log" ? o.log : o.control) = true;
            continue;
        }
        // The name is the argument up to its first '=', so "--latency=5" is checked as "--latency"
        // and a bare "foo" as "foo".
        std::string name = arg.substr(0, arg.find('=')), value;
        if (!takes_value(name))
            return arg.starts_with("-") ? "unknown option " + name : "unexpected argument " + arg;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return "option " + arg + " needs a value";
        }
        if (auto error = apply(o, name, value))
            return *error;
    }
    // These checks run after the loop, so related options may be given in any order.
    if ((o.replug_after || o.replug_edition) && !o.unplug_after)
        return std::string("--replug-after and --replug-edition need --unplug-after");
    if (o.replug_edition && !o.replug_after)
        return std::string("--replug-edition needs --replug-after");
    return o;
}

// The fault kinds in this text come from fault_kind_list, the same list the --fault error message
// uses.
std::string board_sim_usage() {
    return "Usage: tarvic-board-sim [OPTION]...\n"
           "Serves a simulated EVB7315 demo board on a pseudo-terminal. The first line of\n"
           "standard output is the terminal's path (a new line follows each replug); the\n"
           "board serves until the program is killed.\n"
           "\n"
           "  --edition CODE          chip edition the board carries (default KP0)\n"
           "  --firmware VERSION      firmware version the board reports (default 1.4.2)\n"
           "  --link PATH             keep PATH a symbolic link to the current terminal\n"
           "  --latency MS            reply latency in milliseconds (default 1)\n"
           "  --late-delay MS         extra delay of late replies (default 250)\n"
           "  --fault KIND[:CODE][,TIMES][@PERCENT]\n"
           "                          switch a fault on, for every transaction or only for\n"
           "                          command code CODE (hex), TIMES times or for ever, on each\n"
           "                          such transaction or on PERCENT of them drawn at random;\n"
           "                          KIND is one of " +
           fault_kind_list() +
           "\n"
           "                          (may be given more than once)\n"
           "  --stall AT:FOR          stall the host's writes (they time out) AT seconds after\n"
           "                          start, for FOR seconds\n"
           "  --unplug-after SECONDS  unplug the board this long after start\n"
           "  --replug-after SECONDS  plug it in again this long after the unplug\n"
           "  --replug-edition CODE   carry this edition after the replug\n"
           "  --log                   print every transaction on standard error\n"
           "  --control               take commands from standard input, one a line:\n"
           "                          \"fault KIND[:CODE][,TIMES][@PERCENT]\", \"clear\" (every\n"
           "                          fault and stall), \"stall on\", \"stall off\", \"unplug\",\n"
           "                          \"replug [EDITION]\" (prints the new terminal's path),\n"
           "                          \"thermistor open\" (the NTC reads the open-thermistor\n"
           "                          code), \"thermistor connected\", \"write CODE WORD\"\n"
           "                          (writes a chip register as the host would: CODE in hex,\n"
           "                          WORD in decimal or 0x hex; a read-only register is\n"
           "                          refused), \"cells COUNT\" (the cell count the chip\n"
           "                          reports, 0 to 15; the battery stays as it is)\n"
           "  --help                  show this text\n"
           "\n"
           "Example: tarvic-board-sim --edition WQ1 --link /tmp/evb7315 --fault nack:0x3A,3\n"
           "         --fault corrupt_crc@5\n"
           "then run the application with TARVIC_EXTRA_PORTS=/tmp/evb7315=1272:8005\n";
}

}  // namespace tarvic::sim
