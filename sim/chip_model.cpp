/*
 * Simulates the charger chip's registers over board-clock time. Reads, writes and alert queries
 * first call advance, which steps the model in slices of at most one second. Each step updates the
 * battery temperature and the thermistor word, runs the charge phase machine, republishes
 * telemetry and re-latches alerts, in that order. A cycle goes from detection to absorb (LiFePO4
 * and lead-acid, when an absorb adder is set), then equalize (lead-acid on request), cc_cv and
 * terminated, while suspension, an open thermistor or a JEITA pause override it. Settings are read
 * from regs_ at every step, so a host write steers the next slice.
 */
#include "sim/chip_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvic::sim {
namespace {

// Register codes the model computes or consults.
enum code : std::uint8_t {
    en_limit_alerts = 0x0D,
    config_bits = 0x14,
    iin_limit_target = 0x15,
    input_undervoltage_setting = 0x16,
    charge_current_setting = 0x1A,
    vcharge_setting = 0x1B,
    c_over_x_threshold = 0x1C,
    max_cv_time = 0x1D,
    max_charge_time = 0x1E,
    jeita_t1 = 0x1F,
    vcharge_jeita_6_5 = 0x25,
    vcharge_jeita_4_3_2 = 0x26,
    icharge_jeita_6_5 = 0x27,
    icharge_jeita_4_3_2 = 0x28,
    charger_config_bits = 0x29,
    vabsorb_delta = 0x2A,
    max_absorb_time = 0x2B,
    v_equalize_delta = 0x2C,
    max_equalize_time = 0x2D,
    v_recharge_lifepo4 = 0x2E,
    tchargetimer = 0x30,
    tcvtimer = 0x31,
    tabsorbtimer = 0x32,
    tequalizetimer = 0x33,
    charger_state = 0x34,
    charge_status = 0x35,
    // Each flag register sits 0x29 above its enable register (0x0D to 0x36, 0x0E to 0x37, 0x0F to
    // 0x38); apply_write and raise_alerts index by that spacing.
    limit_alerts = 0x36,
    system_status = 0x39,
    vbat = 0x3A,
    vin = 0x3B,
    vout = 0x3C,
    ibat = 0x3D,
    iin = 0x3E,
    die_temp = 0x3F,
    thermistor_voltage = 0x40,
    bsr = 0x41,
    jeita_region_reg = 0x42,
    chem_cells = 0x43,
    icharge_dac = 0x44,
    vcharge_dac = 0x45,
    iin_limit_dac = 0x46,
    vbat_filt = 0x47,
    bsr_charge_current = 0x48,
    telemetry_status = 0x4A,
    input_undervoltage_dac = 0x4B,
};

// One-hot charger states and charge status values.
enum state_bits : std::uint16_t {
    // charger_state holds exactly one of these bits at a time.
    bat_missing_fault = 1 << 1,
    max_charge_time_fault = 1 << 2,
    c_over_x_term = 1 << 3,
    timer_term = 1 << 4,
    ntc_pause = 1 << 5,
    cc_cv_charge = 1 << 6,
    charger_suspended = 1 << 8,
    absorb_charge = 1 << 9,
    equalize_charge = 1 << 10,
    battery_detection = 1 << 11,
};
enum status_bits : std::uint16_t {
    // charge_status is set only inside charge() and reset to 0 at every other step;
    // publish_telemetry treats 0 as not charging.
    constant_voltage = 1 << 0,
    constant_current = 1 << 1,
    iin_limit_active = 1 << 2,
};

// Board components and converter scales (counts per unit).
constexpr double rsns = 0.01;  // both sense resistors, ohms
// Counts per ampere of ibat and iin: 1 A gives about 6822 counts, and the 20 mA idle load reads as
// -136, stored as the word 65400.
constexpr double current_scale = rsns * 37.5 * 18191.0;
constexpr double vin_scale = 18191.0 / 30.0;
constexpr double vout_scale = 18191.0 / 30.0696;
constexpr double die_scale = 46.557;
constexpr double ntc_span = 18191.0 * 1.2;
// A thermistor word at or above this stops the charger with bat_missing_fault; set_thermistor_open
// writes exactly this value.
constexpr int open_thermistor = 21684;
constexpr double detection_seconds = 2.0;
// Drawn only while no charge current flows; detection sets the current to 0, so the battery does
// not drain then.
constexpr double idle_load = 0.02;  // amperes drawn from the battery while not charging

// The battery as the model charges it: one cell (Li-ion, LiFePO4) or one 6 V unit (lead-acid).
struct cell_params {
    // Open-circuit voltages at soc 0 and 1, interpolated linearly: soc 0.35 on Li-ion gives 3.3 +
    // 0.35 = 3.65 V.
    double empty_v;
    double full_v;
    double resistance;
    double capacity_as;  // ampere-seconds, small so that a cycle is seen within minutes
    double vin;
    double vbat_scale;  // counts per volt of one cell or unit
    double bsr_scale;   // counts per ohm of one cell or unit
};

// Lead-acid is also what any family value outside the switch gets.
const cell_params& params(chip_family family) {
    static const cell_params li{
        3.3, 4.3, 0.06, 900, 12.0, 18191.0 / 3.5, 65536.0 / (rsns * 37.5 * 3.5)};
    static const cell_params fe{
        3.1, 3.7, 0.04, 900, 18.0, 18191.0 / 3.5, 65536.0 / (rsns * 37.5 * 3.5)};
    static const cell_params pb{
        6.0, 7.2, 0.08, 3600, 20.0, 18191.0 / 7.0, 65536.0 / (rsns * 37.5 * 7.0)};
    switch (family) {
        case chip_family::li_ion:
            return li;
        case chip_family::lifepo4:
            return fe;
        case chip_family::lead_acid:
            break;
    }
    return pb;
}

// Rounds, saturates to the signed 16-bit range and returns the two's-complement word, so negative
// readings read back correctly through signed_word.
std::uint16_t counts(double value) {
    auto n = std::clamp<long>(std::lround(value), -32768, 32767);
    return static_cast<std::uint16_t>(n);
}

std::int16_t signed_word(std::uint16_t word) {
    return static_cast<std::int16_t>(word);
}

// Extracts size bits starting at bit offset: field(w, 5, 5) is bits 5 to 9.
unsigned field(std::uint16_t word, int offset, int size) {
    return (word >> offset) & ((1U << size) - 1U);
}

double wave(double t, double period) {
    return std::sin(2 * std::numbers::pi * t / period);
}

// An NTC of 10 kOhm at 25 C in a divider with 10 kOhm: at 25 C the result is half of ntc_span, and
// it falls as the temperature rises.
double thermistor_counts(double celsius) {
    double r = 10000.0 * std::exp(3490.0 * (1.0 / (celsius + 273.15) - 1.0 / 298.15));
    return r / (r + 10000.0) * ntc_span;
}

}  // namespace

