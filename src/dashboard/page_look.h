#pragma once
// The look the Dashboard and JEITA pages share: their named fonts, their caption style sheets,
// and how a fixed-size text widget is made to hold its text whole. The pages name fonts that a
// machine may not have; what it draws in their place can be wider, so the sizes that hold a text
// are measured in the font actually used, never assumed.

#include <QFont>
#include <QString>
#include <string>

class QLineEdit;

namespace tarvic {

class Tarvic;

// A named font of the pages, at a point size, bold or not.
QFont page_font(const QString& family, int point_size, bool bold = false);

// Dark blue captions on a transparent ground: group titles and alert titles...
inline const QString caption_style = "QWidget { background-color: transparent; color: #000066; }";
// ...the captions of the state labels and timers...
inline const QString label_caption_style =
    "QWidget { background-color: transparent;  color: #000066; }";
// ...the centred ones of the thermometers' values and the JEITA regions...
inline const QString centred_caption_style =
    "QWidget { background-color: transparent; color: darkBlue; text-align: center; }";
// ...and those of the gauges' flags and of a running timer's status.
inline const QString flag_caption_style =
    "QWidget { color: #000066; background-color: transparent; }";

// The font itself where `text` fits `width` pixels in it; otherwise the font stepped down by half
// points until the text fits (5 points at the least).
QFont font_fitting(QFont font, const QString& text, int width);

// The pixels a line edit gives its text: its width less its frame (or style sheet border), its
// text margins, the margin the line edit keeps on either side and room for the cursor. A text
// wider than this is scrolled.
int text_room(const QLineEdit& entry);
// Widens the entry (a fixed width) until `text` fits whole; an entry wide enough stays as it is.
void widen_to_fit(QLineEdit& entry, const QString& text);

// The widest text of a number from `low` to `high` with up to `decimals` digits after the point,
// in the font given: a minus sign where `low` is below zero, as many whole digits as the larger
// end has, every digit the font's widest one.
QString widest_number(const QFont& font, double low, double high, int decimals);
// The widest text an entry of the chip's `field` may have to show in `font`: the field's whole
// range, times `scale`, with `decimals` digits after the point. Empty for a field the chip's map
// lacks or that shows no number.
QString widest_field_text(const Tarvic& chip, const std::string& field, const QFont& font,
                          int decimals, double scale = 1);

}  // namespace tarvic
