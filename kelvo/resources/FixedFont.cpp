#include "kelvo/resources/FixedFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace kelvo {

QFont FixedFont() {
    QFont font;
    font.setFamilies(QStringList{"Courier New", "Liberation Mono", "DejaVu Sans Mono"});
    font.setPointSize(10);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        // None of the three: the desktop's own fixed font rather than whatever
        // proportional face the matcher fell back to.
        QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        system.setPointSize(10);
        if (QFontInfo(system).fixedPitch()) return system;
    }
    return font;
}

}  // namespace kelvo
