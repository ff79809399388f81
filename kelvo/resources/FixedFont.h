#pragma once
#include <QFont>
#include <QString>

namespace kelvo {

// The one fixed-pitch font of the lists and text panes: "Courier New" at 10 points, as the
// windows were laid out for. Where that family is missing (most Linux desktops) the
// metric-compatible Liberation Mono stands in for it, then DejaVu Sans Mono; both come
// with ./run. Without them, the desktop's fixed font, else any fixed-pitch family the
// machine has. Any other font keeps the layout through the views' own metrics (a taller
// font gives taller lines, never cut ones).
QFont FixedFont();

// Whether the font's digits and its widest and narrowest letters take the same advance:
// what FixedFont() asks of a face.
bool LooksFixedPitch(const QFont& font);

// The first family, in the font database's order, that the matcher gives as itself and
// whose glyphs are fixed-pitch; empty when the machine has none.
QString FixedPitchFamilyOnMachine();

}  // namespace kelvo
