// The lists' fixed-pitch font: the windows were laid out for "Courier New" at 10 points,
// sixteen pixels a line; the stand-in that ./run installs must keep that.
#include "QtApp.h"
#include "kelvo/resources/FixedFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

bool HasFamily(const char* family) { return QFontDatabase::families().contains(family); }

// The same test of the glyphs that FixedFont() puts to a face, so that the precondition
// below is what the font is looked for by.
TEST(FixedFont, IsFixedPitchWheneverTheMachineHasSuchAFont) {
    TestApp();
    const QString family = kelvo::FixedPitchFamilyOnMachine();
    if (family.isEmpty())
        GTEST_SKIP() << "no family on this machine has glyphs of one width (fontconfig hides or lacks every "
                        "fixed-pitch face), so there is no fixed font to fall back to";
    const QFont font = kelvo::FixedFont();
    EXPECT_TRUE(kelvo::LooksFixedPitch(font))
        << QFontInfo(font).family().toStdString() << " while " << family.toStdString() << " is fixed-pitch";
    EXPECT_EQ(QFontInfo(font).pointSize(), 10);
}

TEST(FixedFont, TheStandInForCourierNewKeepsSixteenPixelLines) {
    TestApp();
    if (HasFamily("Courier New") || !HasFamily("Liberation Mono")) GTEST_SKIP() << "Liberation Mono not in use";
    EXPECT_EQ(QFontInfo(kelvo::FixedFont()).family(), "Liberation Mono");
    EXPECT_LE(QFontMetrics(kelvo::FixedFont()).lineSpacing(), 16);
}

}  // namespace
