/*
 * Emulates the board firmware behind its USB bridge. receive appends bytes to an input buffer.
 * parse_input splits that buffer into one-byte identity queries and CRC-checked packet frames,
 * then answers them through answer_identity or answer_packet. Each answer takes the matching fault
 * rules, logs a transaction and queues its reply through send as a chunk with a due time.
 * read_output waits on the condition variable until enough due bytes exist or the deadline passes.
 * One mutex guards all state, and unplug bumps the generation and empties both buffers, so readers
 * of the old plug get nullopt.
 */
#include "sim/simulated_board.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "sim/smbus_module.h"
#include "sim/tramlet_frame.h"

namespace tarvic::sim {
namespace {

using clock = std::chrono::steady_clock;

// The USB bridge answers each identity query with at most this many bytes.
constexpr std::size_t max_identity_answer = 50;
// A request longer than this is no request of the SMBus module: the header was garbage.
constexpr std::size_t max_payload = 512;
// A packet that stops arriving for this long is abandoned, so that the next one is read.
constexpr auto stale_input = std::chrono::milliseconds(100);
// A board that serves for days keeps only its recent exchanges.
constexpr std::size_t max_log = 10000;
// Stray bytes that fault_kind::garbage_before puts in front of a reply; the lone "Q" makes a
// reader resynchronise on the start marker.
constexpr std::uint8_t garbage[] = {0x00, 0xFF, 0x51, 0x13, 0x37, 0x51};

// What an exchange is to the faults: an identity answer has no packet, an SMBALERT read (or an
// unknown command) a packet but no bus transaction.
enum class exchange { identity, packet_only, bus_read, bus_write };

// Faults that act only on the bytes sent back, so an identity answer can carry them too.
bool wire_fault(fault_kind kind) {
    return kind == fault_kind::no_reply || kind == fault_kind::late_reply ||
           kind == fault_kind::garbage_before;
}

// Faults that change the result of a bus transaction, so an exchange without a bus transaction
// cannot carry them.
bool bus_fault(fault_kind kind) {
    return kind == fault_kind::nack || kind == fault_kind::pec_error ||
           kind == fault_kind::unknown_status || kind == fault_kind::nack_write;
}

// A write-only fault is not used up by a read of its code.
bool can_hit(fault_kind kind, exchange what) {
    // nack_write counts only on writes. Every other kind can hit any exchange it matches.
    return kind != fault_kind::nack_write || what == exchange::bus_write;
}

// A rule for every code hits only the exchanges it can change, so that a counted rule is not
// used up by one that it leaves as it is.
bool hits_every_code(fault_kind kind, exchange what) {
    // For a rule without a command code: an identity exchange takes only no_reply, late_reply and
    // garbage_before. A packet-only exchange takes everything except the bus faults, and bus
    // exchanges take every kind.
    switch (what) {
        case exchange::identity:
            return wire_fault(kind);
        case exchange::packet_only:
            return !bus_fault(kind);
        case exchange::bus_read:
        case exchange::bus_write:
            break;
    }
    return true;
}

// The answer to the 'i' query. Its commas separate fields, which is why the firmware version may
// hold no comma.
std::string identity_answer_i(const std::string& edition, const std::string& firmware) {
    return "USBSPI,EVB7315,Tramlet SMBus," + edition + "," + firmware + ",";
}

std::string identity_answer_I(const std::string& edition, const std::string& firmware) {
    return "Tarvic-" + edition + "," + firmware + ",SMBus,0x68,16,QLV," +
           simulated_board::board_name + ",";
}

// Checks the answers for all 18 edition codes, X forms included, so that no edition the board can
// be replugged to overflows the 50-byte limit.
void check_firmware_version(const std::string& version) {
    if (version.empty() || version.find(',') != std::string::npos) {
        throw std::invalid_argument("firmware version \"" + version +
                                    "\" must be non-empty and hold no comma");
    }
    for (auto code : edition_codes()) {
        auto longest = std::max(identity_answer_i(std::string(code), version).size(),
                                identity_answer_I(std::string(code), version).size());
        if (longest > max_identity_answer) {
            throw std::invalid_argument("firmware version \"" + version +
                                        "\" makes the identity answers longer than 50 bytes");
        }
    }
}

// One queued reply. taken counts the bytes already read, so a reply can be read in pieces.
struct chunk {
    clock::time_point at;
    std::vector<std::uint8_t> bytes;
    std::size_t taken = 0;
    std::size_t left() const { return bytes.size() - taken; }
};

}  // namespace

struct simulated_board::impl {
    // Members initialise in declaration order. opts comes first, so clock_ref and chip can read
    // it. find_edition throws on an unknown edition before the firmware check runs.
    explicit impl(options o)
        : opts(std::move(o)),
          clock_ref(opts.clock ? *opts.clock : own_clock),
          chip(std::make_unique<chip_model>(find_edition(opts.edition), clock_ref)) {
        check_firmware_version(opts.firmware_version);
    }

