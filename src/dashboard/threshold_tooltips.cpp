#include "dashboard/threshold_tooltips.h"

namespace tarvic {

std::optional<threshold_tooltips::flag_tooltip> threshold_tooltips::update(
    const std::string& gauge, const std::string& field, const QString& text) {
    for (side flag : {side::low, side::high}) {
        const std::string alert = gauge + (flag == side::low ? "_lo_alert" : "_hi_alert");
        parts& remembered = flag == side::low ? low_ : high_;
        if (field == "en_" + alert) {
            remembered.enable = text;
            return flag_tooltip{flag, remembered.limit.value_or(QString()) + text};
        }
        if (field == alert + "_limit") {
            remembered.limit = text + "<hr>";
            return flag_tooltip{flag, *remembered.limit + remembered.enable.value_or(QString())};
        }
    }
    return std::nullopt;
}

}  // namespace tarvic
