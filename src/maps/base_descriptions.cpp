// The description sentences of the base map's help texts, one per entry in register order, and
// the notes of the described presets. The size-and-access bracket and the Preset and Format lines
// are composed from the entry's data (help_text.h).

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "maps/base_map.h"

namespace tarvic::maps {

namespace {

// Pairs an entry name with its help sentence. Both members are string_view and own no characters,
// so every value put here must have static storage, as the string literals below do. A view of a
// temporary std::string would dangle once the table is read.
struct description {
    // The key that base_description compares against, byte for byte and case-sensitively. A field
    // such as "cell_count" and a register such as "CHEM_CELLS_REG" are therefore separate entries.
    // Renaming an entry here without renaming its callers' name makes their lookups throw
    // out_of_range.
    std::string_view name;
    // The sentence text that base_description returns unchanged. Several register entries carry an
    // empty literal. Such an entry is still found and yields an empty view, which differs from an
    // unknown name, which throws. Many texts name other entries, such as "scaled as
    // vbat_lo_alert_limit" or "see thermal_reg_start_temp", so renaming an entry may also call for
    // editing the sentences that mention it.
    std::string_view text;
};

// A constexpr array of string_view pairs, built at compile time with no run-time initialisation,
// so it can be read at any point of start-up. The lookup scans every element and does not depend
// on their order, so the grouping by register comments below only serves the reader. A name listed
// twice would resolve to its first occurrence, and the later text would never be returned.
constexpr description descriptions[] = {
    // 0x01 - 0x0C: alert limits
    {"vbat_lo_alert_limit",
     "Signed number that sets the lower limit of the per-cell battery voltage A/D reading vbat. "
     "One LSB is cell_count × 192.4µV of battery voltage, so the trigger voltage of the whole "
     "battery is divided by cell_count and by 192.4µV. An alert is raised in vbat_lo_alert when "
     "vbat is below this value and en_vbat_lo_alert is set."},
    {"vbat_hi_alert_limit",
     "Signed number that sets the upper limit of the per-cell battery voltage A/D reading vbat, "
     "scaled as vbat_lo_alert_limit. An alert is raised in vbat_hi_alert when vbat is above this "
     "value and en_vbat_hi_alert is set."},
    {"vin_lo_alert_limit",
     "Signed number that sets the lower limit of the input voltage A/D reading vin at "
     "1.649mV/LSB. An alert is raised in vin_lo_alert when vin is below this value and "
     "en_vin_lo_alert is set."},
    {"vin_hi_alert_limit",
     "Signed number that sets the upper limit of the input voltage A/D reading vin at "
     "1.649mV/LSB. An alert is raised in vin_hi_alert when vin is above this value and "
     "en_vin_hi_alert is set."},
    {"vout_lo_alert_limit",
     "Signed number that sets the lower limit of the output voltage A/D reading vout at "
     "1.653mV/LSB. An alert is raised in vout_lo_alert when vout is below this value and "
     "en_vout_lo_alert is set."},
    {"vout_hi_alert_limit",
     "Signed number that sets the upper limit of the output voltage A/D reading vout at "
     "1.653mV/LSB. An alert is raised in vout_hi_alert when vout is above this value and "
     "en_vout_hi_alert is set."},
    {"iin_hi_alert_limit",
     "Signed number that sets the upper limit of the input current A/D reading iin at "
     "1.466µV/RSNSI per LSB. An alert is raised in iin_hi_alert when iin is above this value and "
     "en_iin_hi_alert is set."},
    {"ibat_lo_alert_limit",
     "Signed number that sets the lower limit of the battery current A/D reading ibat at "
     "1.466µV/RSNSB per LSB. ibat is positive while charging and negative while discharging, so "
     "the sign of the limit selects the mode of interest: while charging it detects the charge "
     "current falling below a value, as in the constant voltage phase; while the charger is not "
     "running it detects the battery load exceeding a value, which requires force_telemetry_on. "
     "An alert is raised in ibat_lo_alert when ibat is below this value and en_ibat_lo_alert is "
     "set."},
    {"die_temp_hi_alert_limit",
     "Signed number that sets the upper limit of the die temperature A/D reading die_temp; the "
     "temperature is die_temp × 0.0215°C/LSB - 264.4°C. An alert is raised in die_temp_hi_alert "
     "when die_temp is above this value and en_die_temp_hi_alert is set."},
    {"bsr_hi_alert_limit",
     "Sets the upper limit of the per-cell battery series resistance reading bsr, relative to "
     "RSNSB: the battery resistance is cell_count × bsr × RSNSB / 500 Ω. An alert is raised in "
     "bsr_hi_alert when bsr is above this value and en_bsr_hi_alert is set."},
    {"thermistor_voltage_hi_alert_limit",
     "Signed number that sets the upper limit of the thermistor A/D reading thermistor_voltage. "
     "The thermistor has a negative temperature coefficient, so this limit guards the cold side. "
     "An alert is raised in thermistor_voltage_hi_alert when thermistor_voltage is above this "
     "value and en_thermistor_voltage_hi_alert is set."},
    {"thermistor_voltage_lo_alert_limit",
     "Signed number that sets the lower limit of the thermistor A/D reading thermistor_voltage. "
     "The thermistor has a negative temperature coefficient, so this limit guards the hot side. "
     "An alert is raised in thermistor_voltage_lo_alert when thermistor_voltage is below this "
     "value and en_thermistor_voltage_lo_alert is set."},

    // 0x0D: limit alert enables
    {"en_thermistor_voltage_lo_alert",
     "Enables an alert in thermistor_voltage_lo_alert and SMBALERT when thermistor_voltage is "
     "below thermistor_voltage_lo_alert_limit (hotter than the limit)."},
    {"en_thermistor_voltage_hi_alert",
     "Enables an alert in thermistor_voltage_hi_alert and SMBALERT when thermistor_voltage is "
     "above thermistor_voltage_hi_alert_limit (colder than the limit)."},
    {"en_bsr_hi_alert",
     "Enables an alert in bsr_hi_alert and SMBALERT when bsr is above bsr_hi_alert_limit."},
    {"en_die_temp_hi_alert",
     "Enables an alert in die_temp_hi_alert and SMBALERT when die_temp is above "
     "die_temp_hi_alert_limit."},
    {"en_ibat_lo_alert",
     "Enables an alert in ibat_lo_alert and SMBALERT when ibat is below ibat_lo_alert_limit."},
    {"en_iin_hi_alert",
     "Enables an alert in iin_hi_alert and SMBALERT when iin is above iin_hi_alert_limit."},
    {"en_vout_hi_alert",
     "Enables an alert in vout_hi_alert and SMBALERT when vout is above vout_hi_alert_limit."},
    {"en_vout_lo_alert",
     "Enables an alert in vout_lo_alert and SMBALERT when vout is below vout_lo_alert_limit."},
    {"en_vin_hi_alert",
     "Enables an alert in vin_hi_alert and SMBALERT when vin is above vin_hi_alert_limit."},
    {"en_vin_lo_alert",
     "Enables an alert in vin_lo_alert and SMBALERT when vin is below vin_lo_alert_limit."},
    {"en_vbat_hi_alert",
     "Enables an alert in vbat_hi_alert and SMBALERT when vbat is above vbat_hi_alert_limit."},
    {"en_vbat_lo_alert",
     "Enables an alert in vbat_lo_alert and SMBALERT when vbat is below vbat_lo_alert_limit."},
    {"en_bsr_done_alert",
     "Enables an alert in bsr_done_alert and SMBALERT when a battery series resistance "
     "measurement has finished."},
    {"en_telemetry_valid_alert",
     "Enables an alert in telemetry_valid_alert and SMBALERT once telemetry_valid indicates valid "
     "readings after the telemetry start-up time of about 12ms. The switching charger does not "
     "run before that warm-up has passed, whatever this bit holds."},
    {"EN_LIMIT_ALERTS_REG", "Enable limit monitoring and alert notification via SMBALERT"},

    // 0x0E: charger state alert enables
    {"en_bat_short_fault_alert",
     "Enables an alert in bat_short_fault_alert and SMBALERT on the charger state "
     "bat_short_fault: a shorted battery was found at the start of a charge cycle, so charging is "
     "not allowed."},
    {"en_bat_missing_fault_alert",
     "Enables an alert in bat_missing_fault_alert and SMBALERT on the charger state "
     "bat_missing_fault: no battery was found at the start of a charge cycle, so charging is not "
     "allowed."},
    {"en_max_charge_time_alert",
     "Enables an alert in max_charge_time_fault_alert and SMBALERT on the charger state "
     "max_charge_time_fault: charging ended because tchargetimer reached max_charge_time."},
    {"en_c_over_x_term_alert",
     "Enables an alert in c_over_x_term_alert and SMBALERT on the charger state c_over_x_term: a "
     "charge cycle ended because ibat fell below c_over_x_threshold."},
    {"en_timer_term_alert",
     "Enables an alert in timer_term_alert and SMBALERT on the charger state timer_term: a charge "
     "cycle ended because tcvtimer reached max_cv_time, the longest time allowed in constant "
     "voltage."},
    {"en_ntc_pause_alert",
     "Enables an alert in ntc_pause_alert and SMBALERT on the charger state ntc_pause: a charge "
     "cycle was interrupted because thermistor_voltage left the range set by jeita_t1 to "
     "jeita_t6."},
    {"en_cc_cv_charge_alert",
     "Enables an alert in cc_cv_charge_alert and SMBALERT at the start of the constant current / "
     "constant voltage phase of charging (charger state cc_cv_charge)."},
    {"en_precharge_alert",
     "Enables an alert in precharge_alert and SMBALERT when the charger enters the precharge "
     "phase of a charge cycle (charger state precharge)."},
    {"en_charger_suspended_alert",
     "Enables an alert in charger_suspended_alert and SMBALERT on the charger state "
     "charger_suspended: charging stopped by suspend_charger or by thermistor_voltage outside the "
     "range from jeita_t1 to jeita_t6."},
    {"en_absorb_charge_alert",
     "Enables an alert in absorb_charge_alert and SMBALERT when the absorb phase of a charge cycle "
     "(charger state absorb_charge) begins."},
    {"en_equalize_charge_alert",
     "Enables an alert in equalization_charge_alert and SMBALERT when the equalize phase of a "
     "charge cycle (charger state equalize_charge) begins."},
    {"en_battery_detection_alert",
     "Enables an alert in battery_detection_alert and SMBALERT when the charger enters battery "
     "detection (charger state battery_detection)."},
    {"en_bat_detect_failed_fault_alert",
     "Enables an alert in bat_detect_failed_fault_alert and SMBALERT on the charger state "
     "bat_detect_failed_fault: the charger was unable to source power to the battery during "
     "battery detection, usually because iin_limit_active or vin_uvcl_active held."},
    {"EN_CHARGER_STATE_ALERTS_REG", "Enable charger state notification via SMBALERT"},

    // 0x0F: charge status alert enables
    {"en_constant_voltage_alert",
     "Enables an alert in constant_voltage_alert and SMBALERT on the charge status "
     "constant_voltage: the constant voltage loop controls the switching regulator."},
    {"en_constant_current_alert",
     "Enables an alert in constant_current_alert and SMBALERT on the charge status "
     "constant_current: the constant current loop controls the switching regulator."},
    {"en_iin_limit_active_alert",
     "Enables an alert in iin_limit_active_alert and SMBALERT on the charge status "
     "iin_limit_active: the input current regulation loop controls the switching regulator."},
    {"en_vin_uvcl_active_alert",
     "Enables an alert in vin_uvcl_active_alert and SMBALERT on the charge status "
     "vin_uvcl_active: the input undervoltage regulation loop controls the switching regulator."},
    {"en_thermal_reg_active_alert",
     "Enables an alert in thermal_reg_active_alert and SMBALERT on the charge status "
     "thermal_reg_active: icharge_dac is being turned down to limit heating of the die."},
    {"en_ilim_reg_active_alert",
     "Enables an alert in ilim_reg_active_alert and SMBALERT on the charge status "
     "ilim_reg_active (VCSP - VCSN above 45mV): either the switching regulator delivers power on "
     "its safety current limit, which does not happen in normal operation and points to a board "
     "fault, or it is in dropout (duty cycle near 100%) and regulates on no loop."},
    {"EN_CHARGE_STATUS_ALERTS_REG", "Enable charge status notification via SMBALERT"},

    // 0x10 - 0x11: thermal regulation
    {"thermal_reg_start_temp",
     "Signed number that sets the die_temp reading at which thermal regulation starts. From this "
     "temperature to thermal_reg_end_temp a regulation loop on die_temp lowers the upper limit of "
     "icharge_dac linearly from full scale (31) to zero so that the die does not overheat. The "
     "default value is 17897 (120°C)."},
    {"thermal_reg_end_temp",
     "Signed number that sets the die_temp reading at which thermal regulation ends with the "
     "upper limit of icharge_dac at zero (see thermal_reg_start_temp). The default value is "
     "18130 (125°C)."},

    // 0x14: system configuration
    {"equalize_req",
     "Requests an equalization phase. The phase runs, or waits to run, when an absorb phase ends, "
     "either because tabsorbtimer reached max_absorb_time or because ibat fell below "
     "c_over_x_threshold in absorb_charge. The bit clears itself when the equalization phase "
     "ends: when tequalizetimer reaches max_equalize_time, when the charger is suspended with "
     "suspend_charger, or at a power cycle. Writing 0 cancels an equalization phase at any time."},
    {"mppt_en",
     "Enables the maximum power point tracking (MPPT) algorithm, which takes over the input "
     "undervoltage regulation loop through input_undervoltage_dac to seek the best operating "
     "point of a resistive source such as a long cable or a solar panel."},
    {"force_telemetry_on",
     "Keeps the telemetry system running at all times, also when only battery power is "
     "present."},
    {"telemetry_speed",
     "Selects the telemetry speed. With tel_high_speed the telemetry system measures about once "
     "every 11ms whenever it is on; with tel_low_speed it slows down to about once every 5s when "
     "the battery charger is not running, to save power. tel_high_speed together with "
     "force_telemetry_on increases the battery drain when no input power is present."},
    {"run_bsr",
     "Requests a measurement of the battery equivalent series resistance (bsr): as soon as a "
     "charge cycle starts, or at once when a charge cycle is running."},
    {"suspend_charger",
     "Suspends battery charging while set. Use with caution: where the two-wire interface of an "
     "embedded battery system needs a minimum battery voltage, setting this bit can lock the "
     "system up so that factory service may be needed."},
    {"CONFIG_BITS_REG", "System configuration settings"},

    // 0x15 - 0x19: switcher settings and ship mode
    {"iin_limit_target",
     "Controls the target input current limit. The voltage across the input sense resistor "
     "RSNSI (between the CLP and CLN pins) is regulated to at most (iin_limit_target + 1) × "
     "500µV, so the input current limit is (iin_limit_target + 1) × 500µV / RSNSI (0.05A to 3.2A "
     "with 10mΩ). The limit is held only by reducing the charge current: current that passes "
     "straight through to the system load is not blocked, though a system load connected to the "
     "battery brings the whole input current under control."},
    {"IIN_LIMIT_TARGET_REG", ""},
    {"input_undervoltage_setting",
     "Controls the input undervoltage regulation level, (input_undervoltage_setting + 1) × "
     "140.625mV (0.140625V to 36V): the input voltage at which the charge current is reduced so "
     "that a resistive source droops no further. With mppt_en set the MPPT algorithm overrides "
     "this setting; the level in force reads back from input_undervoltage_dac."},
    {"INPUT_UNDERVOLTAGE_SETTING_REG", ""},
    {"arm_ship_mode",
     "Writing the arming code (the preset arm) arms the ultra-low-power ship and store mode. Ship "
     "mode takes effect when the VIN pin falls below about 1V, or at once if VIN is already below "
     "1V. Any other number is written unchanged."},

    // 0x1A - 0x1E: charger settings
    {"charge_current_setting",
     "Controls the target charge current. The voltage across the battery sense resistor RSNSB "
     "(between the CSP and CSN pins) is servoed to (charge_current_setting + 1) × 1mV, so the "
     "charge current is (charge_current_setting + 1) × 1mV / RSNSB (0.1A to 3.2A with 10mΩ). "
     "icharge_dac will follow charge_current_setting unless thermal regulation "
     "(thermal_reg_active) or the JEITA temperature control system (en_jeita) has altered it."},
    {"CHARGE_CURRENT_SETTING_REG", ""},
    {"vcharge_setting",
     "Controls the final charge voltage regulation servo level. To maintain inherent over-charge "
     "protection, only charge voltage values appropriate to the battery chemistry can be "
     "selected: cell_count × (vcharge_setting × 12.5mV + 3.8125V) for Li-Ion (4.2V max), "
     "cell_count × (vcharge_setting × 12.5mV + 3.4125V) for LiFePO4 (3.8V max), and per 6V lead "
     "acid unit vcharge_setting × 28.571mV + 6.0V (7.8V max). vcharge_dac will follow "
     "vcharge_setting unless the JEITA temperature control system (en_jeita) or lead acid "
     "temperature compensation (en_sla_temp_comp) has altered it."},
    {"VCHARGE_SETTING_REG", ""},
    {"c_over_x_threshold",
     "Signed number that sets the ibat A/D value that qualifies C/x detection, C/x termination "
     "and the end of the absorb phase. One LSB of ibat is 1.466µV / RSNSB amperes. The preset "
     "c_over_10 sets the common level C/10, a tenth of the largest possible ibat reading: 32mV "
     "(the full scale charge current signal between CSP and CSN) × 37.5 (the charge amplifier "
     "gain) × 18191 (the A/D span in counts per volt) / 10."},
    {"max_cv_time",
     "Sets the constant-voltage termination setting against which the tcvtimer is compared. The "
     "timer begins at the onset of the constant_voltage phase of charging and increments at one "
     "count per second. The default setting is 3600 (1 hour) for LiFePO4 and 14,400 (4 hours) "
     "for Li-Ion; 0 disables constant-voltage termination."},
    {"max_charge_time",
     "Sets the total charge time termination in minutes against which tchargetimer is compared. "
     "The default value 0 disables the total charge time limit and keeps tchargetimer from "
     "running; with a non zero value tchargetimer starts at the beginning of a charge cycle and "
     "increments at one count per minute."},

    // 0x1F - 0x28: JEITA settings
    {"jeita_t1",
     "Signed number that sets the thermistor_voltage reading at the JEITA threshold T1 between "
     "JEITA regions R1 and R2. The thermistor value is RNTCBIAS × jeita_t1 / (21829 - jeita_t1). "
     "The thermistor has a negative temperature coefficient, so a colder threshold has a larger "
     "value: jeita_t1, the coldest, has the largest value and jeita_t6, the warmest, the "
     "smallest. The default value is 16117 (about 0°C for a thermistor β of 3490K)."},
    {"jeita_t2",
     "Signed number that sets the thermistor_voltage reading at the JEITA threshold T2 between "
     "JEITA regions R2 and R3, scaled as jeita_t1. The default value is 14113 (about 10°C)."},
    {"jeita_t3",
     "Signed number that sets the thermistor_voltage reading at the JEITA threshold T3 between "
     "JEITA regions R3 and R4, scaled as jeita_t1. The default value is 7970 (about 40°C)."},
    {"jeita_t4",
     "Signed number that sets the thermistor_voltage reading at the JEITA threshold T4 between "
     "JEITA regions R4 and R5, scaled as jeita_t1. The default value is 7112 (about 45°C)."},
    {"jeita_t5",
     "Signed number that sets the thermistor_voltage reading at the JEITA threshold T5 between "
     "JEITA regions R5 and R6, scaled as jeita_t1. The default value is 6325 (about 50°C)."},
    {"jeita_t6",
     "Signed number that sets the thermistor_voltage reading at the JEITA threshold T6 between "
     "JEITA regions R6 and R7, scaled as jeita_t1. The default value is 4970 (about 60°C)."},
    {"vcharge_jeita_5",
     "Sets the charge voltage to be used in JEITA region 5 as illustrated in the JEITA "
     "Temperature Qualified Charging section. The value corresponds to vcharge_setting and can be "
     "calculated using vcharge_jeita_5 × 12.5mV + 3.8125V. The default value of 23 corresponds "
     "to 4.1V."},
    {"vcharge_jeita_6",
     "Sets the charge voltage to be used in JEITA region 6 as illustrated in the JEITA "
     "Temperature Qualified Charging section. The value corresponds to vcharge_setting and can be "
     "calculated using vcharge_jeita_6 × 12.5mV + 3.8125V. The default value of 19 corresponds "
     "to 4.05V."},
    {"VCHARGE_JEITA_6_5_REG",
     "vcharge_setting values for JEITA temperature regions jeita_t6 and jeita_t5"},
    {"vcharge_jeita_2",
     "Sets the charge voltage to be used in JEITA region 2 as illustrated in the JEITA "
     "Temperature Qualified Charging section. The value corresponds to vcharge_setting and can be "
     "calculated using vcharge_jeita_2 × 12.5mV + 3.8125V. The default value of 31 corresponds "
     "to 4.2V."},
    {"vcharge_jeita_3",
     "Sets the charge voltage to be used in JEITA region 3 as illustrated in the JEITA "
     "Temperature Qualified Charging section. The value corresponds to vcharge_setting and can be "
     "calculated using vcharge_jeita_3 × 12.5mV + 3.8125V. The default value of 31 corresponds "
     "to 4.2V."},
    // This sentence has always lacked its final full stop; the edition texts keep it so.
    {"vcharge_jeita_4",
     "Sets the charge voltage to be used in JEITA region 4 as illustrated in the JEITA "
     "Temperature Qualified Charging section. The value corresponds to vcharge_setting and can be "
     "calculated using vcharge_jeita_4 × 12.5mV + 3.8125V. The default value of 23 corresponds "
     "to 4.1V"},
    {"VCHARGE_JEITA_4_3_2_REG",
     "vcharge_setting values for JEITA temperature regions jeita_t4, jeita_t3, and jeita_t2"},
    {"icharge_jeita_5",
     "Sets the charge current to be used in JEITA region 5. The value corresponds to "
     "charge_current_setting: (icharge_jeita_5 + 1) × 1mV / RSNSB. The default value of 15 "
     "corresponds to a servo voltage of 16mV between CSP and CSN, half scale or C/2."},
    {"icharge_jeita_6",
     "Sets the charge current to be used in JEITA region 6. The value corresponds to "
     "charge_current_setting: (icharge_jeita_6 + 1) × 1mV / RSNSB. The default value of 15 "
     "corresponds to a servo voltage of 16mV between CSP and CSN, half scale or C/2."},
    {"ICHARGE_JEITA_6_5_REG",
     "charge_current_setting values for JEITA temperature regions jeita_t6 and jeita_t5"},
    {"icharge_jeita_2",
     "Sets the charge current to be used in JEITA region 2. The value corresponds to "
     "charge_current_setting: (icharge_jeita_2 + 1) × 1mV / RSNSB. The default value of 15 "
     "corresponds to a servo voltage of 16mV between CSP and CSN, half scale or C/2."},
    {"icharge_jeita_3",
     "Sets the charge current to be used in JEITA region 3. The value corresponds to "
     "charge_current_setting: (icharge_jeita_3 + 1) × 1mV / RSNSB. The default value of 31 "
     "corresponds to a servo voltage of 32mV between CSP and CSN, full scale."},
    {"icharge_jeita_4",
     "Sets the charge current to be used in JEITA region 4. The value corresponds to "
     "charge_current_setting: (icharge_jeita_4 + 1) × 1mV / RSNSB. The default value of 31 "
     "corresponds to a servo voltage of 32mV between CSP and CSN, full scale."},
    {"ICHARGE_JEITA_4_3_2_REG",
     "charge_current_setting value for JEITA temperature regions jeita_t4, jeita_t3, and "
     "jeita_t2"},

    // 0x29 - 0x2E: charger configuration, absorb and equalize phases, recharge threshold
    {"en_jeita", "Enables the JEITA temperature qualified charging system."},
    {"en_sla_temp_comp",
     "Enables temperature compensated charging of lead acid batteries. While it is clear, the "
     "charge voltage is controlled by vcharge_setting again."},
    {"en_c_over_x_term",
     "Enables termination on charge current (C/x): charging ends when ibat falls to "
     "c_over_x_threshold during constant_voltage."},
    {"CHARGER_CONFIG_BITS_REG", "Battery charger configuration settings"},
    {"vabsorb_delta",
     "Sets the absorb voltage adder. In the absorb, or rapid charge, phase the servo level is the "
     "sum of this value and the charge voltage setting in force (vcharge_setting, or under JEITA "
     "charging the present region's setting among vcharge_jeita_2 to vcharge_jeita_6): for "
     "LiFePO4 cell_count × ((vabsorb_delta + setting) × 12.5mV + 3.4125V), limited to 3.8V per "
     "cell; for lead acid, per 6V unit, (vabsorb_delta + vcharge_setting) × 28.571mV + 6.0V, "
     "limited to 7.8V. 0 disables the absorb phase."},
    {"VABSORB_DELTA_REG", ""},
    {"max_absorb_time",
     "Sets the upper limit, in seconds (one count per second), of the time that the Tarvic may "
     "stay in the absorb, or rapid, charge phase; the elapsed time reads from tabsorbtimer."},
    {"v_equalize_delta",
     "Sets the equalize voltage adder in steps of 28.571mV per 6V unit: while equalize_req is "
     "set, the voltage added to vcharge_setting in the equalize_charge phase. Without temperature "
     "compensation the equalize level is N × ((v_equalize_delta + vcharge_setting) × 28.571mV + "
     "6.0V); with en_sla_temp_comp set, that level holds at 25°C and follows temperature at N × "
     "-11.4mV/°C. The default value is 42, which gives an equalize level of N × 7.8V, also the "
     "highest servo voltage that the Tarvic allows."},
    {"V_EQUALIZE_DELTA_REG", ""},
    {"max_equalize_time",
     "Sets the upper limit, in seconds (one count per second), of the time that the Tarvic may "
     "stay in the equalize_charge phase while equalize_req is set; the elapsed time reads from "
     "tequalizetimer."},
    {"v_recharge_lifepo4",
     "Signed number that sets the recharge threshold on the per-cell scale of vbat: after a "
     "charge has terminated, a new charge cycle begins when vbat falls to this value. The default "
     "value is 17424, which is 17424 / 18191 × 3.5V, about 3.35V per cell."},

    // 0x30 - 0x35: charger status
    {"tchargetimer",
     "If max_charge_time is written to a non zero value tchargetimer is the elapsed time in "
     "minutes since the beginning of a charge cycle. The Tarvic will terminate charging when "
     "tchargetimer reaches the value in max_charge_time."},
    {"tcvtimer",
     "Indicates the time in seconds spent so far in the constant voltage phase of charging. When "
     "it exceeds max_cv_time the charge is considered complete and terminates (timer_term); "
     "max_cv_time 0 disables this timer."},
    {"tabsorbtimer",
     "Indicates the time in seconds spent so far in the absorb phase of charging. When it exceeds "
     "max_absorb_time the absorb phase ends and normal charging goes on."},
    {"tequalizetimer",
     "Indicates the time in seconds spent so far in the equalize_charge phase. When it reaches "
     "max_equalize_time the Tarvic ends the equalize phase and goes back to normal charging."},
    {"charger_state",
     "Real time battery charger state indicator. Individual bits are mutually exclusive."},
    {"CHARGER_STATE_REG", ""},
    {"charge_status",
     "Charge status indicator: which control loop governs the power delivered to the battery. "
     "Individual bits are mutually exclusive and are set only in charging states."},
    {"CHARGE_STATUS_REG", ""},

    // 0x36 - 0x38: alerts
    {"thermistor_voltage_lo_alert",
     "Indicates that thermistor_voltage is below thermistor_voltage_lo_alert_limit. Enabled by "
     "en_thermistor_voltage_lo_alert."},
    {"thermistor_voltage_hi_alert",
     "Indicates that thermistor_voltage is above thermistor_voltage_hi_alert_limit. Enabled by "
     "en_thermistor_voltage_hi_alert."},
    {"bsr_hi_alert", "Indicates that bsr is above bsr_hi_alert_limit. Enabled by en_bsr_hi_alert."},
    {"die_temp_hi_alert",
     "Indicates that die_temp is above die_temp_hi_alert_limit. Enabled by en_die_temp_hi_alert."},
    {"ibat_lo_alert",
     "Indicates that ibat is below ibat_lo_alert_limit. Enabled by en_ibat_lo_alert."},
    {"iin_hi_alert", "Indicates that iin is above iin_hi_alert_limit. Enabled by en_iin_hi_alert."},
    {"vout_hi_alert",
     "Indicates that vout is above vout_hi_alert_limit. Enabled by en_vout_hi_alert."},
    {"vout_lo_alert",
     "Indicates that vout is below vout_lo_alert_limit. Enabled by en_vout_lo_alert."},
    {"vin_hi_alert", "Indicates that vin is above vin_hi_alert_limit. Enabled by en_vin_hi_alert."},
    {"vin_lo_alert", "Indicates that vin is below vin_lo_alert_limit. Enabled by en_vin_lo_alert."},
    {"vbat_hi_alert",
     "Indicates that vbat is above vbat_hi_alert_limit. Enabled by en_vbat_hi_alert."},
    {"vbat_lo_alert",
     "Indicates that vbat is below vbat_lo_alert_limit. Enabled by en_vbat_lo_alert."},
    {"bsr_done_alert",
     "Indicates that the battery series resistance measurement requested with run_bsr has "
     "finished and its result stands in bsr. Enabled by en_bsr_done_alert."},
    {"telemetry_valid_alert",
     "Indicates that the telemetry warm-up time has passed and valid telemetry can be read. "
     "Enabled by en_telemetry_valid_alert."},
    {"LIMIT_ALERTS_REG",
     "Limit alert register. This input/output register indicates that an enabled alert has "
     "occurred. Individual alerts are enabled in EN_LIMIT_ALERTS_REG. Writing 0 to any bit clears "
     "that alert. Once set, alert bits remain high until cleared or disabled."},
    {"bat_short_fault_alert",
     "Indicates that a bat_short_fault has been detected. Enabled by en_bat_short_fault_alert."},
    {"bat_missing_fault_alert",
     "Indicates that a bat_missing_fault has been detected. Enabled by "
     "en_bat_missing_fault_alert."},
    {"max_charge_time_fault_alert",
     "Indicates that the charger is in the state max_charge_time_fault. Enabled by "
     "en_max_charge_time_alert."},
    {"c_over_x_term_alert",
     "Indicates that the charger is in the state c_over_x_term. Enabled by "
     "en_c_over_x_term_alert."},
    {"timer_term_alert",
     "Indicates that the charger is in the state timer_term. Enabled by en_timer_term_alert."},
    {"ntc_pause_alert",
     "Indicates that the charger is in the state ntc_pause. Enabled by en_ntc_pause_alert."},
    {"cc_cv_charge_alert",
     "Indicates that the charger is in the phase cc_cv_charge. Enabled by en_cc_cv_charge_alert."},
    {"precharge_alert",
     "Indicates that the charger is in the precharge phase (precharge). Enabled by "
     "en_precharge_alert."},
    {"charger_suspended_alert",
     "Indicates that the charger is in the state charger_suspended. Enabled by "
     "en_charger_suspended_alert."},
    {"absorb_charge_alert",
     "Indicates that the charger is in the absorb phase (absorb_charge). Enabled by "
     "en_absorb_charge_alert."},
    {"equalization_charge_alert",
     "Indicates that the charger is in the equalize phase (equalize_charge). Enabled by "
     "en_equalize_charge_alert."},
    {"battery_detection_alert",
     "Indicates that the charger performs battery detection (battery_detection). Enabled by "
     "en_battery_detection_alert."},
    {"bat_detect_failed_fault_alert",
     "Indicates that a bat_detect_failed_fault has occurred. Enabled by "
     "en_bat_detect_failed_fault_alert."},
    {"CHARGER_STATE_ALERTS_REG",
     "Alert that indicates that charger states have occurred. Individual bits are enabled by "
     "EN_CHARGER_STATE_ALERTS_REG. Writing 0 to any bit while writing 1s to the remaining bits "
     "clears that alert. Once set, alert bits remain high until cleared or disabled."},
    {"constant_voltage_alert",
     "Indicates that charge_status is constant_voltage. Enabled by en_constant_voltage_alert."},
    {"constant_current_alert",
     "Indicates that charge_status is constant_current. Enabled by en_constant_current_alert."},
    {"iin_limit_active_alert",
     "Indicates that charge_status is iin_limit_active. Enabled by en_iin_limit_active_alert."},
    {"vin_uvcl_active_alert",
     "Indicates that charge_status is vin_uvcl_active. Enabled by en_vin_uvcl_active_alert."},
    {"thermal_reg_active_alert",
     "Indicates that charge_status is thermal_reg_active. Enabled by "
     "en_thermal_reg_active_alert."},
    {"ilim_reg_active_alert",
     "Indicates that charge_status is ilim_reg_active. Enabled by en_ilim_reg_active_alert."},
    {"CHARGE_STATUS_ALERTS_REG",
     "Alerts that charge_status indicators have occurred. Individual bits are enabled by "
     "EN_CHARGE_STATUS_ALERTS_REG. Writing 0 to any bit clears that alert. Once set, alert bits "
     "remain high until cleared or disabled."},

    // 0x39: system status
    {"intvcc_gt_2p8v",
     "Indicates that the INTVCC pin voltage is above the telemetry system lockout level (2.8V "
     "typical)."},
    {"vin_gt_4p2v",
     "Indicates that the VIN pin voltage is above the switching regulator undervoltage lockout "
     "level (4.2V typical)."},
    {"vin_gt_vbat",
     "Indicates that the VIN pin voltage is sufficiently above the battery voltage to begin a "
     "charge cycle (typically 150mV above)."},
    {"vin_ovlo",
     "Indicates that input overvoltage shutdown is active: the input voltage is above its "
     "shutdown threshold of about 38.6V."},
    {"thermal_shutdown",
     "Indicates that the Tarvic is in thermal shutdown because its die is too hot (typically "
     "150°C)."},
    {"no_rt",
     "Indicates that no frequency setting resistor is detected on the RT pin; the detector "
     "typically reports one above 1.4MΩ as missing. Always reads true while the battery charger "
     "is not enabled, such as when there is no input power available."},
    {"cell_count_err",
     "Indicates a cell count error. Always reads true while telemetry is not running, such as "
     "when the battery charger is not enabled."},
    {"en_chg", "Indicates that the battery charger is active."},
    {"SYSTEM_STATUS_REG", "Real time system status indicator bits"},

    // 0x3A - 0x48: telemetry and converter values
    {"vbat",
     "Signed number that indicates the A/D measurement for the per-cell battery voltage. The "
     "value is based on the A/D scaling factor for the battery voltage measurement which is "
     "cell_count × 192.4µV/LSB at the BATSENS+ pin."},
    {"vin",
     "Signed number that indicates the A/D measurement for the input voltage at 1.649mV/LSB."},
    {"vout",
     "Signed number that indicates the A/D measurement for the output voltage VOUT at "
     "1.653mV/LSB."},
    {"ibat",
     "Signed number that indicates the A/D measurement for the battery current, measured as the "
     "voltage from CSP to CSN at 1.466µV/RSNSB per LSB. While the battery charger is not enabled "
     "the reading is the drain on the battery and is negative."},
    {"iin",
     "Signed number that indicates the A/D measurement for the input current, measured as the "
     "voltage from CLP to CLN at 1.466µV/RSNSI per LSB."},
    {"die_temp",
     "Signed number that indicates the A/D measurement for the die temperature. The temperature "
     "in °C is die_temp × 0.0215°C/LSB - 264.4°C."},
    {"thermistor_voltage",
     "Signed number that indicates the A/D measurement for the NTC pin voltage. The thermistor "
     "value can be determined by the expression RNTC = RNTCBIAS × thermistor_voltage / (21829 - "
     "thermistor_voltage). Recall that the thermistor has a negative temperature coefficient so "
     "higher temperatures make lower thermistor_voltage readings and vice-versa."},
    {"bsr",
     "Indicates the A/D measurement for the per-cell battery series resistance relative to "
     "RSNSB: the battery resistance is cell_count × bsr × RSNSB / 500 Ω. When ibat was below "
     "icharge_over_10 during the measurement, bsr_questionable is set."},
    {"jeita_region",
     "Indicates the JEITA temperature region that holds the present thermistor reading: region "
     "R lies between the transition temperatures R-1 and R set by jeita_t1 to jeita_t6, so R1 is "
     "colder than jeita_t1 and R7 warmer than jeita_t6. Temperature controlled charging acts "
     "only while en_jeita is 1, its default. In R1 and R7 the battery temperature is out of "
     "range and charging pauses (ntc_pause)."},
    {"JEITA_REGION_REG", ""},
    {"cell_count",
     "Indicates the cell count value detected by the CELLS0 and CELLS1 pin strapping. cell_count "
     "always indicates 0 when the battery charger is not enabled such as when there is no input "
     "power available."},
    {"chem",
     "Indicates the chemistry of the battery being charged. Application software can test this "
     "value to make sure that the right edition of the chip (Tarvic-K, Tarvic-W or Tarvic-Y) "
     "sits on the circuit board."},
    {"CHEM_CELLS_REG", "Programmed battery chemistry"},
    {"icharge_dac",
     "This is the actual charge current setting applied to the charge current digital to analog "
     "converter. The Tarvic ramps it up and down for a soft start and stop, and sets it based on "
     "charger_state, thermistor_voltage and charger settings including charge_current_setting, "
     "icharge_jeita_2 through icharge_jeita_6, jeita_t1 through jeita_t6 and en_jeita. The "
     "charge current is (icharge_dac + 1) × 1mV / RSNSB."},
    {"ICHARGE_DAC_REG", ""},
    {"vcharge_dac",
     "This is the actual battery voltage setting applied to the charge voltage digital to analog "
     "converter. The Tarvic sets the value of vcharge_dac based on charger_state, "
     "thermistor_voltage, and charger settings including vcharge_setting, vcharge_jeita_2 "
     "through vcharge_jeita_6, jeita_t1 through jeita_t6, vabsorb_delta, v_equalize_delta and "
     "en_jeita. It is coded as vcharge_setting for the battery chemistry."},
    {"VCHARGE_DAC_REG", ""},
    {"iin_limit_dac",
     "This is the actual input current limit setting applied to the input current limit digital "
     "to analog converter; it follows iin_limit_target. The input current is held to at most "
     "(iin_limit_dac + 1) × 500µV / RSNSI."},
    {"IIN_LIMIT_DAC_REG", ""},
    {"vbat_filt",
     "Signed number that indicates a digitally filtered vbat, on the same scale: cell_count × "
     "192.4µV/LSB at the BATSENS+ pin."},
    {"bsr_charge_current",
     "Signed number that indicates the battery charge current while the last battery series "
     "resistance measurement ran, on the scale of ibat (1.466µV/RSNSB per LSB). A measurement "
     "taken with ibat below icharge_over_10 has too little signal to be accurate and sets "
     "bsr_questionable; a measurement earlier in the charge cycle, at a higher current, gives the "
     "most accurate result."},

    // 0x4A - 0x4B: telemetry status and input undervoltage converter
    {"telemetry_valid",
     "Indicates that the telemetry system auto-zero amplifiers have had enough time (about 12ms) "
     "to null their offsets. Battery charging stays disabled until this warm-up has passed."},
    {"bsr_questionable",
     "Indicates that the last battery series resistance measurement is doubtful: ibat was below "
     "icharge_over_10 when it was taken. bsr_charge_current holds the ibat reading of that "
     "moment."},
    {"TELEMETRY_STATUS_REG", "Telemetry system status register"},
    {"input_undervoltage_dac",
     "This is the actual input undervoltage regulation setting applied to its digital to analog "
     "converter: the input is regulated to (input_undervoltage_dac + 1) × 140.625mV. When the "
     "MPPT algorithm is enabled it sets this value directly; otherwise the value follows "
     "input_undervoltage_setting."},
    {"INPUT_UNDERVOLTAGE_DAC_REG", ""},
};

// Notes for the presets of the charger_state entry, returned by base_preset_notes for that exact
// name. Each brace pair holds a preset name and its note sentence. The strings mention other
// entries such as jeita_t1, suspend_charger and max_cv_time by name, so those references must
// follow any rename of those entries.
const preset_notes charger_state_notes = {
    {"bat_detect_failed_fault",
     "Indicates that the charger was unable to source power during the battery detection test "
     "because vin_uvcl_active or iin_limit_active regulation held during that phase of the "
     "charge cycle."},
    {"battery_detection", "Indicates the battery detection phase of a charge cycle."},
    {"equalize_charge", "Indicates the equalize phase, run on request of equalize_req."},
    {"absorb_charge", "Indicates the absorb, or rapid, phase of charging."},
    {"charger_suspended",
     "Indicates that charging is suspended by suspend_charger or because the thermistor reading "
     "is above jeita_t1 or below jeita_t6."},
    {"precharge",
     "Indicates the precharge phase, in which a deeply discharged battery is charged at a "
     "reduced current until its voltage has recovered."},
    {"cc_cv_charge", "Indicates the constant current or the constant voltage phase of charging."},
    {"ntc_pause",
     "Indicates that charging is paused by the JEITA temperature qualification because the "
     "thermistor reading is above jeita_t1 or below jeita_t6. These two limits hold even while "
     "en_jeita is 0."},
    {"timer_term", "Indicates that charging has terminated because tcvtimer reached max_cv_time."},
    {"c_over_x_term",
     "Indicates that charging has terminated because ibat fell below c_over_x_threshold during "
     "the constant voltage phase."},
    {"max_charge_time_fault",
     "Indicates that charging has terminated because tchargetimer reached max_charge_time."},
    {"bat_missing_fault",
     "Indicates that no battery was found in the battery detection test at the start of a "
     "charge cycle, or that the thermistor reading went above 21684 (open or missing "
     "thermistor)."},
    {"bat_short_fault",
     "Indicates that the battery detection test at the start of a charge cycle found the "
     "battery shorted."},
};

// Notes for the presets of the charge_status entry, returned by base_preset_notes when asked for
// "charge_status". Each pair holds a preset name and its note. The names here are the
// charge_status values also spelled out in the en_*_alert and *_alert descriptions above, such as
// constant_voltage and iin_limit_active.
const preset_notes charge_status_notes = {
    {"ilim_reg_active",
     "Indicates that the switching regulator delivers power on its safety current limit (about "
     "45mV from CSP to CSN), which normal operation does not reach and which points to a board "
     "fault, or that the regulator is in dropout and regulates on no feedback loop."},
    {"thermal_reg_active",
     "Indicates that icharge_dac is throttled because die_temp has reached "
     "thermal_reg_start_temp."},
    {"vin_uvcl_active",
     "Indicates that the input voltage loop governs through input_undervoltage_dac, which "
     "normally targets input_undervoltage_setting and which the Tarvic moves itself while "
     "mppt_en is set."},
    {"iin_limit_active",
     "Indicates that the input current loop governs through iin_limit_dac, which normally "
     "targets iin_limit_target."},
    {"constant_current",
     "Indicates that the charge current loop governs through icharge_dac, which normally targets "
     "charge_current_setting and which the Tarvic moves itself while en_jeita is set."},
    {"constant_voltage",
     "Indicates that the charge voltage loop governs through vcharge_dac, which normally targets "
     "vcharge_setting and which the Tarvic moves itself while en_jeita is set."},
    {"charger_off",
     "Indicates that the charger is not currently running. Due to a logic error this state may "
     "transiently appear during normal operation. Sampling it several times is recommended."},
};

// Notes for the presets of the chem entry, returned by base_preset_notes when asked for "chem".
// Each pair holds a preset name and a short label of chemistry and charge voltage. Two pairs share
// each source line only for compactness, and the layout has no meaning for the lookup.
const preset_notes chem_notes = {
    {"Tarvic_KP0", "Li-Ion I²C Adjustable Voltage"},    {"Tarvic_KP3", "Li-Ion 4.2V Fixed Charge"},
    {"Tarvic_KP2", "Li-Ion 4.1V Fixed Charge"},         {"Tarvic_KP1", "Li-Ion 4.0V Fixed Charge"},
    {"Tarvic_WQ0", "LiFePO4 I²C Adjustable Voltage"},   {"Tarvic_WQ2", "LiFePO4 3.8V Rapid Charge"},
    {"Tarvic_WQ1", "LiFePO4 3.6V Fixed Charge"},        {"Tarvic_YR1", "Lead Acid Fixed Voltage"},
    {"Tarvic_YR0", "Lead Acid I²C Adjustable Voltage"},
};

}  // namespace

// Returns the description sentence of one base-map entry by an exact, case-sensitive match on its
// name. The view refers to a string literal in the descriptions table, so it stays valid for the
// whole run of the program and needs no copy. An empty name, or any name not in the table, throws
// instead of returning an empty view.
std::string_view base_description(std::string_view entry_name) {
    // Linear search from the front of the array. For example, base_description("vin") compares
    // "vbat_lo_alert_limit", "vbat_hi_alert_limit" and so on, one by one, until it reaches the
    // element named "vin" in the telemetry group. "vin_lo_alert_limit" does not stop it, because
    // string_view equality needs the same length as well as the same bytes.
    auto found = std::find_if(std::begin(descriptions), std::end(descriptions),
                              [&](const description& d) { return d.name == entry_name; });
    // Reaching end means no element has this name. An entry whose text is empty does not land
    // here, because the match is on the name and not on the text.
    if (found == std::end(descriptions)) {
        // The message carries the requested name so that a caller can see which lookup failed. For
        // example, base_description("vbatt") throws out_of_range with "no base-map entry vbatt".
        // The name is copied into a std::string first, because a string literal cannot be
        // concatenated with a string_view directly.
        throw std::out_of_range("no base-map entry " + std::string(entry_name));
    }
    // Returns the stored view itself. It points into static storage, not into the argument
    // entry_name, so it outlives the caller's string.
    return found->text;
}

// Chooses the preset notes for an entry. Three names have their own tables, and every other name,
// known or not, gets the shared table with no notes. Unlike base_description, it never throws for
// an unknown name, so a misspelt name silently yields no notes rather than an error. The returned
// reference is to an object with static storage and stays valid for the program's life.
const preset_notes& base_preset_notes(std::string_view entry_name) {
    // A function-local static, default-constructed once on the first call; the language makes that
    // first initialisation thread-safe. Returning it by reference gives every name without notes
    // the same object, instead of a reference to a temporary that would dangle.
    static const preset_notes no_notes;
    // Exact, case-sensitive comparisons, checked in turn. Only "charger_state", "charge_status"
    // and "chem" select a table of their own, so "CHARGER_STATE_REG", the register that holds
    // charger_state, gets the empty table.
    if (entry_name == "charger_state") {
        return charger_state_notes;
    }
    // Reached only when the name is not "charger_state". The three names are distinct, so the
    // order of the checks does not change the result.
    if (entry_name == "charge_status") {
        return charge_status_notes;
    }
    // The last name with notes of its own. Giving another entry notes needs a new table in the
    // anonymous namespace above and a comparison like these, placed before the fallback return.
    if (entry_name == "chem") {
        return chem_notes;
    }
    // Used for every other entry, including names that base_description would reject, since this
    // function checks nothing against the descriptions table.
    return no_notes;
}

}  // namespace tarvic::maps
