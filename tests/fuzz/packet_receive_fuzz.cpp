// The packet receiver over a stream of valid packets and garbage that arrives in chunks of any
// size. Property: every valid packet comes out, whole and in order, also one whose payload holds
// intact frames of its own, unless the garbage itself holds an intact frame (it then may come out
// too, and may swallow what it claims).
#include <deque>

#include "core/console.h"
#include "fuzz_check.h"
#include "fuzz_port.h"
#include "link/packet.h"
#include "link/tramlet_serial_interface.h"

namespace {

using namespace tarvic;
using bytes = std::vector<std::uint8_t>;

// A port whose bytes come in the chunks the input gives: each read takes in the next chunk.
class chunked_port : public fuzz::fuzz_port {
  public:
    bytes read(std::size_t n) override {
        if (waiting.size() < n && !chunks.empty()) {
            waiting.insert(waiting.end(), chunks.front().begin(), chunks.front().end());
            chunks.pop_front();
        }
        return fuzz_port::read(n);
    }
    bool drained() const { return waiting.empty() && chunks.empty(); }

    std::deque<bytes> chunks;
};

// True when an intact frame starts at some position of the garbage runs.
bool garbage_holds_a_frame(const bytes& stream, const std::vector<bool>& is_garbage) {
    for (std::size_t at = 0; at + packet::HEADER_SIZE + packet::CRC_SIZE <= stream.size(); ++at) {
        if (!is_garbage[at] || stream[at] != 0x51 || stream[at + 1] != 0x56)
            continue;
        std::size_t total =
            packet::HEADER_SIZE + ((stream[at + 6] << 8) | stream[at + 7]) + packet::CRC_SIZE;
        if (at + total > stream.size())
            continue;
        auto crc = packet::crc16(std::span(stream).subspan(at, total - 2));
        if (crc == ((stream[at + total - 2] << 8) | stream[at + total - 1]))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (console::set_copy_to_stderr(false), true);
    (void)quiet;
    fuzz::byte_reader in(data, size);
    bytes stream;
    std::vector<bool> is_garbage;
    std::vector<packet> sent;
    // Each step: a kind byte, then a valid packet (ids and payload from the input) or garbage.
    while (!in.empty() && sent.size() < 32) {
        auto kind = in.byte();
        auto length = in.byte() % 40;
        bytes chunk;
        if (kind & 1) {
            packet p(0x20, 0x8000, std::nullopt, in.bytes(length), std::nullopt);
            chunk = p.to_byte_array();
            sent.push_back(p);
        } else {
            chunk = in.bytes(length);
        }
        stream.insert(stream.end(), chunk.begin(), chunk.end());
        is_garbage.insert(is_garbage.end(), chunk.size(), !(kind & 1));
    }

    // The same input cut again decides the chunks in which the stream arrives.
    chunked_port port;
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        std::size_t chunk = 1 + (size ? data[i % size] : 0) % 64;
        chunk = std::min(chunk, stream.size() - at);
        port.chunks.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                 stream.begin() + static_cast<std::ptrdiff_t>(at + chunk));
        at += chunk;
    }

    Tramlet_serial_interface receiver(port, 4096);
    std::vector<packet> received;
    // Every receive ends on a packet or on a step of the resynchronisation; more receives than
    // bytes and packets are never needed to drain the stream.
    for (std::size_t tries = 0; tries < stream.size() + 2 * sent.size() + 8; ++tries) {
        auto p = receiver.recv_packet(0x8000, fuzz::stall_proof_timeout, 0x20);
        if (p)
            received.push_back(*p);
        else if (port.drained() && receiver.fifo().size() == 0)
            break;
    }
    for (const auto& p : received) {
        auto frame = p.to_byte_array();
        fuzz::require(frame.size() == packet::HEADER_SIZE + p.data().size() + packet::CRC_SIZE,
                      "a received packet has its whole payload");
        fuzz::require(packet::crc16(std::span(frame).first(frame.size() - 2)) == *p.crc(),
                      "a received packet has a good CRC");
    }
    if (garbage_holds_a_frame(stream, is_garbage))
        return 0;
    fuzz::require(received.size() == sent.size(),
                  "as many packets come out (" + std::to_string(received.size()) +
                      ") as went in (" + std::to_string(sent.size()) + ")");
    for (std::size_t i = 0; i < sent.size(); ++i)
        fuzz::require(received[i].data() == sent[i].data(),
                      "packet " + std::to_string(i) + " comes out unchanged");
    return 0;
}
