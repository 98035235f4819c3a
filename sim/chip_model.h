#pragma once
// The charger chip at SMBus address 0x68 as the simulated board's firmware sees it: a file of
// 16-bit registers (settings kept as written, read-only status and telemetry that the model
// computes), a charge cycle that moves over time, latched alert flags and the SMBALERT line.

#include <array>
#include <cstdint>
#include <optional>

#include "sim/board_clock.h"
#include "sim/chip_registers.h"
#include "sim/edition.h"

namespace tarvic::sim {

class chip_model {
  public:
    static constexpr std::uint8_t address = 0x68;

    // The clock must outlive the model.
    chip_model(edition_info edition, const board_clock& clock);

    const edition_info& edition() const { return edition_; }

    // The register's word, or nothing (a NACK) for a code that holds no register.
    std::optional<std::uint16_t> read_word(std::uint8_t code);
    // False (a NACK) for a code that holds no register. Writes to read-only registers are
    // acknowledged and ignored; a word written to an alert register clears its 0 bits.
    bool write_word(std::uint8_t code, std::uint16_t value);

    // True while an alert flag has been raised that no alert response has answered yet.
    bool smbalert_active();
    // The SMBus alert response: the chip's address while the line is asserted (which releases
    // the line), nothing when no device answers.
    std::optional<std::uint8_t> alert_response();

    // An open (or missing) thermistor: the NTC reading holds the open-thermistor code and the
    // charger stops with bat_missing_fault until the thermistor is connected again.
    void set_thermistor_open(bool open);

    // The cell count that the chip reports (`cell_count`, 0 to 15; 0 as while its charger is not
    // enabled). The battery and its telemetry stay as they are.
    void set_reported_cell_count(unsigned count);

    register_access access(std::uint8_t code) const { return table_[code].access; }

  private:
    struct battery {
        double soc = 0.35;  // state of charge, 0 to 1
        double temperature = 25.0;
    };
    enum class phase { detection, absorb, equalize, cc_cv, terminated };

    void advance();
    void step(double seconds);
    void run_charger(double seconds);
    void start_cycle();
    void charge(double seconds, double ocv, double units);
    void end_phase_when_due(bool cv);
    void terminate(std::uint16_t state);
    void publish_telemetry();
    std::uint16_t vcharge_dac_value() const;
    void measure_bsr_when_asked(std::uint16_t bsr_counts);
    void raise_alerts();
    void apply_write(std::uint8_t code, std::uint16_t value);

    bool bit(std::uint8_t code, int n) const { return (regs_[code] >> n) & 1U; }
    void set_bit(std::uint8_t code, int n, bool on);
    double target_cell_voltage() const;
    double charge_current_setpoint() const;
    int jeita_region() const;
    // The 5-bit JEITA setting of the present region (voltage or current, by its two registers),
    // or nothing while JEITA does not govern the charge.
    std::optional<unsigned> jeita_setting(std::uint8_t regions_4_3_2,
                                          std::uint8_t regions_6_5) const;

    edition_info edition_;
    register_table table_;
    const board_clock& clock_;
    board_duration last_{};
    std::array<std::uint16_t, 256> regs_{};

    battery battery_;
    phase phase_ = phase::detection;
    double phase_seconds_ = 0;
    double cycle_seconds_ = 0;
    double cv_seconds_ = 0;
    double ibat_ = 0;  // amperes, positive while charging
    double iin_ = 0;
    double vin_ = 0;
    std::uint16_t state_ = 0;  // one-hot charger state
    std::uint16_t terminal_state_ = 0;
    std::uint16_t status_ = 0;  // one-hot charge status
    double elapsed_ = 0;        // seconds since power-up
    bool bsr_done_ = false;
    bool thermistor_open_ = false;
    bool line_ = false;
};

}  // namespace tarvic::sim
