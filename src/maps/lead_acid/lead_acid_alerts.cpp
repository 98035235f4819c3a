// Alert registers of the lead-acid map against the LiFePO4 ones: the charger has no NTC pause,
// timer, C/x or charge-time termination states, and has an equalize phase. Battery voltage and
// resistance limits are for one 6 V unit of the battery.

#include "maps/lead_acid/lead_acid_family.h"

namespace tarvic::maps::lead_acid {

// rows() applies this patch first, over the LiFePO4 rows. Each removed name, changed name and
// anchor must exist at that point, or find_named throws std::logic_error. A changed row replaces
// the whole matching row, so it restates code, offset, size, access, category and format as well
// as the description. Worked limit: for a 12V battery N is 2. A whole-battery trigger of 13.2V is
// 6.6V per unit, and 6.6V / 384.8µV ≈ 17152 counts.
row_patch alert_patch() {
    using enum lifepo4::access;
    // The flags added here take the same True/False pair as the LiFePO4 flags, so their help texts
    // list no presets.
    const auto& tf = lifepo4::true_false;
    // Additions run after the removals, and each one goes right after its anchor. The anchors
    // en_battery_detection_alert and battery_detection_alert are not in the removed list, so they
    // are still present.
    return {
        .removed =
            {
                "en_ntc_pause_alert",
                "en_timer_term_alert",
                "en_c_over_x_term_alert",
                "en_max_charge_time_alert",
                "ntc_pause_alert",
                "timer_term_alert",
                "c_over_x_term_alert",
                "max_charge_time_fault_alert",
            },
        .changed =
            {
                // clang-format off
                {"vbat_lo_alert_limit", 0x01, 0, 16, rw, "usr_alert_limit", "vbat_sla_format", {},
                 "Signed lower limit on the battery voltage reading vbat, which is for one 6V unit of the battery: one count is 384.8µV of that unit. The whole battery's voltage is the unit's voltage times 1, 2, 3 or 4 for a 6V, 12V, 18V or 24V battery as the CELLS0/CELLS1 pins select, so a trigger voltage of the whole battery is divided by that number and by 384.8µV; the format converts the volts of one unit. Enable with en_vbat_lo_alert; the alert is reported in vbat_lo_alert."},
                {"vbat_hi_alert_limit", 0x02, 0, 16, rw, "usr_alert_limit", "vbat_sla_format", {},
                 "Signed upper limit on the battery voltage reading vbat of one 6V unit, scaled as vbat_lo_alert_limit. Enable with en_vbat_hi_alert; the alert is reported in vbat_hi_alert."},
                {"bsr_hi_alert_limit", 0x0A, 0, 16, rw, "usr_alert_limit", "bsr_format_sla", {},
                 "Upper limit, not signed, on the battery series resistance reading bsr, which is for one 6V unit of the battery and relative to RSNSB: the battery resistance in ohms is N × count × RSNSB / 250, N being 1, 2, 3 or 4 for a 6V, 12V, 18V or 24V battery as the CELLS0/CELLS1 pins select. Enable with en_bsr_hi_alert; the alert is reported in bsr_hi_alert."},
                {"en_charger_suspended_alert", 0x0E, 8, 1, rw, "charger_alert_enables", "", tf,
                 "Raises charger_suspended_alert and SMBALERT on the state charger_suspended: charging stopped by suspend_charger."},
                // clang-format on
            },
        .added_after =
            {
                // clang-format off
                {"en_battery_detection_alert",
                 {"en_equalize_charge_alert", 0x0E, 10, 1, rw, "charger_alert_enables", "", tf,
                  "Raises equalization_charge_alert and SMBALERT when the equalize phase of a charge cycle (state equalize_charge) begins."}},
                {"battery_detection_alert",
                 {"equalization_charge_alert", 0x37, 10, 1, ro, "alerts", "", tf,
                  "Set when the charger is in the equalize phase (equalize_charge). Enabled by en_equalize_charge_alert."}},
                // clang-format on
            },
    };
}

}  // namespace tarvic::maps::lead_acid