    options opts;
    real_clock own_clock;
    // Refers to the caller's clock when one is given, otherwise to own_clock.
    const board_clock& clock_ref;
    std::unique_ptr<chip_model> chip;

    // Guards every member below it. All public methods lock it before touching state.
    mutable std::mutex mu;
    std::condition_variable cv;
    std::vector<std::uint8_t> input;
    clock::time_point last_input{};
    std::deque<chunk> output;
    std::vector<fault_rule> faults;
    std::vector<transaction> log;
    bool plugged = true;
    unsigned generation = 0;
    bool stalled = false;
    // A fixed seed makes the share draws repeat from run to run.
    std::mt19937 draw{7315};  // which transactions a fault with a share hits

    void parse_input();
    void record(transaction t);
    void answer_identity(std::uint8_t query);
    void answer_packet(const tramlet_packet& packet);
    applied_faults take_faults(const std::vector<std::uint8_t>& codes, exchange what);
    void send(std::vector<std::uint8_t> bytes, const applied_faults& faults);
    std::size_t available(clock::time_point now) const;
    std::vector<std::uint8_t> take(std::size_t n);
    // Microseconds on the board clock, truncated to 32 bits, so the stamp wraps after 2^32 µs,
    // about 71.6 minutes.
    std::uint32_t timestamp() const {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(clock_ref.now());
        return static_cast<std::uint32_t>(us.count());
    }
};

void simulated_board::impl::parse_input() {
    while (!input.empty()) {
        std::uint8_t head = input.front();
        // An identity query is recognised only at the front of the buffer, that is, between
        // packets.
        if (head == 'i' || head == 'I') {
            input.erase(input.begin());
            answer_identity(head);
            continue;
        }
        // Bytes that cannot start a packet are dropped one at a time. The second marker byte is
        // checked only once it has arrived.
        if (head != start_high || (input.size() >= 2 && input[1] != start_low)) {
            input.erase(input.begin());
            continue;
        }
        if (input.size() < header_size)
            return;
        std::size_t length = read_u16(input, 6);
        // A length above 512 marks a false start. Only one byte is dropped, so a real marker
        // inside the bad header is still found.
        if (length > max_payload) {
            input.erase(input.begin());
            continue;
        }
        // With a length of 4, the frame needs the header, 4 payload bytes and the CRC before it is
        // parsed.
        std::size_t total = header_size + length + crc_size;
        if (input.size() < total)
            return;
        std::span<const std::uint8_t> frame(input.data(), total);
        // A CRC mismatch also drops just the first byte and scans again.
        if (crc16_modbus(frame.first(total - crc_size)) != read_u16(frame, total - crc_size)) {
            input.erase(input.begin());
            continue;
        }
        tramlet_packet packet{read_u16(frame, 2),
                              read_u16(frame, 4),
                              {frame.begin() + header_size, frame.end() - crc_size}};
        // The frame leaves the buffer before it is answered.
        input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(total));
        answer_packet(packet);
    }
}

