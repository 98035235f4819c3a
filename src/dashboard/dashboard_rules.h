#pragma once
// The small rules behind what the Dashboard shows: how the battery voltage is scaled by the cell
// count, how a temperature becomes whole degrees, how a state label writes a value, and how the
// charge timers turn a maximum and an elapsed count into the time that remains.

#include <QString>
#include <optional>
#include <string>

#include "engine/value.h"

namespace tarvic {

// The factor by which the battery-voltage reading (per cell, or per 6 V block on lead-acid
// boards) becomes the whole battery's voltage: the cell count, or half of it on lead-acid boards
// (family letter Y), whole numbers. Nothing when the reading stays as it is (no cells counted).
std::optional<int> battery_voltage_factor(char family, int cell_count);

// A temperature in whole degrees, the nearest one (halves away from zero): a limit the chip holds
// as 99.995 shows as the 100 that was typed, and -5.7 as -6. The one rule for every reading,
// limit and threshold shown in whole degrees. One beyond what an int holds stays as far off as an
// int can be (never wrapped round to the other side); what is no number at all gives 0.
int whole_degrees(double celsius);

// A state label's value: a preset name unchanged, a number in decimal.
QString label_value_text(const value& v);

// The time a timer has left: the maximum minus the elapsed count, never below zero (a timer that
// ran past its maximum, or one counted before its maximum arrived, shows as run out).
long remaining_count(long maximum, long elapsed);
// Seconds as "HH:MM:SS" (below a day).
QString hms_text(long seconds);
// Minutes as "HH:MM" of the day and the whole days as two digits.
QString hm_text(long minutes);
QString days_text(long minutes);

// The chip's alert field behind a gauge's HI or LO box. A box is named for the side of the value
// it guards; a thermistor's reading falls as its temperature rises, so the chip's lower limit on
// the NTC reading guards the hot side and belongs to the NTC's HI box, its upper limit to the LO
// box.
std::string alert_field_of_box(const std::string& gauge, bool high);

// What a field is to the gauge whose value field is `gauge`: its value, the alert, enable or
// limit field of its LO or HI box, or none of these.
enum class field_role {
    value,
    lo_alert,
    hi_alert,
    lo_enable,
    hi_enable,
    lo_limit,
    hi_limit,
    other
};
field_role role_of(const std::string& gauge, const std::string& field);
// The name under which the gauge's own flag rule knows a field of one of its boxes: the flags are
// named for their side (the HI box's flag is the high flag), whichever chip field the box shows.
std::string flag_rule_name(const std::string& gauge, field_role role, const std::string& field);

// The two timers of one family of boards, with their captions and fields.
struct timer_vocabulary {
    QString first_caption;
    std::string first_field;
    std::string first_maximum;
    QString second_caption;
    std::string second_field;
    std::string second_maximum;
    QString second_units[3];
    char family = '\0';  // the edition's family letter

    // Lead-acid boards count the second timer in seconds; the others count it in minutes and
    // show the whole days beside hours and minutes.
    bool lead_acid() const { return family == 'Y'; }
};

// The vocabulary for an edition code: lead-acid (Y) or the others; nothing without a code.
std::optional<timer_vocabulary> timer_vocabulary_for(const std::string& edition);

// Whether the first timer runs: the CV timer in the constant-voltage phase of the CC/CV charge
// (a LiFePO4 absorb phase holds a constant voltage too, but the chip does not count it there);
// the absorb timer of lead-acid boards in the absorb phase, whatever loop governs there (after
// it, in the float phase, the chip holds its count).
bool first_timer_counts(const timer_vocabulary& timers, const QString& charger_state,
                        const QString& charge_status);
// Whether the second timer runs in this charger state. The total charge timer counts from the
// start of a charge cycle: in precharge and the CC/CV charge on Li-ion boards, and on LiFePO4
// boards in battery detection, the CC/CV charge and the absorb phase. The equalize timer of
// lead-acid boards runs only while it equalizes.
bool second_timer_counts(const timer_vocabulary& timers, const QString& charger_state);

// The status texts of the timers.
inline const QString timer_running_text = " Time Remaining... ";
inline const QString timer_idle_text = " Not Active ";
inline const QString timer_disabled_text = " Disabled ";

}  // namespace tarvic