// table_ is built from edition_, which is declared and initialized first. chem_cells packs chem
// into the high byte and the cell count into the low bits. step(0) computes the first telemetry
// without moving time, and vbat_filt is then seeded with vbat so the filter does not start from
// half of it.
chip_model::chip_model(edition_info edition, const board_clock& clock)
    : edition_(std::move(edition)),
      table_(make_register_table(edition_)),
      clock_(clock),
      last_(clock.now()) {
    for (std::size_t c = 0; c < regs_.size(); ++c)
        regs_[c] = table_[c].reset;
    regs_[chem_cells] = static_cast<std::uint16_t>((edition_.chem << 8) | edition_.cell_count);
    start_cycle();
    step(0);
    regs_[vbat_filt] = regs_[vbat];
}

// Advances before reading, so the telemetry and flags match the clock at the moment of the access.
std::optional<std::uint16_t> chip_model::read_word(std::uint8_t code) {
    if (table_[code].access == register_access::none)
        return std::nullopt;
    advance();
    return regs_[code];
}

// Advances first, so the slice before the write still runs under the old setting.
bool chip_model::write_word(std::uint8_t code, std::uint16_t value) {
    if (table_[code].access == register_access::none)
        return false;
    advance();
    apply_write(code, value);
    return true;
}

bool chip_model::smbalert_active() {
    advance();
    return line_;
}

