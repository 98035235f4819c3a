/*
 * Builds the tooltip for a gauge's low or high threshold flag from two remembered help texts.
 * update matches the field name against the four alert fields, stores the text in that side's
 * parts, and returns the combined tooltip. apply calls update and sets the result on the matching
 * flag widget.
 */
#include "dashboard/threshold_tooltips.h"

#include <QWidget>

namespace tarvic {

std::optional<threshold_tooltips::flag_tooltip> threshold_tooltips::update(
    const std::string& gauge, const std::string& field, const QString& text) {
    for (side flag : {side::low, side::high}) {
        const std::string alert = gauge + (flag == side::low ? "_lo_alert" : "_hi_alert");
        parts& remembered = flag == side::low ? low_ : high_;
        // For gauge "vin" on the low side, "en_vin_lo_alert" is the enable field and
        // "vin_lo_alert_limit" is the limit field.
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

bool threshold_tooltips::apply(const std::string& gauge, const std::string& field,
                               const QString& text, QWidget* low_flag, QWidget* high_flag) {
    const auto tooltip = update(gauge, field, text);
    if (!tooltip) {
        return false;
    }
    QWidget* flag = tooltip->flag == side::low ? low_flag : high_flag;
    if (flag != nullptr) {
        flag->setToolTip(tooltip->text);
    }
    return true;
}

}  // namespace tarvic
