#include "kelvo/resources/FixedFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace kelvo {

namespace {

// By the glyphs, not the font's spacing flag, which some monospaced fonts leave unset.
bool LooksFixedPitch(const QFont& font) {
    const QFontMetrics m(font);
    const int advance = m.horizontalAdvance(QLatin1Char('0'));
    return m.horizontalAdvance(QLatin1Char('i')) == advance && m.horizontalAdvance(QLatin1Char('W')) == advance;
}

}  // namespace

QFont FixedFont() {
    QFont font;
    font.setFamilies(QStringList{"Courier New", "Liberation Mono", "DejaVu Sans Mono"});
    font.setPointSize(10);
    font.setStyleHint(QFont::TypeWriter);
    if (!LooksFixedPitch(font)) {
        // None of the three: the desktop's own fixed font rather than whatever
        // proportional face the matcher fell back to.
        QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        system.setPointSize(10);
        if (LooksFixedPitch(system)) return system;
    }
    return font;
}

}  // namespace kelvo
