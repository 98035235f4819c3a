// Status and telemetry of the lead-acid map against the LiFePO4 ones: no recharge threshold, no CV
// or charge-cycle timer and no JEITA region; an equalize timer and state. Battery voltage,
// resistance and charge voltage are for one 6 V unit; cell_count reads 2 per unit.

#include "maps/lead_acid/lead_acid_family.h"

namespace tarvic::maps::lead_acid {

namespace {

// One bit per state; bits 7 and 5 to 2 name no lead-acid state.
std::vector<lifepo4::preset_row> charger_states() {
    // Each value is a single bit: 4096 is bit 12, which is why charger_state is 13 bits wide.
    // Likewise 1024 is bit 10 for equalize_charge and 1 is bit 0 for bat_short_fault. No value is
    // listed for bits 7 and 5 to 2.
    return {
        {"bat_detect_failed_fault", 4096,
         "Not charging: during battery detection the charger failed to deliver power, because "
         "input voltage regulation (vin_uvcl_active) or input current regulation "
         "(iin_limit_active) was in control."},
        {"battery_detection", 2048, "Battery detection phase of a charge cycle."},
        {"equalize_charge", 1024, "Equalize phase, run on request of equalize_req."},
        {"absorb_charge", 512, "Absorb (rapid) phase."},
        {"charger_suspended", 256, "Charging suspended by suspend_charger."},
        {"cc_cv_charge", 64, "Constant current or constant voltage phase."},
        {"bat_missing_fault", 2,
         "Not charging: the detection test at the start of a charge cycle found no battery, or "
         "thermistor_voltage rose above 21684 (the open_thermistor value: thermistor open or "
         "missing) at any time."},
        {"bat_short_fault", 1,
         "Not charging: the detection test at the start of a charge cycle found the battery "
         "shorted."},
    };
}

// As in the LiFePO4 map, but the charge loops know no JEITA charging.
entry_row charge_status_row() {
    // find_named takes a non-const vector, so the LiFePO4 status rows are first held in a local
    // copy.
    auto lifepo4_rows = lifepo4::charger_status_rows();
    // The row is copied out, so it outlives the local vector. A missing charge_status throws
    // std::logic_error.
    entry_row row = *find_named(lifepo4_rows, "charge_status");
    // find_named works here on the preset list as well, since presets also have a name. Only two
    // descriptions change; every other preset and field stays as in the LiFePO4 row.
    find_named(row.presets, "constant_current")->description =
        "The charge current loop governs, by icharge_dac, which normally follows "
        "charge_current_setting.";
    find_named(row.presets, "constant_voltage")->description =
        "The charge voltage loop governs, by vcharge_dac, which normally follows vcharge_setting "
        "and which the chip adjusts by itself while en_sla_temp_comp is true.";
    // The row keeps its LiFePO4 name, code and layout. Listed among the changed rows, it replaces
    // charge_status in place.
    return row;
}

}  // namespace

// rows() applies this patch last. Every name it touches must still be there after the alert and
// setting patches. Worked values: cell_count counts 2 per 6V unit, so a 12V battery reads 4 and an
// 18V one reads 6. For bsr, with N = 2, bsr 50 and RSNSB 10mΩ, the resistance is 2 × 50 × 0.01 /
// 250 = 4mΩ. vcharge_dac 63 gives 7.8V per unit, 15.6V for a 12V battery. The charger_state row
// supplies its own presets in place of the LiFePO4 states. vbat and vbat_filt share
// vbat_sla_format, so one conversion serves both readings.
row_patch status_patch() {
    using enum lifepo4::access;
    // cell_count_err keeps the standard True/False flag presets.
    const auto& tf = lifepo4::true_false;
    // tequalizetimer goes right after tabsorbtimer, which none of the three patches removes.
    return {
        .removed =
            {
                "v_recharge_lifepo4",
                "tchargetimer",
                "tcvtimer",
                "jeita_region",
                "JEITA_REGION_REG",
            },
        .changed =
            {
                // clang-format off
                {"charger_state", 0x34, 0, 13, ro, "charger_status", "", charger_states(),
                 "Real time state of the charger: one bit per state, and the bits exclude each other. Bits 7 and 5 to 2 (128, 32, 16, 8 and 4) name no state of this chip."},
                charge_status_row(),
                {"cell_count_err", 0x39, 7, 1, ro, "usr_status", "", tf,
                 "Indicates that the CELLS0 and CELLS1 pins are strapped for anything but a 6V, 12V, 18V or 24V battery; the chip then does not charge. Always reads true while telemetry is off, as while the charger is not enabled."},
                {"vbat", 0x3A, 0, 16, ro, "usr_status", "vbat_sla_format", {},
                 "Signed number that indicates the A/D measurement for the battery voltage of one 6V unit, 384.8µV per count. The battery holds 1, 2, 3 or 4 such units for a 6V, 12V, 18V or 24V battery as the CELLS0 and CELLS1 pins set; the whole battery's voltage is that number times the converted value."},
                {"bsr", 0x41, 0, 16, ro, "usr_status", "bsr_format_sla", {},
                 "Number, not signed, that indicates the battery series resistance of one 6V unit, relative to the charge current sense resistor: the whole battery's resistance in ohms is N × bsr × RSNSB / 250 for N units. When ibat was below icharge_over_10 during the measurement, bsr_questionable is set."},
                {"cell_count", 0x43, 0, 4, ro, "usr_status", "", {{"Unknown", 0, ""}, {"6V Battery", 2, ""}, {"12V Battery", 4, ""}, {"18V Battery", 6, ""}, {"24V Battery", 8, ""}},
                 "Indicates the battery size detected by the CELLS0 and CELLS1 pin strapping, counted as 2 for every 6V unit of three 2V cells: 2, 4, 6 or 8 for a 6V, 12V, 18V or 24V battery. cell_count always indicates 0 when the battery charger is not enabled such as when there is no input power available."},
                {"icharge_dac", 0x44, 0, 5, ro, "usr_status", "icharge", {},
                 "The value in force in the charge current DAC, ramped up and down by the chip for a soft start and stop; the chip sets it from charger_state. The servo voltage across RSNSB is (icharge_dac + 1) × 1mV, so the charge current is (icharge_dac + 1) × 1mV / RSNSB."},
                {"vcharge_dac", 0x45, 0, 6, ro, "usr_status", "vcharge_sla", {},
                 "The value in force in the charge voltage DAC; the chip sets it from charger_state, thermistor_voltage and the settings vcharge_setting, vabsorb_delta, v_equalize_delta and en_sla_temp_comp. The charge voltage is N × (vcharge_dac × 28.571mV + 6.0V) for N 6V units, vcharge_dac ranging from 0 to 63."},
                {"vbat_filt", 0x47, 0, 16, ro, "usr_status", "vbat_sla_format", {},
                 "Digitally filtered vbat, in the same signed counts of 384.8µV for one 6V unit; the whole battery's voltage is N times the converted value for N units."},
                // clang-format on
            },
        .added_after =
            {
                // clang-format off
                {"tabsorbtimer",
                 {"tequalizetimer", 0x33, 0, 16, ro, "charger_status", "", {},
                  "Seconds that the chip has spent in the equalize_charge phase. When tequalizetimer reaches max_equalize_time, the chip ends the equalize phase and goes back to normal charging."}},
                // clang-format on
            },
    };
}

}  // namespace tarvic::maps::lead_acid
