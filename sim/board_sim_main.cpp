// tarvic-board-sim: a simulated EVB7315 board on a pseudo-terminal, for the demo and for
// end-to-end tests. The first line of standard output is the terminal's path.
#include <csignal>
#include <cstdio>
#include <deque>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/console.h"
#include "sim/board_sim_options.h"
#include "sim/pty_board_server.h"

namespace {

using namespace tarvic::sim;
using clock = std::chrono::steady_clock;

// Set by the signal handler and polled both by serve and by the control loop. It is atomic so the
// serving thread sees a write made from the handler.
std::atomic<bool> stop_requested{false};

// Installed for SIGINT and SIGTERM in run. It only raises the flag, so serving stops at its next
// check and run returns 0.
void request_stop(int) {
    stop_requested = true;
}

// Writes each byte as two lower-case hex digits and a space, so {0x3A, 0x05} gives "3a 05 ". setw
// lasts for one output only, which is why it is set inside the loop, while std::hex and the fill
// stay in force.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::ostringstream out;
    for (auto b : bytes)
        out << std::hex << std::setw(2) << std::setfill('0') << int(b) << ' ';
    return out.str();
}

// This is the board's transaction hook when --log is given. A request 3A with reply 05 00 and one
// nack fault prints as "smbus 3a -> 05 00 [nack] ", with one bracketed name for each fault.
void print_transaction(const transaction& t) {
    std::string line = (t.kind == transaction::type::identity ? "identity " : "smbus ") +
                       hex(t.request) + "-> " + hex(t.reply);
    for (auto f : t.faults)
        line += "[" + std::string(fault_name(f)) + "] ";
    tarvic::console::print(line);
}

// Flushes at once because the reader waits for a whole line. Without the flush the path could sit
// in the buffer while the host waits for it.
void print_path(const std::string& path) {
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
}

// One timed action of the run: a stall starting or ending, the unplug, the replug.
struct event {
    // Absolute steady-clock time at which act runs.
    clock::time_point at;
    // Captures the server by reference, so the server must outlive the events.
    std::function<void()> act;
};

// Turns the relative times in the options into absolute ones. A stall gives a start event and an
// end event, and the replug is timed from the unplug, not from start. For example, --unplug-after
// 2 --replug-after 3 replugs 5 s after start.
std::vector<event> schedule(const board_sim_options& o, pty_board_server& server,
                            clock::time_point start) {
    std::vector<event> events;
    if (o.stall) {
        events.push_back({start + o.stall->first, [&server] { server.set_stalled(true); }});
        events.push_back(
            {start + o.stall->first + o.stall->second, [&server] { server.set_stalled(false); }});
    }
    if (o.unplug_after) {
        auto unplug_at = start + *o.unplug_after;
        events.push_back({unplug_at, [&server] {
                              server.unplug();
                              tarvic::console::print("tarvic-board-sim: board unplugged");
                          }});
        if (o.replug_after) {
            // The edition is copied into the lambda, so the event does not depend on the options
            // object after this call.
            events.push_back({unplug_at + *o.replug_after, [&server, edition = o.replug_edition] {
                                  print_path(server.replug(edition));
                              }});
        }
    }
    // A stable sort keeps insertion order among events at the same instant. A zero-length stall
    // therefore still switches on before it switches off, and a replug with zero delay still
    // follows its unplug.
    std::stable_sort(events.begin(), events.end(),
                     [](const event& a, const event& b) { return a.at < b.at; });
    return events;
}

// The lines of standard input (with --control), read on their own thread and applied by the
// serving thread between two slices of its work.
class control_lines {
  public:
    // The reader thread captures this and pushes lines until standard input ends, so the object
    // must stay alive while lines can arrive.
    void start() {
        std::thread([this] {
            std::string line;
            while (std::getline(std::cin, line)) {
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            }
        }).detach();  // blocked in a read until the process ends
    }
    // Hands over every queued line at once and leaves the queue empty. The lock is held only for
    // the swap, not while the commands run.
    std::deque<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

