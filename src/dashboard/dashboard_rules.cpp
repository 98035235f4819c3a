/*
 * Helpers the Dashboard calls to turn chip readings into shown text and to map a gauge's fields
 * onto its boxes. They cover number rules (voltage factor, rounding, timer countdown and clock
 * texts) and name rules that build alert, enable and limit field names from the gauge name. A
 * per-family timer vocabulary's family letter then steers first_timer_counts and
 * second_timer_counts. No function keeps state.
 */
#include "dashboard/dashboard_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvic {

namespace {

QString two_digits(long n) {
    return QString("%1").arg(n, 2, 10, QChar('0'));
}

}  // namespace

std::optional<int> battery_voltage_factor(char family, int cell_count) {
    if (cell_count <= 0) {
        return std::nullopt;
    }
    // Integer division: 5 cells on a Y board give 2, and 1 cell gives 0.
    return family == 'Y' ? cell_count / 2 : cell_count;
}

int whole_degrees(double celsius) {
    if (std::isnan(celsius)) {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Clamping in double before the cast keeps the conversion defined, since casting a double
    // outside int's range is undefined. Examples: 99.995 gives 100, -2.5 gives -3, 1e12 gives the
    // largest int.
    return static_cast<int>(std::clamp(std::round(celsius), lowest, highest));
}

QString label_value_text(const value& v) {
    if (v.is_text()) {
        return QString::fromStdString(v.text());
    }
    return QString::fromStdString(to_text(v));
}

long remaining_count(long maximum, long elapsed) {
    return elapsed >= maximum ? 0 : maximum - elapsed;
}

QString hms_text(long seconds) {
    // Only the time of day is shown: 90061 s gives 90061 % 86400 = 3661, shown as "01:01:01".
    const long of_day = seconds % 86400;
    return two_digits(of_day / 3600) + ":" + two_digits(of_day / 60 % 60) + ":" +
           two_digits(of_day % 60);
}

QString hm_text(long minutes) {
    const long of_day = minutes % 1440;
    // 1500 minutes gives 1500 % 1440 = 60, shown as "01:00"; days_text gives "01" for the same
    // count, so together they read one day and one hour.
    return two_digits(of_day / 60) + ":" + two_digits(of_day % 60);
}

QString days_text(long minutes) {
    return two_digits(minutes / 1440);
}

std::string alert_field_of_box(const std::string& gauge, bool high) {
    const bool reading_falls_as_value_rises = gauge == "thermistor_voltage";
    // Example: "battery_voltage" with high gives "battery_voltage_hi_alert", but
    // "thermistor_voltage" with high gives "thermistor_voltage_lo_alert", because the comparison
    // flips.
    return gauge + (high != reading_falls_as_value_rises ? "_hi_alert" : "_lo_alert");
}

field_role role_of(const std::string& gauge, const std::string& field) {
    if (field == gauge) {
        return field_role::value;
    }
    // For the thermistor gauge the chip field "thermistor_voltage_lo_alert" matches on the high
    // pass, so it is reported as hi_alert, the box that shows it.
    for (const bool high : {false, true}) {
        const std::string alert = alert_field_of_box(gauge, high);
        if (field == alert) {
            return high ? field_role::hi_alert : field_role::lo_alert;
        }
        if (field == "en_" + alert) {
            return high ? field_role::hi_enable : field_role::lo_enable;
        }
        if (field == alert + "_limit") {
            return high ? field_role::hi_limit : field_role::lo_limit;
        }
    }
    return field_role::other;
}

std::string flag_rule_name(const std::string& gauge, field_role role, const std::string& field) {
    // Unlike role_of, these names ignore the thermistor flip: a hi role always gives the _hi_
    // name, so the NTC HI box's limit (chip field ..._lo_alert_limit) is ..._hi_alert_limit to the
    // flag rule. The value, alert and other roles keep the field name.
    switch (role) {
        case field_role::lo_enable:
            return "en_" + gauge + "_lo_alert";
        case field_role::hi_enable:
            return "en_" + gauge + "_hi_alert";
        case field_role::lo_limit:
            return gauge + "_lo_alert_limit";
        case field_role::hi_limit:
            return gauge + "_hi_alert_limit";
        default:
            return field;
    }
}

std::optional<timer_vocabulary> timer_vocabulary_for(const std::string& edition) {
    if (edition.empty()) {
        return std::nullopt;
    }
    // Only the first letter counts: any code starting with Y gets the absorb and equalize timers,
    // and any other code the CV and charge timers, with its letter as family.
    if (edition.front() == 'Y') {
        return timer_vocabulary{
            "Absorb Timer",   "tabsorbtimer",      "max_absorb_time",       "Equalize Timer",
            "tequalizetimer", "max_equalize_time", {"Hrs", "Mins", "Secs"}, 'Y'};
    }
    return timer_vocabulary{
        "CV Timer",     "tcvtimer",        "max_cv_time",           "Charge Timer",
        "tchargetimer", "max_charge_time", {"Days", "Hrs", "Mins"}, edition.front()};
}

bool first_timer_counts(const timer_vocabulary& timers, const QString& charger_state,
                        const QString& charge_status) {
    if (timers.lead_acid()) {
        return charger_state == "absorb_charge";
    }
    return charger_state == "cc_cv_charge" && charge_status == "constant_voltage";
}

bool second_timer_counts(const timer_vocabulary& timers, const QString& charger_state) {
    if (timers.lead_acid()) {
        return charger_state == "equalize_charge";
    }
    // Family W also counts in battery detection and the absorb phase; every other family but Y
    // counts only in precharge and the CC/CV charge.
    if (timers.family == 'W') {
        return charger_state == "battery_detection" || charger_state == "cc_cv_charge" ||
               charger_state == "absorb_charge";
    }
    return charger_state == "precharge" || charger_state == "cc_cv_charge";
}

}  // namespace tarvic