// Answering releases line_ but leaves the latched flags set; raise_alerts asserts the line again
// only for a flag newly latched.
std::optional<std::uint8_t> chip_model::alert_response() {
    advance();
    if (!line_)
        return std::nullopt;
    line_ = false;
    return address;
}

// step(0) republishes the thermistor word and the charger state at once, without moving time.
void chip_model::set_thermistor_open(bool open) {
    advance();
    thermistor_open_ = open;
    step(0);
}

// Only the low four bits change; chem and edition_.cell_count, which scales the battery and
// telemetry, stay untouched, and no advance runs.
void chip_model::set_reported_cell_count(unsigned count) {
    regs_[chem_cells] = static_cast<std::uint16_t>((regs_[chem_cells] & ~0xFU) | (count & 0xFU));
}

// Writing an alert enable also masks its flag register, so a flag whose enable is cleared drops at
// once. Writes to read-only or missing registers return before raise_alerts; every other write
// re-evaluates alerts, so a newly enabled condition can latch immediately.
void chip_model::apply_write(std::uint8_t code, std::uint16_t value) {
    switch (table_[code].access) {
        case register_access::writable:
            regs_[code] = value;
            if (code >= en_limit_alerts && code <= en_limit_alerts + 2)
                regs_[code + (limit_alerts - en_limit_alerts)] &= value;  // disabled: cleared
            break;
        case register_access::alert:
            regs_[code] &= value;
            break;
        case register_access::read_only:
        case register_access::none:
            return;
    }
    raise_alerts();
}

// Splits the elapsed time into steps of at most 1 s, so timers and phase ends are checked often:
// 2.5 s runs steps of 1, 1 and 0.5 s. Time that has not moved runs no step.
void chip_model::advance() {
    auto now = clock_.now();
    double total = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    while (total > 0) {
        double dt = std::min(total, 1.0);
        step(dt);
        total -= dt;
    }
}

// The thermistor word is set before run_charger because the open-thermistor and JEITA checks read
// it; the temperature uses the previous step's current.
void chip_model::step(double seconds) {
    elapsed_ += seconds;
    battery_.temperature = 25.0 + 1.5 * wave(elapsed_, 600) +
                           4.0 * std::abs(ibat_) * params(edition_.family).resistance;
    // The thermistor is an input of the charger: JEITA region, pause and open-thermistor fault.
    regs_[thermistor_voltage] = thermistor_open_ ? static_cast<std::uint16_t>(open_thermistor)
                                                 : counts(thermistor_counts(battery_.temperature));
    run_charger(seconds);
    publish_telemetry();
    raise_alerts();
}

// Returns to detection with every cycle timer at 0; the state of charge is kept.
void chip_model::start_cycle() {
    phase_ = phase::detection;
    phase_seconds_ = cycle_seconds_ = cv_seconds_ = 0;
    for (auto timer : {tchargetimer, tcvtimer, tabsorbtimer, tequalizetimer})
        regs_[timer] = 0;
}

void chip_model::set_bit(std::uint8_t code, int n, bool on) {
    auto mask = static_cast<std::uint16_t>(1U << n);
    regs_[code] = on ? (regs_[code] | mask) : (regs_[code] & ~mask);
}

// One plus the number of thresholds T1 to T6 that the reading is at or below. NTC counts fall as
// the battery warms, so with the reset thresholds a reading of 10000 passes T1 and T2 but not T3
// and gives region 3; regions 1 and 7 lie beyond T1 and T6.
int chip_model::jeita_region() const {
    auto reading = signed_word(regs_[thermistor_voltage]);
    int region = 1;
    for (int i = 0; i < 6; ++i)
        region += reading <= signed_word(regs_[jeita_t1 + i]) ? 1 : 0;
    return region;
}

