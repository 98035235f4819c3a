#include "browser/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace tarvic {

elided_label::elided_label(QWidget* parent, Qt::TextElideMode cut) : QLabel(parent), cut_(cut) {
    setTextFormat(Qt::PlainText);  // messages quote what the user typed: never markup
    setWordWrap(false);
}

void elided_label::set_full_text(const QString& text) {
    full_text_ = text;
    setToolTip(text);
    elide();
}

void elided_label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

// The label's own size hint tells the width that it draws a text in whole, its frame and a style
// sheet's border and padding included (its contents rectangle leaves the padding in). The text is
// cut until that width fits.
void elided_label::elide() {
    ensurePolished();  // a style sheet's font (bold) and padding are the ones drawn
    setText(full_text_);
    whole_text_width_ = sizeHint().width();
    const QFontMetrics metrics = fontMetrics();
    int room = width() - (whole_text_width_ - metrics.horizontalAdvance(full_text_));
    while (sizeHint().width() > width() && room >= 0) {
        setText(metrics.elidedText(full_text_, cut_, room));
        --room;
    }
}

elided_label* write_warning_box(QWidget* parent) {
    auto* box = new elided_label(parent);
    box->setObjectName("statusBar_write_warning");
    box->setStyleSheet(
        "QLabel { color: #800000; background-color: #FFFFC0; border: 1px solid #800000; "
        "padding: 0px 4px; font-weight: bold; }");
    box->hide();
    return box;
}

std::chrono::milliseconds time_to_read(const QString& message) {
    return std::chrono::milliseconds(5000 + message.size() * 1000 / 15);
}

}  // namespace tarvic