void simulated_board::impl::answer_identity(std::uint8_t query) {
    // No command codes are passed, so only rules without a code can match, and of those only the
    // wire faults.
    auto faults = take_faults({}, exchange::identity);
    const auto& code = chip->edition().code;
    // Answer texts given in the options replace the generated ones.
    std::string text = query == 'i'
                           ? opts.answer_i.value_or(identity_answer_i(code, opts.firmware_version))
                           : opts.answer_I.value_or(identity_answer_I(code, opts.firmware_version));
    transaction t{transaction::type::identity, 0, {query}, {text.begin(), text.end()}, {}};
    for (const auto& r : faults.rules)
        t.faults.push_back(r.kind);
    record(std::move(t));
    send({text.begin(), text.end()}, faults);
}

void simulated_board::impl::answer_packet(const tramlet_packet& packet) {
    // A packet for another module is dropped without a log entry and without using up any fault.
    if (packet.dest_id != smbus_module_id)
        return;  // no other module of the firmware is simulated
    // The exchange kind chooses which rules apply. A payload that reaches the bus counts as a
    // write when its second byte is smbus::write.
    auto what = !reaches_bus(packet.payload)        ? exchange::packet_only
                : packet.payload[1] == smbus::write ? exchange::bus_write
                                                    : exchange::bus_read;
    auto faults = take_faults(request_codes(packet.payload), what);
    auto reply = answer_smbus_request(*chip, packet.payload, timestamp(), faults);
    transaction t{transaction::type::smbus,
                  packet.src_id,
                  packet.payload,
                  reply.value_or(std::vector<std::uint8_t>{}),
                  {}};
    for (const auto& r : faults.rules)
        t.faults.push_back(r.kind);
    record(std::move(t));
    // A request that gets no reply is still logged, but nothing is queued.
    if (!reply)
        return;
    auto frame = encode_frame({smbus_module_id, packet.src_id, *reply});
    // Inverting the frame's last byte makes the reader's CRC check fail.
    if (faults.has(fault_kind::corrupt_crc))
        frame.back() ^= 0xFF;
    send(std::move(frame), faults);
}

void simulated_board::impl::record(transaction t) {
    if (opts.on_transaction)
        opts.on_transaction(t);
    // At 10000 entries the oldest 5000 are dropped in one step, so the log holds 5001 after the
    // push.
    if (log.size() >= max_log)
        log.erase(log.begin(), log.begin() + max_log / 2);
    log.push_back(std::move(t));
}

applied_faults simulated_board::impl::take_faults(const std::vector<std::uint8_t>& codes,
                                                  exchange what) {
    applied_faults hit;
    for (auto& rule : faults) {
        bool matches = rule.command_code ? std::find(codes.begin(), codes.end(),
                                                     *rule.command_code) != codes.end()
                                         : hits_every_code(rule.kind, what);
        if (!matches || !can_hit(rule.kind, what))
            continue;
        // A random draw happens only for rules that match. A rule the draw misses keeps its count.
        if (rule.share && std::uniform_real_distribution<double>(0.0, 1.0)(draw) >= *rule.share)
            continue;
        hit.rules.push_back(rule);
        if (rule.remaining)
            --*rule.remaining;
    }
    // Used-up rules are removed after the loop so that the iteration stays valid.
    std::erase_if(faults, [](const fault_rule& r) { return r.remaining && *r.remaining <= 0; });
    return hit;
}

void simulated_board::impl::send(std::vector<std::uint8_t> bytes, const applied_faults& faults) {
    // no_reply drops the answer entirely, even when other faults also hit.
    if (faults.has(fault_kind::no_reply))
        return;
    if (faults.has(fault_kind::garbage_before))
        bytes.insert(bytes.begin(), std::begin(garbage), std::end(garbage));
    // Due times use the steady clock, not the board clock, since readers compare them against
    // steady_clock.
    auto at = clock::now() + opts.reply_latency;
    if (faults.has(fault_kind::late_reply))
        at += opts.late_reply_delay;
    // A late reply also delays every reply queued after it. With a 1 ms latency and a 500 ms late
    // delay, the next answer waits about 500 ms too.
    if (!output.empty())
        at = std::max(at, output.back().at);  // the firmware answers in order
    output.push_back({at, std::move(bytes)});
    // Wakes readers waiting in read_output.
    cv.notify_all();
}