// Region 2 sits in bits 0-4 of the 4_3_2 register, 3 in bits 5-9 and 4 in bits 10-14; region 5
// sits in bits 0-4 and 6 in bits 5-9 of the 6_5 register. Lead-acid, a clear en_jeita bit and
// regions 1 and 7 return nothing.
std::optional<unsigned> chip_model::jeita_setting(std::uint8_t regions_4_3_2,
                                                  std::uint8_t regions_6_5) const {
    int region = jeita_region();
    if (edition_.family == chip_family::lead_acid || !bit(charger_config_bits, 0) || region < 2 ||
        region > 6) {
        return std::nullopt;
    }
    return region <= 4 ? field(regs_[regions_4_3_2], 5 * (region - 2), 5)
                       : field(regs_[regions_6_5], 5 * (region - 5), 5);
}

// Li-ion is 3.8125 V plus 12.5 mV per step, so 31 gives 4.2 V; LiFePO4 adds the absorb adder while
// absorbing, capped at 31. Lead-acid reads six bits plus the absorb or equalize adder, capped at
// 63, in steps of 1/35 V per unit: 35 gives 7.0 V.
double chip_model::target_cell_voltage() const {
    // JEITA lowers the setting in its region, never raises it above what the host set.
    unsigned n = field(regs_[vcharge_setting], 0, 5);
    if (auto jeita = jeita_setting(vcharge_jeita_4_3_2, vcharge_jeita_6_5))
        n = std::min(n, *jeita);
    switch (edition_.family) {
        case chip_family::li_ion:
            return 3.8125 + 0.0125 * n;
        case chip_family::lifepo4:
            if (phase_ == phase::absorb)
                n = std::min(31U, n + field(regs_[vabsorb_delta], 0, 5));
            return 3.4125 + 0.0125 * n;
        case chip_family::lead_acid:
            break;
    }
    unsigned setting = field(regs_[vcharge_setting], 0, 6);
    if (phase_ == phase::absorb)
        setting += field(regs_[vabsorb_delta], 0, 6);
    if (phase_ == phase::equalize)
        setting += field(regs_[v_equalize_delta], 0, 6);
    return 6.0 + std::min(63U, setting) / 35.0;
}

double chip_model::charge_current_setpoint() const {
    unsigned n = field(regs_[charge_current_setting], 0, 5);
    if (auto jeita = jeita_setting(icharge_jeita_4_3_2, icharge_jeita_6_5))
        n = std::min(n, *jeita);
    return (n + 1) * 0.001 / rsns;
}

// Checks in priority order: suspend request, open thermistor, JEITA pause (Li-ion and LiFePO4
// only), terminated with a recharge check, then the active phases. ibat_ starts each step at the
// idle drain, and only detection or charge() replace it.
void chip_model::run_charger(double seconds) {
    const auto& p = params(edition_.family);
    double units =
        edition_.family == chip_family::lead_acid ? edition_.cell_count / 2.0 : edition_.cell_count;
    double ocv = p.empty_v + (p.full_v - p.empty_v) * battery_.soc;
    bool k_or_w = edition_.family != chip_family::lead_acid;
    status_ = 0;
    ibat_ = -idle_load;

    if (bit(config_bits, 5)) {  // suspend_charger
        state_ = charger_suspended;
        if (!k_or_w)
            set_bit(config_bits, 0, false);  // a suspension cancels the equalize request
        // Restarting at every suspended step means that a resumed charger begins again with
        // detection.
        start_cycle();
    } else if (signed_word(regs_[thermistor_voltage]) >= open_thermistor) {
        state_ = bat_missing_fault;
    } else if (k_or_w && (jeita_region() == 1 || jeita_region() == 7)) {
        state_ = ntc_pause;
    } else if (phase_ == phase::terminated) {
        state_ = terminal_state_;
        // Recharges when the loaded cell voltage drops below a threshold: LiFePO4 uses its
        // register (the reset 17424 is about 3.35 V per cell), the others use 97.6 % of the
        // target, about 4.1 V for a 4.2 V target.
        double recharge = edition_.family == chip_family::lifepo4
                              ? signed_word(regs_[v_recharge_lifepo4]) / p.vbat_scale
                              : 0.976 * target_cell_voltage();
        if (ocv - idle_load * p.resistance < recharge)
            start_cycle();
    } else {
        phase_seconds_ += seconds;
        cycle_seconds_ += seconds;
        if (phase_ == phase::detection) {
            state_ = battery_detection;
            ibat_ = 0;
            // After two seconds the cycle moves to absorb or straight to cc_cv; Li-ion never
            // absorbs.
            if (phase_seconds_ >= detection_seconds) {
                // An absorb adder of 0 turns the absorb phase off.
                int width = edition_.family == chip_family::lead_acid ? 6 : 5;
                bool absorb = edition_.family != chip_family::li_ion &&
                              field(regs_[vabsorb_delta], 0, width) > 0;
                phase_ = absorb ? phase::absorb : phase::cc_cv;
                phase_seconds_ = 0;
            }
        }
        if (phase_ != phase::detection)
            charge(seconds, ocv, units);
    }
    // Only the idle drain discharges here; charge() adds its own charge to soc.
    if (ibat_ < 0)
        battery_.soc = std::max(0.0, battery_.soc + ibat_ * seconds / p.capacity_as);
    // The input sags 0.2 V per ampere of the input current published in the previous step, with a
    // small 7 s ripple.
    vin_ = p.vin - 0.2 * iin_ + 0.03 * wave(elapsed_, 7);
}

