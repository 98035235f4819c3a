// Charging and configuration settings of the LiFePO4 map (0x10 to 0x2D), all writable. The WQ2
// editions differ only in the presets and stated defaults of vabsorb_delta and max_absorb_time.

#include "maps/base_map.h"
#include "maps/lifepo4/lifepo4_family.h"

namespace tarvic::maps::lifepo4 {

namespace {

// Builds the 0x2A row, a 5-bit field at bit 0 holding counts 0 to 31, in either form. Address,
// width, category, format and the shared facts stay the same; only the presets and the default
// sentence change. The vabsorb_life_delta format maps count 0 to 0V and 1 to 0.0125V. A count n
// therefore reads as n × 12.5mV per cell: 16 gives 0.2V and 31 gives 0.3875V.
entry_row vabsorb_delta_row(absorb_form form) {
    using enum access;
    // The form-specific sentence is appended directly after this text, so each appended string
    // must begin with a space.
    const std::string facts =
        "Absorb adder in steps of 12.5mV per cell. In the absorb (rapid charge) phase the servo "
        "level is the sum of this value and the charge voltage setting in force (vcharge_setting, "
        "or under JEITA charging the setting of the present region among vcharge_jeita_2 to "
        "vcharge_jeita_6): cell_count × ((vabsorb_delta + setting) × 12.5mV + 3.4125V), which the "
        "chip limits to 3.8V per cell. The format gives the added voltage per cell.";
    // WQ2 editions state 16 as the default and offer it as a preset. Every other form falls
    // through to the row below, whose stated default is 0.
    if (form == absorb_form::wq2) {
        // Preset values are raw counts: vabsorb_life_default 16 means 16 × 12.5mV = 200mV per cell
        // on top of the charge voltage. Both preset descriptions are empty, so notes_of adds no
        // notes for this row.
        return {"vabsorb_delta",
                0x2A,
                0,
                5,
                rw,
                "charger_settings",
                "vabsorb_life_delta",
                {{"vabsorb_life_default", 16, ""}, {"vabsorb_disable", 0, ""}},
                facts +
                    " Default 16, which adds 200mV per cell to the charge voltage; 0 turns "
                    "the absorb phase off."};
    }
    // In this form, 0 is both the only preset and the stated default, and it turns the absorb
    // phase off.
    return {"vabsorb_delta",
            0x2A,
            0,
            5,
            rw,
            "charger_settings",
            "vabsorb_life_delta",
            {{"absorb_disable", 0, ""}},
            facts + " Default 0, which turns the absorb phase off."};
}

// Builds the 0x2B row, a 16-bit field with no format, so values are raw seconds from 0 to 65535,
// about 18.2 hours. Each preset value is its minutes times 60; for example, absorb_90mins is 90 ×
// 60 = 5400.
entry_row max_absorb_time_row(absorb_form form) {
    using enum access;
    // Both forms share this text. WQ2 appends its default sentence; the standard form uses the
    // text alone.
    const std::string facts =
        "Upper limit, in seconds (one count per second), of the time that the chip may stay in "
        "the absorb (rapid charge) phase; the elapsed time reads from tabsorbtimer.";
    // Both forms get the same presets; only the description in the last field depends on form.
    return {"max_absorb_time",
            0x2B,
            0,
            16,
            rw,
            "charger_settings",
            "",
            {{"absorb_15mins", 900, ""},
             {"absorb_30mins", 1800, ""},
             {"absorb_1hours", 3600, ""},
             {"absorb_90mins", 5400, ""},
             {"absorb_2hours", 7200, ""}},
            form == absorb_form::wq2 ? facts + " Default 900, which is 15 minutes." : facts};
}

}  // namespace

// Returns the writable rows from 0x10 to 0x2B in rising address order. Each aggregate lists, in
// order, name, register code, bit offset, bit width, access, category, format name, presets and
// description, which is the order to_entry reads them back. form reaches only the two helper rows
// for 0x2A and 0x2B. 0x2B has no separate whole-register row because max_absorb_time already spans
// bits 0 to 15.
std::vector<entry_row> setting_rows(absorb_form form) {
    using enum access;
    // Alias for the shared true_false preset list, used by most one-bit flag rows below;
    // telemetry_speed names its two values itself.
    const auto& tf = true_false;
    // Where a register holds fields narrower than 16 bits, its rows list those fields highest bit
    // first. They end with an upper-case whole_register row at offset 0, width 16 and the same
    // code. At 0x26, for example, vcharge_jeita_4 covers bits 10 to 14, vcharge_jeita_3 bits 5 to
    // 9 and vcharge_jeita_2 bits 0 to 4. Die temperature defaults follow die_temp_format: 17897 /
    // 46.557 − 264.4 ≈ 120.0°C. The jeita_t1 default of 16117 gives 10000 × 16117 / (21829 −
    // 16117) ≈ 28.2kΩ, between the 4°C and −6°C curve points.
    return {
        // clang-format off
        {"thermal_reg_start_temp", 0x10, 0, 16, rw, "charger_settings", "die_temp_format", {},
         "Signed die temperature reading, on the scale of die_temp, at which thermal regulation starts. From this temperature up to thermal_reg_end_temp a regulation loop on die_temp lowers the upper limit of icharge_dac along a straight line from full scale (31) to zero, so that the die does not overheat. Default 17897, which is 120°C."},
        {"thermal_reg_end_temp", 0x11, 0, 16, rw, "charger_settings", "die_temp_format", {},
         "Signed die temperature reading at which the thermal regulation line ends with the limit of icharge_dac at zero (see thermal_reg_start_temp). Default 18130, which is 125°C."},

        {"suspend_charger", 0x14, 5, 1, rw, "system_settings", "", tf,
         "Suspends battery charging while set. Use with care: where the two-wire interface of an embedded battery system needs a minimum battery voltage, setting this bit can lock the system up so that factory service may be needed."},
        {"run_bsr", 0x14, 4, 1, rw, "system_settings", "", tf,
         "Requests a measurement of the battery equivalent series resistance (bsr): as soon as a charge cycle starts, or at once when a charge cycle is running."},
        {"telemetry_speed", 0x14, 3, 1, rw, "system_settings", "", {{"tel_high_speed", 1, ""}, {"tel_low_speed", 0, ""}},
         "With tel_high_speed the telemetry system measures about once every 11ms whenever it is on; with tel_low_speed it slows down to about once every 5s when the chip is not charging, to save power. tel_high_speed together with force_telemetry_on while no input power is present increases the battery drain."},
        {"force_telemetry_on", 0x14, 2, 1, rw, "system_settings", "", tf,
         "Keeps the telemetry system running at all times, also when only battery power is present."},
        {"mppt_en", 0x14, 1, 1, rw, "system_settings", "", tf,
         "Runs the maximum power point tracking (MPPT) algorithm, which takes over the input undervoltage regulation loop through input_undervoltage_dac to seek the best operating point of a resistive source such as a long cable or a solar panel."},
        {"CONFIG_BITS_REG", 0x14, 0, 16, rw, "whole_register", "", {},
         "System configuration settings"},

        {"iin_limit_target", 0x15, 0, 6, rw, "switcher_settings", "iinlim", {},
         "Target input current limit. The chip regulates the voltage across the input sense resistor RSNSI (between the CLP and CLN pins) to at most (iin_limit_target + 1) × 500µV, so the input current limit is (iin_limit_target + 1) × 500µV / RSNSI, 0.05A to 3.2A with 10mΩ. The chip holds the limit only by reducing the charge current: it cannot block current that passes straight through to the system load, though a system load connected to the battery brings the whole input current under control."},
        {"IIN_LIMIT_TARGET_REG", 0x15, 0, 16, rw, "whole_register", "", {}, ""},

        {"input_undervoltage_setting", 0x16, 0, 8, rw, "switcher_settings", "vin_uvcl", {},
         "Input undervoltage regulation level, (input_undervoltage_setting + 1) × 140.625mV, 0.140625V to 36V: the input voltage at which the charge current is reduced so that a resistive source droops no further. With mppt_en set the MPPT algorithm overrides this setting; the level in force reads back from input_undervoltage_dac."},
        {"INPUT_UNDERVOLTAGE_SETTING_REG", 0x16, 0, 16, rw, "whole_register", "", {}, ""},

        {"arm_ship_mode", 0x19, 0, 16, rw, "system_settings", "", {{"arm", ship_mode_arming_code, ""}},
         "Writing the arming code (preset arm) arms the ultra-low power ship and store mode. Ship mode takes effect when the VIN pin falls below about 1V, or at once if VIN is already below 1V. Any other number is written unchanged."},

        {"charge_current_setting", 0x1A, 0, 5, rw, "charger_settings", "icharge", {},
         "Target charge current. The charger servoes the voltage across the battery sense resistor RSNSB (between the CSP and CSN pins) to (charge_current_setting + 1) × 1mV, so the charge current is (charge_current_setting + 1) × 1mV / RSNSB, 0.1A to 3.2A with 10mΩ. icharge_dac follows this setting unless thermal regulation (the thermal_reg_active state of charge_status) or JEITA charging (en_jeita) has changed it."},
        {"CHARGE_CURRENT_SETTING_REG", 0x1A, 0, 16, rw, "whole_register", "", {}, ""},

        {"vcharge_setting", 0x1B, 0, 5, rw, "charger_settings", "vcharge_life", {{"vcharge_lifepo4_default", 31, ""}, {"vcharge_lifepo4_3p6v", 15, ""}},
         "Final charge voltage: cell_count × (vcharge_setting × 12.5mV + 3.4125V) for values 0 to 31, that is 3.4125V to 3.8V per cell. Only charge voltages that suit LiFePO4 cells can be chosen, which keeps the chip's own protection against overcharge. The format gives the voltage per cell. vcharge_dac follows this setting unless JEITA charging (en_jeita) has changed it."},
        {"VCHARGE_SETTING_REG", 0x1B, 0, 16, rw, "whole_register", "", {}, ""},

        {"c_over_x_threshold", 0x1C, 0, 16, rw, "charger_settings", "ibat_format", {{"c_over_10", 2184, ""}},
         "Signed ibat reading that qualifies C/x detection and C/x termination; one count of ibat is 1.466µV / RSNSB amperes. The preset c_over_10 sets the common level C/10, a tenth of the largest possible ibat reading: 32mV (the full-scale charge current signal between CSP and CSN) × 37.5 (the charge amplifier gain) × 18191 (the A/D span in counts per volt) / 10."},
        {"max_cv_time", 0x1D, 0, 16, rw, "charger_settings", "", {{"cvtimer_disabled", 0, ""}, {"30mins", 1800, ""}, {"1hour_default", 3600, ""}, {"2hours", 7200, ""}, {"4hours", 14400, ""}},
         "Constant voltage termination time in seconds, against which tcvtimer is compared; tcvtimer starts when the constant_voltage phase of charging begins and counts once per second. Default 3600 (1 hour); 0 turns constant voltage termination off."},
        {"max_charge_time", 0x1E, 0, 16, rw, "charger_settings", "", {{"maxchargetime_disable", 0, ""}},
         "Total charge time termination in minutes, against which tchargetimer is compared. Default 0, which turns the total charge time limit off and keeps tchargetimer from running; with a non-zero value tchargetimer starts at the beginning of a charge cycle and counts once per minute."},

        {"jeita_t1", 0x1F, 0, 16, rw, "jeita_settings", "NTCS0402E3103FLT", {},
         "Signed thermistor reading, on the scale of thermistor_voltage, at the JEITA threshold T1 between JEITA regions R1 and R2. The thermistor resistance is RNTCBIAS × reading / (21829 - reading). The thermistor has a negative temperature coefficient, so a colder threshold has a larger reading: jeita_t1, the coldest, has the largest value and jeita_t6, the warmest, the smallest. Default 16117, about 0°C for the expected thermistor β of 3490K."},
        {"jeita_t2", 0x20, 0, 16, rw, "jeita_settings", "NTCS0402E3103FLT", {},
         "As jeita_t1, for the JEITA threshold T2 between regions R2 and R3. Default 14113, about 10°C."},
        {"jeita_t3", 0x21, 0, 16, rw, "jeita_settings", "NTCS0402E3103FLT", {},
         "As jeita_t1, for the JEITA threshold T3 between regions R3 and R4. Default 7970, about 40°C."},
        {"jeita_t4", 0x22, 0, 16, rw, "jeita_settings", "NTCS0402E3103FLT", {},
         "As jeita_t1, for the JEITA threshold T4 between regions R4 and R5. Default 7112, about 45°C."},
        {"jeita_t5", 0x23, 0, 16, rw, "jeita_settings", "NTCS0402E3103FLT", {},
         "As jeita_t1, for the JEITA threshold T5 between regions R5 and R6. Default 6325, about 50°C."},
        {"jeita_t6", 0x24, 0, 16, rw, "jeita_settings", "NTCS0402E3103FLT", {},
         "As jeita_t1, for the JEITA threshold T6 between regions R6 and R7. Default 4970, about 60°C."},

        {"vcharge_jeita_6", 0x25, 5, 5, rw, "jeita_settings", "vcharge_life", {},
         "Charge voltage in JEITA region R6, coded as vcharge_setting: vcharge_jeita_6 × 12.5mV + 3.4125V per cell. Default 3, which is 3.45V."},
        {"vcharge_jeita_5", 0x25, 0, 5, rw, "jeita_settings", "vcharge_life", {},
         "Charge voltage in JEITA region R5, coded as vcharge_setting. Default 7, which is 3.5V."},
        {"VCHARGE_JEITA_6_5_REG", 0x25, 0, 16, rw, "whole_register", "", {},
         "vcharge_setting values for JEITA temperature regions jeita_t6 and jeita_t5"},
        {"vcharge_jeita_4", 0x26, 10, 5, rw, "jeita_settings", "vcharge_life", {},
         "Charge voltage in JEITA region R4, coded as vcharge_setting. Default 7, which is 3.5V."},
        {"vcharge_jeita_3", 0x26, 5, 5, rw, "jeita_settings", "vcharge_life", {},
         "Charge voltage in JEITA region R3, coded as vcharge_setting. Default 15, which is 3.6V."},
        {"vcharge_jeita_2", 0x26, 0, 5, rw, "jeita_settings", "vcharge_life", {},
         "Charge voltage in JEITA region R2, coded as vcharge_setting. Default 15, which is 3.6V."},
        {"VCHARGE_JEITA_4_3_2_REG", 0x26, 0, 16, rw, "whole_register", "", {},
         "vcharge_setting values for JEITA temperature regions jeita_t4, jeita_t3, and jeita_t2"},

        {"icharge_jeita_6", 0x27, 5, 5, rw, "jeita_settings", "icharge", {},
         "Charge current in JEITA region R6, coded as charge_current_setting: (icharge_jeita_6 + 1) × 1mV / RSNSB. Default 15, a servo voltage of 16mV between CSP and CSN: half scale, or C/2."},
        {"icharge_jeita_5", 0x27, 0, 5, rw, "jeita_settings", "icharge", {},
         "Charge current in JEITA region R5, coded as charge_current_setting. Default 15 (16mV, half scale, C/2)."},
        {"ICHARGE_JEITA_6_5_REG", 0x27, 0, 16, rw, "whole_register", "", {},
         "charge_current_setting values for JEITA temperature regions jeita_t6 and jeita_t5"},
        {"icharge_jeita_4", 0x28, 10, 5, rw, "jeita_settings", "icharge", {},
         "Charge current in JEITA region R4, coded as charge_current_setting. Default 31, a servo voltage of 32mV: full scale."},
        {"icharge_jeita_3", 0x28, 5, 5, rw, "jeita_settings", "icharge", {},
         "Charge current in JEITA region R3, coded as charge_current_setting. Default 31 (32mV, full scale)."},
        {"icharge_jeita_2", 0x28, 0, 5, rw, "jeita_settings", "icharge", {},
         "Charge current in JEITA region R2, coded as charge_current_setting. Default 15 (16mV, half scale, C/2)."},
        {"ICHARGE_JEITA_4_3_2_REG", 0x28, 0, 16, rw, "whole_register", "", {},
         "charge_current_setting value for JEITA temperature regions jeita_t4, jeita_t3, and jeita_t2"},

        {"en_c_over_x_term", 0x29, 2, 1, rw, "charger_settings", "", tf,
         "Enables termination on charge current (C/x): charging ends when ibat falls to c_over_x_threshold during constant_voltage."},
        {"en_jeita", 0x29, 0, 1, rw, "charger_settings", "", tf,
         "Enables JEITA temperature qualified charging, under which the charge voltage and the charge current follow the settings of the present region (vcharge_jeita_2 to vcharge_jeita_6, icharge_jeita_2 to icharge_jeita_6)."},
        {"CHARGER_CONFIG_BITS_REG", 0x29, 0, 16, rw, "whole_register", "", {},
         "Battery charger configuration settings"},

        vabsorb_delta_row(form),
        {"VABSORB_DELTA_REG", 0x2A, 0, 16, rw, "whole_register", "", {}, ""},
        max_absorb_time_row(form),
        // clang-format on
    };
}

}  // namespace tarvic::maps::lifepo4
