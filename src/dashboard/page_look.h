#pragma once
// The look the Dashboard and JEITA pages share: their named fonts, their caption style sheets,
// and how a fixed-size text widget is made to hold its text whole. The pages name fonts that a
// machine may not have; what it draws in their place can be wider, so the sizes that hold a text
// are measured in the font actually used, never assumed.

#include <QFont>
#include <QString>

namespace tarvic {

// A named font of the pages, at a point size, bold or not.
QFont page_font(const QString& family, int point_size, bool bold = false);

// Dark blue captions on a transparent ground: group titles and alert titles...
inline const QString caption_style = "QWidget { background-color: transparent; color: #000066; }";
// ...the captions of the state labels and timers...
inline const QString label_caption_style =
    "QWidget { background-color: transparent;  color: #000066; }";
// ...and the centred ones of the thermometers' values and the JEITA regions.
inline const QString centred_caption_style =
    "QWidget { background-color: transparent; color: darkBlue; text-align: center; }";

// The font itself where `text` fits `width` pixels in it; otherwise the font stepped down by half
// points until the text fits (5 points at the least).
QFont font_fitting(QFont font, const QString& text, int width);

}  // namespace tarvic