  private:
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

// One command of the control channel; a bad one is reported and changes nothing.
void apply_command(const std::string& line, simulated_board& board, pty_board_server& server) {
    // Reads up to three words. Missing words stay empty and extra ones are ignored, so "write 3A
    // 0x0100" gives command "write", argument "3A" and word "0x0100".
    std::istringstream words(line);
    std::string command, argument, word;
    words >> command >> argument >> word;
    auto report = [&line](const std::string& what) {
        tarvic::console::print("tarvic-board-sim: " + what + ": " + line);
    };
    // A failing command returns early with its own report. Each successful branch, and a blank
    // line, falls through to the final "done".
    if (command == "fault") {
        auto rule = parse_fault(argument);
        if (!rule)
            return report("bad fault");
        board.inject(*rule);
    } else if (command == "clear") {
        board.clear_faults();
        server.set_stalled(false);
    } else if (command == "stall" && (argument == "on" || argument == "off")) {
        server.set_stalled(argument == "on");
    } else if (command == "unplug" && argument.empty()) {
        if (!board.plugged_in())
            return report("already unplugged");
        server.unplug();
    } else if (command == "replug") {
        if (board.plugged_in())
            return report("already plugged in");
        // Without an edition the server gets nullopt; the new terminal's path is printed either
        // way.
        if (argument.empty())
            print_path(server.replug(std::nullopt));
        else
            print_path(server.replug(argument));
    } else if (command == "thermistor" && (argument == "open" || argument == "connected")) {
        board.set_thermistor_open(argument == "open");
    } else if (command == "write") {
        auto written = parse_register_write(argument, word);
        if (!written)
            return report("bad register write");
        // Only writable and alert registers take the word; the other two kinds are refused with a
        // reason.
        switch (board.access(written->first)) {
            case register_access::none:
                return report("no register at this code");
            case register_access::read_only:
                return report("read-only register, the chip ignores writes to it");
            case register_access::writable:
            case register_access::alert:
                board.write_register(written->first, written->second);
        }
    } else if (command == "cells") {
        auto count = parse_cell_count(argument);
        if (!count)
            return report("bad cell count (0 to 15)");
        board.set_reported_cell_count(*count);
    } else if (!command.empty()) {
        return report("unknown command");
    }
    report("done");
}

// Runs in one of two modes. Without --control, serve runs up to each scheduled event, the event
// fires, and the final serve lasts until a signal. With --control, serving runs in slices of at
// most 20 ms, with due events and queued commands applied between slices.
int run(const board_sim_options& o) {
    board_options board_opts{.edition = o.edition,
                             .firmware_version = o.firmware_version,
                             .reply_latency = o.latency,
                             .late_reply_delay = o.late_delay};
    if (o.log)
        board_opts.on_transaction = print_transaction;
    simulated_board board(board_opts);
    for (const auto& f : o.faults)
        board.inject(f.kind, f.command_code, f.remaining);
    pty_board_server server(board, o.link);
    // A stall from the start is in place before the host learns the terminal's path.
    if (o.stall && o.stall->first == std::chrono::milliseconds(0))
        server.set_stalled(true);
    print_path(server.path());

    // The handlers are installed before serving starts. SIGPIPE is ignored so that writing to a
    // closed peer gives an error instead of ending the process.
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
    std::signal(SIGPIPE, SIG_IGN);
    // Event times are fixed from this moment, after the path has been printed.
    auto events = schedule(o, server, clock::now());
    if (!o.control) {
        for (const auto& e : events) {
            // serve returns at e.at or on a stop request. The check that follows keeps the event
            // from running after a stop.
            server.serve(stop_requested, e.at);
            if (stop_requested)
                return 0;
            e.act();
        }
        server.serve(stop_requested, clock::time_point::max());
        return 0;
    }
    control_lines control;
    control.start();
    // Bounds how long a queued command waits before it is applied.
    constexpr auto slice = std::chrono::milliseconds(20);
    std::size_t next = 0;
    while (!stop_requested) {
        auto until = clock::now() + slice;
        // Ends the slice early for an event; an event 5 ms away shortens this slice to 5 ms.
        if (next < events.size())
            until = std::min(until, events[next].at);
        server.serve(stop_requested, until);
        // At most one event fires per pass, so events due at the same instant run on consecutive
        // passes.
        if (next < events.size() && clock::now() >= events[next].at)
            events[next++].act();
        for (const auto& line : control.take()) {
            // A command that throws is reported together with its line, and serving carries on.
            try {
                apply_command(line, board, server);
            } catch (const std::exception& e) {
                tarvic::console::print(std::string("tarvic-board-sim: ") + e.what() + ": " + line);
            }
        }
    }
    return 0;
}

}  // namespace

// Exit codes are 0 after help or a normal stop, and 2 for a usage error or a std::invalid_argument
// from run. Any other exception gives 1.
int main(int argc, char** argv) {
    auto parsed = parse_board_sim_options(std::vector<std::string>(argv + 1, argv + argc));
    if (std::holds_alternative<help_request>(parsed)) {
        std::fputs(board_sim_usage().c_str(), stdout);
        return 0;
    }
    if (auto* error = std::get_if<std::string>(&parsed)) {
        tarvic::console::print("tarvic-board-sim: " + *error + "\nTry 'tarvic-board-sim --help'.");
        return 2;
    }
    try {
        return run(std::get<board_sim_options>(parsed));
    } catch (const std::invalid_argument& e) {
        tarvic::console::print(std::string("tarvic-board-sim: ") + e.what());
        return 2;
    } catch (const std::exception& e) {
        tarvic::console::print(std::string("tarvic-board-sim: ") + e.what());
        return 1;
    }
}