// Constant current while the current needed to reach the target through the cell resistance
// exceeds the setpoint: Li-ion at 3.65 V open-circuit with a 4.2 V target needs 9.2 A, more than
// 3.2 A, so 3.2 A flows.
void chip_model::charge(double seconds, double ocv, double units) {
    const auto& p = params(edition_.family);
    double target = target_cell_voltage();
    double setpoint = charge_current_setpoint();
    double cv_current = (target - ocv) / p.resistance;
    bool cv = cv_current < setpoint;
    double current = cv ? std::max(cv_current, 0.0) : setpoint;

    double vbat_total = (ocv + current * p.resistance) * units;
    // Output power at 92 % efficiency plus 15 mA: one Li-ion cell at 3.84 V and 3.2 A from 12 V
    // draws about 1.13 A.
    double input = vbat_total * current / (p.vin * 0.92) + 0.015;
    // Steps of 50 mA: the reset value 63 gives 3.2 A.
    double input_max = (field(regs_[iin_limit_target], 0, 6) + 1) * 0.0005 / rsns;
    bool limited = input > input_max;
    if (limited)
        current *= (input_max - 0.015) / (input - 0.015);
    status_ = limited ? iin_limit_active : cv ? constant_voltage : constant_current;
    ibat_ = current;
    battery_.soc = std::min(1.0, battery_.soc + current * seconds / p.capacity_as);

    state_ = phase_ == phase::absorb     ? absorb_charge
             : phase_ == phase::equalize ? equalize_charge
                                         : cc_cv_charge;
    // tcvtimer counts the constant-voltage phase of the CC/CV charge alone: an absorb phase
    // also holds its voltage, but its time is not the CV timer's.
    if (cv && phase_ == phase::cc_cv)
        cv_seconds_ += seconds;
    end_phase_when_due(cv);
}

void chip_model::end_phase_when_due(bool cv) {
    // C/x counts only in constant voltage, comparing the ibat count with the threshold register.
    bool below_c_over_x =
        cv && counts(ibat_ * current_scale) < signed_word(regs_[c_over_x_threshold]);
    bool lead_acid = edition_.family == chip_family::lead_acid;
    // The total charge timer runs through the whole cycle, an absorb phase included.
    if (!lead_acid && regs_[max_charge_time]) {
        // tchargetimer holds whole minutes, saturated at 65535, and is compared with
        // max_charge_time in minutes.
        regs_[tchargetimer] = static_cast<std::uint16_t>(std::min(cycle_seconds_ / 60, 65535.0));
        if (cycle_seconds_ / 60 >= regs_[max_charge_time]) {
            terminate(max_charge_time_fault);
            return;
        }
    }
    if (phase_ == phase::absorb) {
        regs_[tabsorbtimer] = static_cast<std::uint16_t>(phase_seconds_);
        // The absorb limit is in seconds; 0 disables it, leaving only C/x to end absorb. Lead-acid
        // with equalize_req set goes on to equalize, every other case to cc_cv.
        unsigned limit = regs_[max_absorb_time];
        if ((limit && phase_seconds_ >= limit) || below_c_over_x) {
            bool equalize = edition_.family == chip_family::lead_acid && bit(config_bits, 0);
            phase_ = equalize ? phase::equalize : phase::cc_cv;
            phase_seconds_ = 0;
        }
        return;
    }
    if (phase_ == phase::equalize) {
        regs_[tequalizetimer] = static_cast<std::uint16_t>(phase_seconds_);
        // A limit of 0 ends equalize on its first step.
        if (phase_seconds_ >= regs_[max_equalize_time]) {
            set_bit(config_bits, 0, false);  // equalize_req clears itself
            phase_ = phase::cc_cv;
            phase_seconds_ = 0;
        }
        return;
    }
    if (lead_acid)
        return;  // lead-acid floats in cc_cv_charge
    // tcvtimer counts seconds against max_cv_time (reset 14400 on Li-ion); C/x ends the cycle
    // first when charger_config_bits bit 2 enables it.
    regs_[tcvtimer] = static_cast<std::uint16_t>(std::min(cv_seconds_, 65535.0));
    if (bit(charger_config_bits, 2) && below_c_over_x)
        terminate(c_over_x_term);
    else if (regs_[max_cv_time] && cv_seconds_ >= regs_[max_cv_time])
        terminate(timer_term);
}

