#include "dashboard/alert_box.h"

#include <QLineEdit>

namespace tarvic {

void alert_box::show_limit(const QString& text) {
    if (label_limit_text != nullptr && !label_limit_text->hasFocus()) {
        label_limit_text->setText(text);
    }
}

}  // namespace tarvic
