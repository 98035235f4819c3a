#include "shell/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace tarvic {

elided_label::elided_label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // messages quote what the user typed: never markup
    setWordWrap(false);
}

void elided_label::set_full_text(const QString& text) {
    full_text_ = text;
    setToolTip(text);
    elide();
}

int elided_label::whole_text_width() const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const int around = sizeHint().width() - metrics.horizontalAdvance(text());
    return around + metrics.horizontalAdvance(full_text_);
}

void elided_label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void elided_label::elide() {
    ensurePolished();  // a style sheet's font (bold) is the one drawn
    const int room = contentsRect().width() - 2 * margin();
    setText(fontMetrics().elidedText(full_text_, Qt::ElideRight, room));
}

}  // namespace tarvic
