// Status and telemetry of the LiFePO4 map (0x2E to 0x35 and 0x39 to 0x4B). All read-only but the
// recharge threshold v_recharge_lifepo4.

#include "maps/lifepo4/lifepo4_family.h"

namespace tarvic::maps::lifepo4 {

namespace {

// One bit per state; bits 10 and 7 name no LiFePO4 state.
std::vector<preset_row> charger_states() {
    // Preset values are single-bit masks from 4096 (bit 12) down to 1 (bit 0), skipping 1024 and
    // 128. The 13-bit charger_state field is just wide enough to hold bit 12. Every description
    // here is non-empty, so notes_of turns each state into a note after the preset lines of the
    // help text. The limit of 21684 in bat_missing_fault is the same number as the open_thermistor
    // preset of thermistor_voltage.
    return {
        {"bat_detect_failed_fault", 4096,
         "Not charging: the charger was unable to source power during the battery detection "
         "test, because vin_uvcl_active or iin_limit_active regulation held during that phase of "
         "the charge cycle."},
        {"battery_detection", 2048, "The battery detection phase of a charge cycle."},
        {"absorb_charge", 512, "The absorb, or rapid, phase of charging."},
        {"charger_suspended", 256,
         "Charging is suspended, by suspend_charger or because the thermistor reading is above "
         "jeita_t1 or below jeita_t6."},
        {"cc_cv_charge", 64, "The constant current or the constant voltage phase of charging."},
        {"ntc_pause", 32,
         "Charging is paused by the JEITA temperature qualification: the thermistor reading is "
         "above jeita_t1 or below jeita_t6. jeita_t1, the coldest threshold, has the highest value "
         "and jeita_t6, the warmest, the lowest; these two limits hold even while en_jeita is 0."},
        {"timer_term", 16, "Charging has terminated because tcvtimer reached max_cv_time."},
        {"c_over_x_term", 8,
         "Charging has terminated because ibat fell below c_over_x_threshold during the constant "
         "voltage phase (C/x detection, as c_over_x_threshold and en_c_over_x_term set it)."},
        {"max_charge_time_fault", 4,
         "Charging has terminated because tchargetimer reached max_charge_time."},
        {"bat_missing_fault", 2,
         "Not charging: no battery was found in the battery detection test at the start of a "
         "charge cycle, or the thermistor reading went above 21684 (open or missing thermistor) "
         "at any time."},
        {"bat_short_fault", 1,
         "Not charging: the battery detection test at the start of a charge cycle found the "
         "battery shorted."},
    };
}

// Each control loop is one bit, from 32 (bit 5) down to 1 (bit 0), which matches the 6-bit width
// of charge_status. charger_off is the only entry with value 0, a value of the whole field rather
// than a bit.
std::vector<preset_row> charge_statuses() {
    // The list runs highest bit first, like charger_states. All descriptions are non-empty, so
    // each loop also becomes a note in the help text of charge_status.
    return {
        {"ilim_reg_active", 32,
         "The switching regulator delivers power under its safety current limit (about 45mV from "
         "CSP to CSN), which normal operation does not reach and which points to a fault of the "
         "circuit board; or the regulator is in dropout, at its highest duty cycle, and regulates "
         "on no feedback loop."},
        {"thermal_reg_active", 16,
         "icharge_dac is throttled automatically because die_temp has reached "
         "thermal_reg_start_temp."},
        {"vin_uvcl_active", 8,
         "The input voltage loop governs, by input_undervoltage_dac, which normally targets "
         "input_undervoltage_setting and which the chip moves itself while mppt_en is set."},
        {"iin_limit_active", 4,
         "The input current loop governs, by iin_limit_dac, which normally targets "
         "iin_limit_target."},
        {"constant_current", 2,
         "The charge current loop governs, by icharge_dac, which normally targets "
         "charge_current_setting and which the chip moves itself while en_jeita is true."},
        {"constant_voltage", 1,
         "The charge voltage loop governs, by vcharge_dac, which normally targets vcharge_setting "
         "and which the chip moves itself while en_jeita is true."},
        {"charger_off", 0,
         "The charger is not running. The chip can show this value for a moment during normal "
         "operation, so a single reading of it is not proof; sample it several times."},
    };
}

// Every family names all nine chemistries, after the edition built for each.
std::vector<preset_row> chemistries() {
    // Values are codes of the 4-bit chem field at bits 8 to 11 of 0x43, so 0 to 15 fit and nine of
    // them are named. The numbers, not the list order, carry the meaning: Tarvic_WQ2 is 5 while
    // Tarvic_WQ1 is 6, and no row uses 7. The WQ names match the module names that lifepo4_maps
    // builds, with an underscore; the X editions have no entries of their own.
    return {
        {"Tarvic_KP0", 0, "Li-Ion I²C Adjustable Voltage"},
        {"Tarvic_KP3", 1, "Li-Ion 4.2V Fixed Charge"},
        {"Tarvic_KP2", 2, "Li-Ion 4.1V Fixed Charge"},
        {"Tarvic_KP1", 3, "Li-Ion 4.0V Fixed Charge"},
        {"Tarvic_WQ0", 4, "LiFePO4 I²C Adjustable Voltage"},
        {"Tarvic_WQ2", 5, "LiFePO4 3.8V Rapid Charge"},
        {"Tarvic_WQ1", 6, "LiFePO4 3.6V Fixed Charge"},
        {"Tarvic_YR1", 8, "Lead Acid Fixed Voltage"},
        {"Tarvic_YR0", 9, "Lead Acid I²C Adjustable Voltage"},
    };
}

}  // namespace

// Returns the charger status rows at 0x2E, 0x30 to 0x32, 0x34 and 0x35 in address order.
// v_recharge_lifepo4 is the only writable row. It reads on the per-cell vbat scale of BATDIV /
// ADCGAIN = 3.5 / 18191 V per count. Its default of 17424 therefore gives 17424 × 3.5 / 18191 ≈
// 3.352V per cell, about 13.41V for four cells. The three timers carry no format and stay raw
// counts: tchargetimer counts minutes, and tcvtimer and tabsorbtimer count seconds.
std::vector<entry_row> charger_status_rows() {
    using enum access;
    // Only charger_state and charge_status take presets, from the lists above, so only these two
    // rows gain notes in their help. Each is followed by a 16-bit whole_register row at the same
    // code, which also covers the register bits above the field.
    return {
        // clang-format off
        {"v_recharge_lifepo4", 0x2E, 0, 16, rw, "usr_status", "vbat_format", {},
         "Recharge threshold, a signed count on the per-cell scale of vbat. After a charge has terminated, the chip begins a new charge cycle when vbat falls to this value. Default 17424, which is 17424 / 18191 × 3.5V, about 3.35V per cell (times cell_count for the battery)."},
        {"tchargetimer", 0x30, 0, 16, ro, "charger_status", "", {},
         "If max_charge_time holds a non zero value, tchargetimer is the time in minutes elapsed since the beginning of the charge cycle. Charging terminates when tchargetimer reaches max_charge_time (state max_charge_time_fault)."},
        {"tcvtimer", 0x31, 0, 16, ro, "charger_status", "", {},
         "Seconds spent so far in the constant voltage phase. When tcvtimer exceeds max_cv_time the charge counts as complete and terminates (state timer_term); max_cv_time 0 disables this timer."},
        {"tabsorbtimer", 0x32, 0, 16, ro, "charger_status", "", {},
         "Seconds spent so far in the absorb phase. When tabsorbtimer exceeds max_absorb_time the absorb phase ends and normal charging goes on."},
        {"charger_state", 0x34, 0, 13, ro, "charger_status", "", charger_states(),
         "Real time state of the charger: one bit per state, and the bits exclude each other. Bits 10 and 7 (1024 and 128) name no state of this chip."},
        {"CHARGER_STATE_REG", 0x34, 0, 16, ro, "whole_register", "", {}, ""},
        {"charge_status", 0x35, 0, 6, ro, "charger_status", "", charge_statuses(),
         "Which control loop governs the power delivered to the battery: one bit per loop; the bits exclude each other and are set only in charging states."},
        {"CHARGE_STATUS_REG", 0x35, 0, 16, ro, "whole_register", "", {}, ""},
        // clang-format on
    };
}

// Returns the read-only telemetry rows from 0x39 to 0x4B. The per-count figures in the
// descriptions follow from the formats. vin is VINDIV / ADCGAIN = 30 / 18191 ≈ 1.649mV and vout is
// 30.0696 / 18191 ≈ 1.653mV. ibat is 1 / (AVPROG × ADCGAIN) = 1 / (37.5 × 18191) ≈ 1.466µV across
// RSNSB, about 146.6µA with 10mΩ. The thermistor constant 21829 is ADCGAIN × VREF = 18191 × 1.2,
// the full-scale reading that the divider formula of ntc_reading approaches.
std::vector<entry_row> telemetry_rows() {
    using enum access;
    // Alias for the shared true_false list, the presets of every one-bit status flag below.
    const auto& tf = true_false;
    // Fields narrower than 16 bits are listed highest bit first and followed by their
    // whole_register row, as with chem (bits 8 to 11) and cell_count (bits 0 to 3) in 0x43. One
    // die_temp_format count is 1 / 46.557 ≈ 0.0215°C above −264.4°C. bsr_format gives 0.01 × 37.5
    // × 3.5 / 65536 ≈ 20µΩ per count, the same as RSNSB / 500. icharge_dac 31 means (31 + 1) × 1mV
    // = 32mV, or 3.2A with 10mΩ. input_undervoltage_dac 255 means 256 × 140.625mV = 36V.
    return {
        // clang-format off
        {"en_chg", 0x39, 8, 1, ro, "usr_status", "", tf,
         "Indicates that the battery charger is active."},
        {"cell_count_err", 0x39, 7, 1, ro, "usr_status", "", tf,
         "Indicates a cell count error. Always reads true while telemetry is not running, for instance while the charger is not enabled."},
        {"no_rt", 0x39, 5, 1, ro, "usr_status", "", tf,
         "Indicates that no frequency setting resistor was found at the RT pin; the detector typically reports one above 1.4MΩ as missing. Always reads true while the charger is not enabled, for instance without input power."},
        {"thermal_shutdown", 0x39, 4, 1, ro, "usr_status", "", tf,
         "Indicates that the chip is in thermal shutdown because its die is too hot (typically 150°C)."},
        {"vin_ovlo", 0x39, 3, 1, ro, "usr_status", "", tf,
         "Indicates that input over-voltage shutdown is active: the input voltage is above its shutdown threshold of about 38.6V."},
        {"vin_gt_vbat", 0x39, 2, 1, ro, "usr_status", "", tf,
         "Indicates that the VIN pin voltage is far enough above the battery voltage to begin a charge cycle (typically 150mV above)."},
        {"vin_gt_4p2v", 0x39, 1, 1, ro, "usr_status", "", tf,
         "Indicates that the VIN pin voltage is above the switching regulator's under-voltage lockout level (4.2V typical)."},
        {"intvcc_gt_2p8v", 0x39, 0, 1, ro, "usr_status", "", tf,
         "Indicates that the INTVCC pin voltage is above the telemetry system's lockout level (2.8V typical)."},
        {"SYSTEM_STATUS_REG", 0x39, 0, 16, ro, "whole_register", "", {},
         "Real time system status indicator bits"},

        {"vbat", 0x3A, 0, 16, ro, "usr_status", "vbat_format", {},
         "Signed number that indicates the A/D measurement for the per-cell battery voltage. The value is based on the A/D scaling factor for the battery voltage measurement which is cell_count × 192.4µV/LSB at the BATSENS+ pin."},
        {"vin", 0x3B, 0, 16, ro, "usr_status", "vin_format", {},
         "Signed number that indicates the A/D measurement for the input voltage, 1.649mV per count."},
        {"vout", 0x3C, 0, 16, ro, "usr_status", "vout_format", {},
         "Signed number that indicates the A/D measurement for the output voltage VOUT, 1.653mV per count."},
        {"ibat", 0x3D, 0, 16, ro, "usr_status", "ibat_format", {},
         "Signed number that indicates the A/D measurement for the battery current, measured as the voltage from CSP to CSN: one count is 1.466µV / RSNSB amperes. While the charger is not enabled the reading is the drain on the battery and is negative."},
        {"iin", 0x3E, 0, 16, ro, "usr_status", "iin_format", {},
         "Signed number that indicates the A/D measurement for the input current, measured as the voltage from CLP to CLN: one count is 1.466µV / RSNSI amperes."},
        {"die_temp", 0x3F, 0, 16, ro, "usr_status", "die_temp_format", {},
         "Signed number that indicates the A/D measurement for the die temperature: degrees Celsius = die_temp × 0.0215 - 264.4."},
        {"thermistor_voltage", 0x40, 0, 16, ro, "usr_status", "NTCS0402E3103FLT", {{"open_thermistor", 21684, ""}},
         "Signed number that indicates the A/D measurement for the NTC pin voltage. The thermistor value can be determined by the expression RNTC = RNTCBIAS × thermistor_voltage / (21829 - thermistor_voltage). Recall that the thermistor has a negative temperature coefficient so higher temperatures make lower thermistor_voltage readings and vice-versa. Above 21684 the thermistor counts as open or missing (state bat_missing_fault); the preset names that reading."},
        {"bsr", 0x41, 0, 16, ro, "usr_status", "bsr_format", {},
         "Number, not signed, that indicates the battery series resistance per cell, relative to the charge current sense resistor: the battery resistance in ohms is cell_count × bsr × RSNSB / 500. When ibat was below icharge_over_10 during the measurement, bsr_questionable is set."},
        {"jeita_region", 0x42, 0, 3, ro, "usr_status", "", {{"R7", 7, ""}, {"R6", 6, ""}, {"R5", 5, ""}, {"R4", 4, ""}, {"R3", 3, ""}, {"R2", 2, ""}, {"R1", 1, ""}},
         "Indicates the JEITA temperature region that holds the present thermistor reading: region R lies between the transition temperatures R-1 and R, which jeita_t1 to jeita_t6 set, so R1 is colder than jeita_t1 and R7 warmer than jeita_t6. Temperature controlled charging acts only while en_jeita is 1, its default. In R1 and R7 the battery temperature is out of range for charging and charging pauses (ntc_pause)."},
        {"JEITA_REGION_REG", 0x42, 0, 16, ro, "whole_register", "", {}, ""},

        {"chem", 0x43, 8, 4, ro, "usr_status", "", chemistries(),
         "Indicates the chemistry of the battery being charged. Application software can test this value to make sure that the right edition of the chip (Tarvic-K, Tarvic-W or Tarvic-Y) sits on the circuit board."},
        {"cell_count", 0x43, 0, 4, ro, "usr_status", "", {{"Unknown", 0, ""}},
         "Indicates the cell count value detected by the CELLS0 and CELLS1 pin strapping. cell_count always indicates 0 when the battery charger is not enabled such as when there is no input power available."},
        {"CHEM_CELLS_REG", 0x43, 0, 16, ro, "whole_register", "", {},
         "Programmed battery chemistry"},

        {"icharge_dac", 0x44, 0, 5, ro, "usr_status", "icharge", {},
         "The value in force in the charge current DAC. The chip ramps it up and down for a soft start and stop, and sets it from charger_state, thermistor_voltage and the settings charge_current_setting, icharge_jeita_2 to icharge_jeita_6, jeita_t1 to jeita_t6 and en_jeita. The charge current is regulated by the voltage across RSNSB, (icharge_dac + 1) × 1mV, so the current is (icharge_dac + 1) × 1mV / RSNSB."},
        {"ICHARGE_DAC_REG", 0x44, 0, 16, ro, "whole_register", "", {}, ""},
        {"vcharge_dac", 0x45, 0, 5, ro, "usr_status", "vcharge_life", {},
         "The value in force in the charge voltage DAC. The chip sets it from charger_state, thermistor_voltage and the settings vcharge_setting, vcharge_jeita_2 to vcharge_jeita_6, jeita_t1 to jeita_t6, vabsorb_delta and en_jeita. Same scale as vcharge_setting: the charge voltage is cell_count × (vcharge_dac × 12.5mV + 3.4125V), vcharge_dac ranging from 0 to 31 (3.8V per cell at most)."},
        {"VCHARGE_DAC_REG", 0x45, 0, 16, ro, "whole_register", "", {}, ""},
        {"iin_limit_dac", 0x46, 0, 6, ro, "usr_status", "iinlim", {},
         "The value in force in the input current limit DAC; it follows iin_limit_target. The input current is held to at most (iin_limit_dac + 1) × 500µV / RSNSI."},
        {"IIN_LIMIT_DAC_REG", 0x46, 0, 16, ro, "whole_register", "", {}, ""},
        {"vbat_filt", 0x47, 0, 16, ro, "usr_status", "vbat_format", {},
         "Digitally filtered vbat: signed, on the same scale (192.4µV per count per cell, measured at BATSENS+)."},
        {"bsr_charge_current", 0x48, 0, 16, ro, "usr_status", "ibat_format", {{"icharge_over_10", 2184, ""}},
         "Signed battery charge current while the last battery series resistance measurement ran, on the scale of ibat (1.466µV / RSNSB amperes per count). A measurement taken with ibat below icharge_over_10 has too little signal to be accurate and sets bsr_questionable; a measurement earlier in the charge cycle, at a higher current, gives the most accurate result."},

        {"bsr_questionable", 0x4A, 1, 1, ro, "usr_status", "", tf,
         "Indicates that the last battery series resistance measurement is doubtful: ibat was below icharge_over_10 when it was taken. bsr_charge_current holds the ibat reading of that moment."},
        {"telemetry_valid", 0x4A, 0, 1, ro, "usr_status", "", tf,
         "Indicates that the telemetry system's auto-zero amplifiers have had enough time (about 12ms) to null their offsets. Battery charging stays disabled until this warm-up has passed."},
        {"TELEMETRY_STATUS_REG", 0x4A, 0, 16, ro, "whole_register", "", {},
         "Telemetry system status register"},

        {"input_undervoltage_dac", 0x4B, 0, 8, ro, "usr_status", "vin_uvcl", {},
         "The value in force in the input undervoltage regulation DAC: the input is regulated to (input_undervoltage_dac + 1) × 140.625mV. When the MPPT algorithm is enabled it sets this value directly; otherwise the value follows input_undervoltage_setting."},
        {"INPUT_UNDERVOLTAGE_DAC_REG", 0x4B, 0, 16, ro, "whole_register", "", {}, ""},
        // clang-format on
    };
}

}  // namespace tarvic::maps::lifepo4
