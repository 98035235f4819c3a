#include "dashboard/dashboard_rules.h"

#include <cmath>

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
    return family == 'Y' ? cell_count / 2 : cell_count;
}

int whole_degrees(double celsius) {
    return static_cast<int>(std::trunc(celsius));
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
    const long of_day = seconds % 86400;
    return two_digits(of_day / 3600) + ":" + two_digits(of_day / 60 % 60) + ":" +
           two_digits(of_day % 60);
}

QString hm_text(long minutes) {
    const long of_day = minutes % 1440;
    return two_digits(of_day / 60) + ":" + two_digits(of_day % 60);
}

QString days_text(long minutes) {
    return two_digits(minutes / 1440);
}

field_role role_of(const std::string& gauge, const std::string& field) {
    static const std::pair<const char*, field_role> roles[] = {
        {"_lo_alert", field_role::lo_alert},
        {"_hi_alert", field_role::hi_alert},
        {"_lo_alert_limit", field_role::lo_limit},
        {"_hi_alert_limit", field_role::hi_limit},
    };
    if (field == gauge) {
        return field_role::value;
    }
    for (const auto& [suffix, role] : roles) {
        if (field == gauge + suffix) {
            return role;
        }
        if (field == "en_" + gauge + suffix) {
            return role == field_role::lo_alert   ? field_role::lo_enable
                   : role == field_role::hi_alert ? field_role::hi_enable
                                                  : field_role::other;
        }
    }
    return field_role::other;
}

std::optional<timer_vocabulary> timer_vocabulary_for(const std::string& edition) {
    if (edition.empty()) {
        return std::nullopt;
    }
    if (edition.front() == 'Y') {
        return timer_vocabulary{
            "Absorb Timer",   "tabsorbtimer",      "max_absorb_time",       "Equalize Timer",
            "tequalizetimer", "max_equalize_time", {"Hrs", "Mins", "Secs"}, true};
    }
    return timer_vocabulary{
        "CV Timer",     "tcvtimer",        "max_cv_time",           "Charge Timer",
        "tchargetimer", "max_charge_time", {"Days", "Hrs", "Mins"}, false};
}

bool second_timer_counts(bool lead_acid, const QString& charger_state) {
    if (lead_acid) {
        return charger_state == "equalize_charge";
    }
    return charger_state == "precharge" || charger_state == "cc_cv_charge";
}

}  // namespace tarvic
