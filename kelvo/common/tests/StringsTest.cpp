/*
 * Checks the string helpers against snprintf, small tables of expected text and characters from
 * just outside the hex ranges. The tests share no state and can run in whatever order.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "kelvo/common/Strings.h"

namespace {

// The fields were printf's before they were ours: every width and value prints as "%0*X".
TEST(Strings, HexPrintsAsPrintfDoesForEveryWidth) {
    // The values sit where the digit count changes, and 0x12345678 at width 1 must still print
    // eight digits: the width is a minimum.
    const std::uint32_t values[] = {0, 1, 0xF, 0x10, 0xAB, 0x3FF, 0xFFFF, 0x10000, 0x12345678, 0xFFFFFFFF};
    for (int width : {1, 2, 3, 4, 5, 8})
        for (std::uint32_t v : values) {
            char want[16];
            std::snprintf(want, sizeof want, "%0*X", width, v);
            EXPECT_EQ(strings::Hex(v, width), want) << "width " << width << " value " << v;
        }
}

TEST(Strings, Hex4AndHex2KeepOnlyTheirLowBits) {
    struct Case { int v; const char* four; const char* two; };
    const Case cases[] = {{0, "0000", "00"}, {0x1A, "001A", "1A"}, {0x12345, "2345", "45"}, {-1, "FFFF", "FF"}};
    for (const Case& c : cases) {
        EXPECT_EQ(strings::Hex4(c.v), c.four);
        EXPECT_EQ(strings::Hex2(c.v), c.two);
    }
}

TEST(Strings, HexDigitReadsBothCasesAndRefusesTheRest) {
    EXPECT_EQ(strings::HexDigit('0'), 0);
    EXPECT_EQ(strings::HexDigit('9'), 9);
    EXPECT_EQ(strings::HexDigit('a'), 10);
    EXPECT_EQ(strings::HexDigit('F'), 15);
    // '/' and ':' border the digits, '@' and '`' come just before the letters, 'G' and 'g' just
    // after; '\x95' is negative where char is signed.
    for (char c : {'G', 'g', '/', ':', '@', '`', ' ', '>', '\x95'}) {
        EXPECT_EQ(strings::HexDigit(c), -1) << c;
        EXPECT_FALSE(strings::IsHex(c)) << c;
    }
}

TEST(Strings, CaseChangesOnlyAsciiLettersAndTrimTakesTheGivenBlanks) {
    EXPECT_EQ(strings::Upper("curr >1a\x95"), "CURR >1A\x95");
    EXPECT_EQ(strings::Lower("NONE Any\xC9"), "none any\xC9");
    EXPECT_EQ(strings::Trim("  PAD 1  "), "PAD 1");
    // The leading tab is not among the given blanks, so the left side stays and just the last
    // space goes.
    EXPECT_EQ(strings::Trim("\t PAD\t ", " "), "\t PAD\t");
    EXPECT_EQ(strings::Trim("\t PAD\t ", " \t"), "PAD");
    EXPECT_EQ(strings::Trim("   "), "");
    EXPECT_EQ(strings::Trim(""), "");
}

}  // namespace