// terminal_state_ outlives this step: run_charger keeps reporting it until a recharge restarts the
// cycle.
void chip_model::terminate(std::uint16_t state) {
    phase_ = phase::terminated;
    state_ = terminal_state_ = state;
    status_ = 0;
}

// Derives every telemetry word from soc, ibat_ and vin_ after run_charger; the cell voltage is the
// open-circuit value plus the IR drop, lower while discharging.
void chip_model::publish_telemetry() {
    const auto& p = params(edition_.family);
    double units =
        edition_.family == chip_family::lead_acid ? edition_.cell_count / 2.0 : edition_.cell_count;
    double ocv = p.empty_v + (p.full_v - p.empty_v) * battery_.soc;
    double cell_v = ocv + ibat_ * p.resistance;
    double vbat_total = cell_v * units;
    iin_ = ibat_ > 0 ? vbat_total * ibat_ / (vin_ * 0.92) + 0.015 : 0.015;
    double loss = std::max(0.0, vin_ * iin_ - vbat_total * std::max(ibat_, 0.0));

    regs_[vbat] = counts(cell_v * p.vbat_scale);
    // Closes half the gap at each step: from 1000 toward 1200 it reads 1100. Steps last up to 1 s,
    // and step(0) counts too, so settling follows the access pattern.
    regs_[vbat_filt] = counts(signed_word(regs_[vbat_filt]) +
                              0.5 * (signed_word(regs_[vbat]) - signed_word(regs_[vbat_filt])));
    regs_[vin] = counts(vin_ * vin_scale);
    regs_[vout] = counts((vbat_total + 0.05) * vout_scale);
    regs_[ibat] = counts(ibat_ * current_scale);
    regs_[iin] = counts(iin_ * current_scale);
    // The die heats 8 C per watt of converter loss.
    regs_[die_temp] = counts((25.0 + 8.0 * loss + 0.5 * wave(elapsed_, 60) + 264.4) * die_scale);
    regs_[charger_state] = state_;
    regs_[charge_status] = status_;

    bool charging = status_ != 0 || state_ == battery_detection;
    std::uint16_t system = 0b11;  // INTVCC and VIN above their lockout levels
    // Bit 2 while the input exceeds the battery stack by 0.15 V; bit 8 while charging or
    // detecting.
    if (vin_ > vbat_total + 0.15)
        system |= 1U << 2;
    if (charging)
        system |= 1U << 8;
    regs_[system_status] = system;
    if (edition_.family != chip_family::lead_acid)
        regs_[jeita_region_reg] = static_cast<std::uint16_t>(jeita_region());

    // Inverts the setpoint formula back to the 5-bit setting; the DAC reads 0 while charge_status
    // is 0.
    unsigned icharge =
        static_cast<unsigned>(std::lround(charge_current_setpoint() * rsns / 0.001)) - 1;
    regs_[icharge_dac] = static_cast<std::uint16_t>(status_ ? icharge : 0);
    regs_[vcharge_dac] = vcharge_dac_value();
    regs_[iin_limit_dac] = static_cast<std::uint16_t>(field(regs_[iin_limit_target], 0, 6));
    // With config bit 1 set, it tracks 80 % of vin in 0.140625 V steps minus one, so 12 V gives
    // 67; otherwise it copies the low byte of the setting.
    regs_[input_undervoltage_dac] = static_cast<std::uint16_t>(
        bit(config_bits, 1) ? std::lround(0.8 * vin_ / 0.140625) - 1
                            : field(regs_[input_undervoltage_setting], 0, 8));
    // Set once 12 ms have passed; nothing here clears it, so the condition for alert bit 15 stays
    // true.
    if (elapsed_ >= 0.012)
        set_bit(telemetry_status, 0, true);
    // Li-ion: 0.06 Ohm gives about 2996 counts.
    measure_bsr_when_asked(counts(p.resistance * p.bsr_scale));
}

