// Charging settings of the lead-acid map against the LiFePO4 ones: no JEITA charging, no CV or
// total charge timer and no C/x termination switch; an equalize phase and temperature-compensated
// charging instead. Charge voltage and both adders are 6 bits wide, for one 6 V unit (N units).

#include "maps/lead_acid/lead_acid_family.h"

namespace tarvic::maps::lead_acid {

// rows() applies this patch second, after the alert patch. The removals take out both the JEITA
// fields and their whole-register entries, so no JEITA name stays for a later patch to find.
// Worked values for the changed rows: charge_current_setting 0 gives 1mV / 10mΩ = 0.1A, and 31
// gives 3.2A. vcharge_setting 21 gives 21 × 28.571mV + 6.0V = 6.6V per unit, which is 13.2V for a
// 12V battery, and 63 gives 7.8V. The absorb level with both defaults is (21 + 21) × 28.571mV +
// 6.0V = 7.2V per unit. The max_absorb_time preset absorb_90mins is 90 × 60 = 5400 seconds.
// CHARGER_CONFIG_BITS_REG is replaced in place, which keeps the position of the 0x29 whole
// register among its fields.
row_patch setting_patch() {
    using enum lifepo4::access;
    // The flags added here, equalize_req and en_sla_temp_comp, take the LiFePO4 True/False pair.
    const auto& tf = lifepo4::true_false;
    // Additions are inserted one at a time in list order, so a later anchor may name a row added
    // just before it. That chain gives the order max_absorb_time, v_equalize_delta,
    // V_EQUALIZE_DELTA_REG, max_equalize_time. Moving an addition ahead of the one that adds its
    // anchor makes find_named throw std::logic_error. The equalize default 42 plus vcharge 21
    // gives 63 × 28.571mV + 6.0V = 7.8V per unit, the ceiling named in the text. en_sla_temp_comp
    // sits at 0x29 bit 1, inside CHARGER_CONFIG_BITS_REG, and goes right after c_over_x_threshold
    // in the row order.
    return {
        .removed =
            {
                "max_cv_time",
                "max_charge_time",
                "jeita_t1",
                "jeita_t2",
                "jeita_t3",
                "jeita_t4",
                "jeita_t5",
                "jeita_t6",
                "vcharge_jeita_6",
                "vcharge_jeita_5",
                "VCHARGE_JEITA_6_5_REG",
                "vcharge_jeita_4",
                "vcharge_jeita_3",
                "vcharge_jeita_2",
                "VCHARGE_JEITA_4_3_2_REG",
                "icharge_jeita_6",
                "icharge_jeita_5",
                "ICHARGE_JEITA_6_5_REG",
                "icharge_jeita_4",
                "icharge_jeita_3",
                "icharge_jeita_2",
                "ICHARGE_JEITA_4_3_2_REG",
                "en_c_over_x_term",
                "en_jeita",
            },
        .changed =
            {
                // clang-format off
                {"charge_current_setting", 0x1A, 0, 5, rw, "charger_settings", "icharge", {},
                 "Target charge current. The charger servoes the voltage across the battery sense resistor RSNSB (between the CSP and CSN pins) to (charge_current_setting + 1) × 1mV, so the charge current is (charge_current_setting + 1) × 1mV / RSNSB, 0.1A to 3.2A with 10mΩ. icharge_dac follows this setting unless thermal regulation (the thermal_reg_active state of charge_status) has changed it."},
                {"vcharge_setting", 0x1B, 0, 6, rw, "charger_settings", "vcharge_sla", {{"vcharge_sla_default", 21, ""}},
                 "Final charge voltage: N × (vcharge_dac × 28.571mV + 6.0V), N being 1, 2, 3 or 4 for a 6V, 12V, 18V or 24V battery, where vcharge_dac follows this setting (values 0 to 63, that is 6.0V to 7.8V per 6V unit) unless temperature compensated charging (en_sla_temp_comp) alters it. Only charge voltages that suit lead-acid batteries can be chosen, which keeps the chip's own protection against overcharge. The format gives the voltage per 6V unit; the preset selects 6.6V per unit."},
                {"c_over_x_threshold", 0x1C, 0, 16, rw, "charger_settings", "ibat_format", {{"c_over_10", 2184, ""}},
                 "Signed ibat reading that qualifies C/x detection and ends the absorb phase; one count of ibat is 1.466µV / RSNSB amperes. The preset c_over_10 sets the common level C/10, a tenth of the largest possible ibat reading: 32mV (the full-scale charge current signal between CSP and CSN) × 37.5 (the charge amplifier gain) × 18191 (the A/D span in counts per volt) / 10."},
                {"CHARGER_CONFIG_BITS_REG", 0x29, 0, 16, rw, "whole_register", "", {}, ""},
                {"vabsorb_delta", 0x2A, 0, 6, rw, "charger_settings", "vabsorb_sla_delta", {{"vabsorb_sla_default", 21, ""}, {"vabsorb_disable", 0, ""}},
                 "Absorb adder in steps of 28.571mV per 6V unit. In the absorb charging phase the servo level is the sum of this value and vcharge_setting: N × ((vabsorb_delta + vcharge_setting) × 28.571mV + 6.0V), which the chip limits to N × 7.8V. With en_sla_temp_comp set, that absorb level holds at 25°C and follows temperature at N × -11mV/°C. Default 21, which adds N × 600mV; 0 turns the absorb phase off. The format gives the added voltage per 6V unit."},
                {"max_absorb_time", 0x2B, 0, 16, rw, "charger_settings", "", {{"absorb_15mins", 900, ""}, {"absorb_30mins", 1800, ""}, {"absorb_1hours", 3600, ""}, {"absorb_90mins", 5400, ""}, {"absorb_2hours", 7200, ""}},
                 "Upper limit, in seconds (one count per second), of the time that the chip may stay in the absorb (rapid charge) phase; the elapsed time reads from tabsorbtimer. Default 5400, which is 1.5 hours."},
                // clang-format on
            },
        .added_after =
            {
                // clang-format off
                {"mppt_en",
                 {"equalize_req", 0x14, 0, 1, rw, "system_settings", "", tf,
                  "Requests an equalization phase. The phase runs, or waits to run, when an absorb phase ends, either because tabsorbtimer reached max_absorb_time or because ibat fell below c_over_x_threshold in absorb_charge. The bit clears itself when the equalization phase ends: when tequalizetimer reaches max_equalize_time, when the charger is suspended with suspend_charger, or at a power cycle. Writing 0 cancels an equalization phase at any time."}},
                {"c_over_x_threshold",
                 {"en_sla_temp_comp", 0x29, 1, 1, rw, "charger_settings", "", tf,
                  "Switches temperature compensated charging on. While it is clear, the charge voltage is controlled by vcharge_setting again."}},
                {"max_absorb_time",
                 {"v_equalize_delta", 0x2C, 0, 6, rw, "charger_settings", "vequalize_sla_delta", {},
                  "Equalize adder in steps of 28.571mV per 6V unit: while equalize_req is set, the voltage added to vcharge_setting in the equalize_charge phase. Without temperature compensation the equalize level is N × ((v_equalize_delta + vcharge_setting) × 28.571mV + 6.0V); with en_sla_temp_comp set, that level holds at 25°C and follows temperature at N × -11.4mV/°C. Default 42, which gives an equalize level of N × 7.8V; N × 7.8V is also the highest servo voltage that the chip allows, which keeps its own protection against overcharge. The format gives the added voltage per 6V unit."}},
                {"v_equalize_delta",
                 {"V_EQUALIZE_DELTA_REG", 0x2C, 0, 16, rw, "whole_register", "", {}, ""}},
                {"V_EQUALIZE_DELTA_REG",
                 {"max_equalize_time", 0x2D, 0, 16, rw, "charger_settings", "", {},
                  "Upper limit, in seconds (one count per second), of the time that the chip may stay in the equalize_charge phase while equalize_req is set; the elapsed time reads from tequalizetimer."}},
                // clang-format on
            },
    };
}

}  // namespace tarvic::maps::lead_acid
