#include "dashboard/alert_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvic {

void alert_box::show_limit(const QString& text) {
    if (label_limit_text != nullptr && !label_limit_text->hasFocus()) {
        label_limit_text->setText(text);
    }
}

void alert_box::updateMessage(bool val) {
    raised_ = val;
    if (label_title) {
        label_title->setFont(QFont("Copperplate Gothic", 8, val ? QFont::Bold : QFont::Normal));
        label_title->setStyleSheet(
            val ? "QWidget { background-color: transparent; color: #FF0000; }"
                : "QWidget { background-color: transparent; color: #000066; }");
    }
    if (label_push_button) {
        label_push_button->setStyleSheet(val
                                             ? "QWidget { background-color: darkgray; color: #000000; }"
                                             : "QWidget { background-color: darkgray; color: #606060; }");
        label_push_button->setEnabled(val);
    }
}

}  // namespace tarvic