// Inverts target_cell_voltage, so it includes JEITA limits and any absorb or equalize adder: 4.2 V
// on Li-ion reads 31.
std::uint16_t chip_model::vcharge_dac_value() const {
    double v = target_cell_voltage();
    double n = edition_.family == chip_family::li_ion    ? (v - 3.8125) / 0.0125
               : edition_.family == chip_family::lifepo4 ? (v - 3.4125) / 0.0125
                                                         : (v - 6.0) * 35.0;
    return static_cast<std::uint16_t>(std::lround(n));
}

// Runs once per run_bsr request: it stores the fixed cell resistance and the present ibat word,
// sets telemetry_status bit 1 when ibat is under 2184 counts, clears the request and marks
// bsr_done_ for one alert pass.
void chip_model::measure_bsr_when_asked(std::uint16_t bsr_counts) {
    if (!bit(config_bits, 4) || ibat_ <= 0)  // run_bsr waits for a charge cycle
        return;
    regs_[bsr] = bsr_counts;
    regs_[bsr_charge_current] = regs_[ibat];
    set_bit(telemetry_status, 1, signed_word(regs_[ibat]) < 2184);
    set_bit(config_bits, 4, false);
    bsr_done_ = true;
}

// Compares telemetry with limits 0x01 to 0x0C, signed except for the BSR pair. In each group, a
// condition that is enabled and not yet latched becomes a fresh flag and asserts the line; latched
// flags stay until the host clears them, and the line drops only once all three flag registers are
// clear.
void chip_model::raise_alerts() {
    auto s = [this](std::uint8_t c) { return signed_word(regs_[c]); };
    std::uint16_t limits = 0;
    auto flag = [&limits](int n, bool on) {
        if (on)
            limits |= static_cast<std::uint16_t>(1U << n);
    };
    flag(11, s(vbat) < s(0x01));
    flag(10, s(vbat) > s(0x02));
    flag(9, s(vin) < s(0x03));
    flag(8, s(vin) > s(0x04));
    flag(7, s(vout) < s(0x05));
    flag(6, s(vout) > s(0x06));
    flag(5, s(iin) > s(0x07));
    flag(4, s(ibat) < s(0x08));
    flag(3, s(die_temp) > s(0x09));
    flag(2, regs_[bsr] > regs_[0x0A]);
    flag(1, s(thermistor_voltage) > s(0x0B));
    flag(0, s(thermistor_voltage) < s(0x0C));
    // bsr_done_ is cleared right after, so bit 14 sees it only on the pass that follows a
    // measurement.
    flag(14, bsr_done_);
    flag(15, bit(telemetry_status, 0));
    bsr_done_ = false;

    const std::uint16_t conditions[3] = {limits, state_, status_};
    bool any = false;
    for (int g = 0; g < 3; ++g) {
        auto& flags = regs_[limit_alerts + g];
        auto fresh =
            static_cast<std::uint16_t>(regs_[en_limit_alerts + g] & conditions[g] & ~flags);
        flags |= fresh;
        line_ = line_ || fresh != 0;
        any = any || flags != 0;
    }
    line_ = line_ && any;
}

}  // namespace tarvic::sim
