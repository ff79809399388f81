#include "kelvo/resources/FixedFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace kelvo {

// By the glyphs, not the font's spacing flag, which some monospaced fonts leave unset and
// some proportional ones set.
bool LooksFixedPitch(const QFont& font) {
    const QFontMetrics m(font);
    const int advance = m.horizontalAdvance(QLatin1Char('0'));
    return m.horizontalAdvance(QLatin1Char('i')) == advance && m.horizontalAdvance(QLatin1Char('W')) == advance;
}

QString FixedPitchFamilyOnMachine() {
    for (const QString& family : QFontDatabase::families()) {
        QFont font(family, 10);
        // The matcher answers a family it cannot give with another one: only the family
        // itself counts.
        if (QFontInfo(font).family() == family && LooksFixedPitch(font)) return family;
    }
    return {};
}

QFont FixedFont() {
    QFont font;
    font.setFamilies(QStringList{"Courier New", "Liberation Mono", "DejaVu Sans Mono"});
    font.setPointSize(10);
    font.setStyleHint(QFont::TypeWriter);
    if (LooksFixedPitch(font)) return font;
    // None of the three: the desktop's own fixed font rather than whatever proportional face
    // the matcher fell back to, and where the desktop names a proportional one too, the first
    // fixed-pitch family the machine has.
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    system.setPointSize(10);
    if (LooksFixedPitch(system)) return system;
    const QString family = FixedPitchFamilyOnMachine();
    if (family.isEmpty()) return font;
    QFont any(family, 10);
    any.setStyleHint(QFont::TypeWriter);
    return any;
}

}  // namespace kelvo