std::size_t simulated_board::impl::available(clock::time_point now) const {
    std::size_t n = 0;
    for (const auto& c : output) {
        // send keeps due times in order, so the scan stops at the first chunk that is not yet due.
        if (c.at > now)
            break;
        n += c.left();
    }
    return n;
}

std::vector<std::uint8_t> simulated_board::impl::take(std::size_t n) {
    std::vector<std::uint8_t> out;
    // Takes bytes without checking due times. Callers cap n with available first.
    while (out.size() < n && !output.empty()) {
        auto& c = output.front();
        auto count = std::min(n - out.size(), c.left());
        auto from = c.bytes.begin() + static_cast<std::ptrdiff_t>(c.taken);
        out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(count));
        c.taken += count;
        if (c.left() == 0)
            output.pop_front();
    }
    return out;
}

simulated_board::simulated_board(options opts) : impl_(std::make_unique<impl>(std::move(opts))) {}

simulated_board::~simulated_board() = default;

void simulated_board::receive(std::span<const std::uint8_t> bytes) {
    std::lock_guard lk(impl_->mu);
    // Bytes written to an unplugged board are dropped.
    if (!impl_->plugged)
        return;
    auto now = clock::now();
    // A partial packet older than 100 ms is discarded, so a fresh request is not glued onto it.
    if (!impl_->input.empty() && now - impl_->last_input > stale_input)
        impl_->input.clear();
    impl_->last_input = now;
    impl_->input.insert(impl_->input.end(), bytes.begin(), bytes.end());
    impl_->parse_input();
}

std::optional<std::vector<std::uint8_t>> simulated_board::read_output(
    std::size_t n, std::optional<time_point> deadline, unsigned generation) {
    std::unique_lock lk(impl_->mu);
    for (;;) {
        // Gives nullopt once the board unplugs, or when the caller's generation is from an earlier
        // plug, even if bytes are queued.
        if (!impl_->plugged || generation != impl_->generation)
            return std::nullopt;
        auto now = clock::now();
        auto avail = impl_->available(now);
        // Returns when enough bytes are due or the deadline has passed. An n of 0 returns an empty
        // vector at once.
        if (avail >= n || (deadline && now >= *deadline))
            return impl_->take(std::min(n, avail));
        // Sleeps until the deadline or the next chunk's due time, whichever comes first. send,
        // unplug and replug also wake the wait.
        std::optional<time_point> wake = deadline;
        for (const auto& c : impl_->output) {
            if (c.at > now) {
                wake = wake ? std::min(*wake, c.at) : c.at;
                break;
            }
        }
        if (wake)
            impl_->cv.wait_until(lk, *wake);
        else
            impl_->cv.wait(lk);
    }
}

std::size_t simulated_board::output_available() {
    std::lock_guard lk(impl_->mu);
    return impl_->available(clock::now());
}

std::optional<simulated_board::time_point> simulated_board::next_output_at() {
    std::lock_guard lk(impl_->mu);
    if (impl_->output.empty())
        return std::nullopt;
    // The front chunk may be partly read already or overdue, so this time can lie in the past.
    return impl_->output.front().at;
}

bool simulated_board::plugged_in() const {
    std::lock_guard lk(impl_->mu);
    return impl_->plugged;
}

unsigned simulated_board::generation() const {
    std::lock_guard lk(impl_->mu);
    return impl_->generation;
}

void simulated_board::unplug() {
    std::lock_guard lk(impl_->mu);
    impl_->plugged = false;
    // The new generation makes every port opened before this point fail from now on.
    ++impl_->generation;
    // Queued bytes are lost, but fault rules, the log, the stall and the chip state stay.
    impl_->input.clear();
    impl_->output.clear();
    impl_->cv.notify_all();
}

