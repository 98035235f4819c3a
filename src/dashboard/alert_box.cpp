/*
 * Builds the LO or HI alert box and keeps its look in step with the chip. build puts the title
 * above a framed grid of EN check box, CLR button, limit caption and limit entry, then calls
 * make_room_for_limit. That call widens frame, title and box when caption plus entry outgrow them,
 * and refits the title font. show_limit and updateMessage are called later as readings arrive;
 * updateMessage keeps the last shown state in shown_ and raised_, so repeated batches in the same
 * state change nothing.
 */
#include "dashboard/alert_box.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dashboard/page_look.h"
#include "shell/widget_factories.h"

namespace tarvic {

namespace {

const QString clr_idle_style = "QWidget { background-color: darkgray; color: #606060; }";
const QString clr_demonstration_style = "QWidget { background-color: darkgray; }";
const QString entry_style =
    "QWidget { background-color: white; color: black; border: 1px solid black; }";
// The box's transparent style sheet would leave the native indicator without an outline.
const QString check_box_style =
    "QCheckBox::indicator { width: 8px; height: 8px; border: 1px solid black; "
    "background-color: white; } QCheckBox::indicator:checked { background-color: #000066; }";

QFont small_font() {
    return page_font("Copperplate Gothic", 7);
}

}  // namespace

alert_box* alert_box::build(const alert_box_options& o, QWidget* parent) {
    // A title containing "LO" is aligned left and any other title right; this one side is used for
    // the title, the frame and their places in the layout.
    const Qt::Alignment side = o.title.contains("LO") ? Qt::AlignLeft : Qt::AlignRight;

    auto* box = new alert_box(parent);
    box->setObjectName(o.name);
    box->setFixedSize(o.width, o.height);
    box->setStyleSheet(o.style_sheet);
    if (!o.tooltip.isEmpty()) {
        box->setToolTip(o.tooltip);
    }
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    widget_options title;
    title.name = "label_title";
    title.text = o.title;
    title.width = o.width;
    title.height = 15;
    title.alignment = side;
    if (!o.demonstration) {
        title.style_sheet = caption_style;
    }
    box->label_title = Widget_Label(title, box);
    // A demonstration box keeps the font the label factory gave its title; any other starts from
    // Courier New 15, reduced by set_title_font where the title would not fit the box width.
    box->set_title_font(o.demonstration ? box->label_title->font() : page_font("Courier New", 15));
    box->label_frame = new QLabel(box);
    box->label_frame->setObjectName("label_frame");
    box->label_frame->setFixedSize(o.width, 40);
    box->label_frame->setFrameShape(QFrame::Box);
    box->label_frame->setFrameShadow(QFrame::Plain);
    box->label_frame->setMargin(0);
    box->label_frame->setAlignment(side);
    layout->addWidget(box->label_title, 0, side);
    layout->addWidget(box->label_frame, 0, side);

    auto* grid = new QGridLayout(box->label_frame);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Equal stretch splits the frame's width evenly between the column of check box and caption
    // and the column of button and entry.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    box->label_check_box = new QCheckBox("EN", box->label_frame);
    box->label_check_box->setObjectName(o.enable_field);
    box->label_check_box->setFixedSize(32, 15);
    box->label_check_box->setFont(small_font());
    box->label_check_box->setChecked(false);
    box->label_check_box->setStyleSheet(check_box_style);

    widget_options clr;
    clr.name = o.alert_field;
    clr.text = "CLR";
    clr.width = 25;
    clr.height = 15;
    clr.font = o.demonstration ? small_font() : page_font("Copperplate Gothic", 8);
    clr.style_sheet = o.demonstration ? clr_demonstration_style : clr_idle_style;
    box->label_push_button = Widget_PushButton(clr, nullptr, box->label_frame);
    // On a real box CLR stays disabled here; updateMessage enables it once the alert is raised.
    box->label_push_button->setEnabled(o.demonstration);

    widget_options caption;
    caption.name = "label_limit_title";
    caption.text = "Lim(" + o.unit + "):";
    caption.font = small_font();
    // A caption such as "Lim(°C):" gets the room its font needs, so that it is never cut.
    caption.width = std::max(32, QFontMetrics(small_font()).horizontalAdvance(caption.text) + 2);
    caption.height = 15;
    caption.alignment = Qt::AlignLeft;
    caption.style_sheet = o.style_sheet;
    box->label_limit_title = Widget_Label(caption, box->label_frame);

    widget_options entry;
    entry.name = o.limit_field;
    entry.width = 25;
    entry.height = 15;
    entry.font = small_font();
    entry.alignment = Qt::AlignLeft;
    entry.style_sheet = entry_style;  // the box's transparent style would hide an unstyled one
    box->label_limit_text = Widget_TextEdit(entry, box->label_frame);

    grid->addWidget(box->label_check_box, 0, 0);
    grid->addWidget(box->label_push_button, 0, 1);
    grid->addWidget(box->label_limit_title, 1, 0);
    grid->addWidget(box->label_limit_text, 1, 1);

    // Called with an empty text so that frame and box already fit the caption beside the empty
    // entry; this method only ever widens the frame and the box.
    box->make_room_for_limit("");
    return box;
}

void alert_box::make_room_for_limit(const QString& widest) {
    widen_to_fit(*label_limit_text, widest);
    // Example: a 40 px caption, a 25 px entry and a 1 px frame border need 67 px; a 70 px frame
    // stays as it is, a 60 px one grows to 67.
    const int needed =
        label_limit_title->width() + label_limit_text->width() + 2 * label_frame->frameWidth();
    if (needed > label_frame->width()) {
        label_frame->setFixedWidth(needed);
        label_title->setFixedWidth(needed);
        setFixedWidth(std::max(width(), needed));
        // The title label just got wider, so its font is refitted against the new width, starting
        // from the font it has now.
        set_title_font(label_title->font());
    }
}

void alert_box::set_title_font(const QFont& font) {
    const QFont fitted = font_fitting(font, label_title->text(), label_title->width());
    // The font is set only when fitting changed it, so the label is not re-laid out for nothing.
    if (fitted != label_title->font()) {
        label_title->setFont(fitted);
    }
}

void alert_box::show_limit(const QString& text) {
    // Skipped while the entry has focus, so a reading never overwrites what the user is typing,
    // and when the text is unchanged, so the cursor is not moved.
    if (label_limit_text != nullptr && !label_limit_text->hasFocus() &&
        label_limit_text->text() != text) {
        label_limit_text->setText(text);
        label_limit_text->setCursorPosition(0);  // the start of a long number, not its end
    }
}

// Every batch carries the alert field; the look changes only when the state does (restyling
// on every batch would polish the box's widgets five times a second).
void alert_box::updateMessage(bool val) {
    // shown_ makes the first call always apply, even when val is false like the initial raised_.
    if (shown_ && raised_ == val) {
        return;
    }
    shown_ = true;
    raised_ = val;
    if (label_title) {
        set_title_font(page_font("Copperplate Gothic", 8, val));
        label_title->setStyleSheet(
            val ? "QWidget { background-color: transparent; color: #FF0000; }" : caption_style);
    }
    if (label_push_button) {
        label_push_button->setStyleSheet(
            val ? "QWidget { background-color: darkgray; color: #000000; }" : clr_idle_style);
        // CLR can only be pressed while the alert is raised.
        label_push_button->setEnabled(val);
    }
}

}  // namespace tarvic
