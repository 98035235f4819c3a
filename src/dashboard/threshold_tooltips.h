#pragma once
// The tooltip of a gauge's low and high threshold flags: the alert limit's help text above a
// rule, then the alert enable's help text, in whichever order the two arrive.

#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace tarvic {

class threshold_tooltips {
  public:
    enum class side { low, high };
    struct flag_tooltip {
        side flag;
        QString text;
    };

    // `gauge` is the gauge's own field name (its object name). For the enable or limit field of
    // either alert, remembers the text and returns the flag's new tooltip; nothing otherwise.
    std::optional<flag_tooltip> update(const std::string& gauge, const std::string& field,
                                       const QString& text);
    // update, then the new tooltip onto the low or the high flag (where that flag exists).
    // Whether the field was one of the four.
    bool apply(const std::string& gauge, const std::string& field, const QString& text,
               QWidget* low_flag, QWidget* high_flag);

  private:
    struct parts {
        std::optional<QString> limit;
        std::optional<QString> enable;
    };
    parts low_;
    parts high_;
};

}  // namespace tarvic