void simulated_board::replug(std::optional<std::string> edition) {
    std::optional<edition_info> info;
    // find_edition runs before the lock is taken. If it throws, the board stays unplugged and
    // unchanged.
    if (edition)
        info = find_edition(*edition);
    std::lock_guard lk(impl_->mu);
    // The chip is rebuilt only for a different edition. The same edition keeps its register state.
    if (info && info->code != impl_->chip->edition().code)
        impl_->chip = std::make_unique<chip_model>(*info, impl_->clock_ref);
    impl_->plugged = true;
    impl_->cv.notify_all();
}

std::string simulated_board::edition() const {
    std::lock_guard lk(impl_->mu);
    return impl_->chip->edition().code;
}

void simulated_board::inject(fault_kind kind, std::optional<std::uint8_t> command_code,
                             std::optional<int> times) {
    // Faults injected this way hit every matching transaction, since no share is given.
    inject(fault_rule{kind, command_code, times, std::nullopt});
}

void simulated_board::inject(const fault_rule& rule) {
    // A count must be positive and a share must lie in (0, 1]. The negated test also rejects a NaN
    // share.
    if (rule.remaining && *rule.remaining <= 0)
        throw std::invalid_argument("a fault must hit at least one transaction");
    if (rule.share && !(*rule.share > 0 && *rule.share <= 1))
        throw std::invalid_argument("a fault's share must lie above 0 and at most 1");
    std::lock_guard lk(impl_->mu);
    impl_->faults.push_back(rule);
}

void simulated_board::clear_faults() {
    std::lock_guard lk(impl_->mu);
    impl_->faults.clear();
    // Clearing faults also ends a write stall and wakes waiting writers.
    impl_->stalled = false;
    impl_->cv.notify_all();
}

void simulated_board::set_write_stall(bool on) {
    std::lock_guard lk(impl_->mu);
    impl_->stalled = on;
    impl_->cv.notify_all();
}

bool simulated_board::write_stalled() const {
    std::lock_guard lk(impl_->mu);
    return impl_->stalled;
}

bool simulated_board::wait_write_ready(std::optional<time_point> deadline) {
    std::unique_lock lk(impl_->mu);
    // Unplugging also wakes writers. The return value is then true unless the stall is still on,
    // and the port tells the two cases apart.
    auto ready = [this] { return !impl_->stalled || !impl_->plugged; };
    if (deadline)
        impl_->cv.wait_until(lk, *deadline, ready);
    else
        impl_->cv.wait(lk, ready);
    return !impl_->stalled;
}

void simulated_board::set_reply_latency(std::chrono::microseconds latency) {
    std::lock_guard lk(impl_->mu);
    // The new latency applies only to replies queued after this call.
    impl_->opts.reply_latency = latency;
}

std::vector<transaction> simulated_board::transactions() const {
    std::lock_guard lk(impl_->mu);
    return impl_->log;
}

void simulated_board::clear_transactions() {
    std::lock_guard lk(impl_->mu);
    impl_->log.clear();
}

// Test access to the chip goes through the same lock as host traffic.
std::optional<std::uint16_t> simulated_board::read_register(std::uint8_t code) {
    std::lock_guard lk(impl_->mu);
    return impl_->chip->read_word(code);
}

bool simulated_board::write_register(std::uint8_t code, std::uint16_t value) {
    std::lock_guard lk(impl_->mu);
    return impl_->chip->write_word(code, value);
}

register_access simulated_board::access(std::uint8_t code) const {
    std::lock_guard lk(impl_->mu);
    return impl_->chip->access(code);
}

bool simulated_board::smbalert_active() {
    std::lock_guard lk(impl_->mu);
    return impl_->chip->smbalert_active();
}

void simulated_board::set_thermistor_open(bool open) {
    std::lock_guard lk(impl_->mu);
    impl_->chip->set_thermistor_open(open);
}

void simulated_board::set_reported_cell_count(unsigned count) {
    std::lock_guard lk(impl_->mu);
    impl_->chip->set_reported_cell_count(count);
}

}  // namespace tarvic::sim
