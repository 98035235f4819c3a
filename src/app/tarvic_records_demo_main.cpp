// tarvic-records-demo: shows what the typed byte records of the board link do. It makes two
// record classes, a time record and the Tramlet packet, and works through a fixed list of steps,
// printing each step with its value, or that it was executed.

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "link/structtuple.h"

namespace {

using tarvic::byte_string;
using tarvic::structtuple;

// One step as shown, and what it does: the printed form of its value, or none for a step that
// only acts.
struct step {
    std::string text;
    std::function<std::optional<std::string>()> run;
};

std::string printed(bool value) {
    return value ? "true" : "false";
}

// A Write Word request in a Tramlet packet: from id 0x8001 to the SMBus module (0x20), ten
// payload bytes (write 0x0015 to code 0x1A of address 0x68, tag 7), then the CRC 0x857C.
const byte_string sample{0x51, 0x56, 0x80, 0x01, 0x00, 0x20, 0x00, 0x0A, 0x0D, 0x01,
                         0x68, 0x1A, 0x00, 0x15, 0x00, 0x00, 0x00, 0x07, 0x85, 0x7C};

std::vector<step> demo_steps(std::ostream& out) {
    auto time_pkt = tarvic::make_structtuple_class("time_pkt", ">",
                                                   {{"src_ID", "H"},
                                                    {"trans_ID", "L"},
                                                    {"microsecs", "L"},
                                                    {"verb", "B"},
                                                    {"noun", "B"},
                                                    {"extrabytes", std::nullopt}});
    auto tramlet_packet = tarvic::make_structtuple_class("tramlet_packet", ">",
                                                         {{"sop", "H"},
                                                          {"src_id", "H"},
                                                          {"dest_id", "H"},
                                                          {"length", "H"},
                                                          {"dataAndCRC16", std::nullopt}});
    // The records that the steps make and use.
    struct state {
        std::optional<structtuple> p, t, t2;
        byte_string tb;
    };
    auto s = std::make_shared<state>();
    return {
        {"tramlet_packet", [=] { return tramlet_packet->to_string(); }},
        {"auto p = tramlet_packet->from_bytes(sample)",
         [=]() -> std::optional<std::string> {
             s->p = tramlet_packet->from_bytes(sample);
             return std::nullopt;
         }},
        {"p", [=] { return s->p.value().to_string(); }},
        {"p.to_bytes()", [=] { return tarvic::to_string(s->p.value().to_bytes()); }},
        {"p.to_bytes() == sample", [=] { return printed(s->p.value().to_bytes() == sample); }},
        {"std::cout << '\\n'",
         [&out]() -> std::optional<std::string> {
             out << '\n';
             return std::nullopt;
         }},
        {"auto t = time_pkt->make({32769, 7, 1500000, 1, 13, byte_string{'A', 'B'}})",
         [=]() -> std::optional<std::string> {
             s->t = time_pkt->make({32769, 7, 1500000, 1, 13, byte_string{'A', 'B'}});
             return std::nullopt;
         }},
        {"auto tb = t.to_bytes()",
         [=]() -> std::optional<std::string> {
             s->tb = s->t.value().to_bytes();
             return std::nullopt;
         }},
        {"auto t2 = time_pkt->from_bytes(tb)",
         [=]() -> std::optional<std::string> {
             s->t2 = time_pkt->from_bytes(s->tb);
             return std::nullopt;
         }},
        {"t2 == t", [=] { return printed(s->t2.value() == s->t.value()); }},
        {"time_pkt->from_bytes(sample)", [=] { return time_pkt->from_bytes(sample).to_string(); }},
    };
}

}  // namespace

int main() {
    auto& out = std::cout;
    for (const auto& [text, run] : demo_steps(out)) {
        try {
            if (auto value = run())
                out << text << ": " << *value << '\n';
            else
                out << "Executed statement:\n    " << text << '\n';
        } catch (const std::exception& failure) {
            out << "Couldn't run that step:\n\n" << failure.what() << '\n';
        }
    }
    return 0;
}
