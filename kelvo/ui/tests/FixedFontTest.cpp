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

bool GlyphsAlike(const QFont& font) {
    const QFontMetrics m(font);
    return m.horizontalAdvance('i') == m.horizontalAdvance('W') && m.horizontalAdvance('0') == m.horizontalAdvance('W');
}

TEST(FixedFont, IsFixedPitchWheneverTheMachineHasSuchAFont) {
    TestApp();
    bool any = false;
    for (const QString& f : QFontDatabase::families()) any = any || QFontDatabase::isFixedPitch(f);
    if (!any) GTEST_SKIP() << "no fixed-pitch font here";
    EXPECT_TRUE(GlyphsAlike(kelvo::FixedFont())) << QFontInfo(kelvo::FixedFont()).family().toStdString();
    EXPECT_EQ(QFontInfo(kelvo::FixedFont()).pointSize(), 10);
}

TEST(FixedFont, TheStandInForCourierNewKeepsSixteenPixelLines) {
    TestApp();
    if (HasFamily("Courier New") || !HasFamily("Liberation Mono")) GTEST_SKIP() << "Liberation Mono not in use";
    EXPECT_EQ(QFontInfo(kelvo::FixedFont()).family(), "Liberation Mono");
    EXPECT_LE(QFontMetrics(kelvo::FixedFont()).lineSpacing(), 16);
}

}  // namespace
