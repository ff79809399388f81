/*
 * Runs tables of dialog texts and byte values through the settings' parsing, strip test and list
 * lookup, with cases on both sides of the limits.
 */
#include <gtest/gtest.h>

#include "portutils/transfer/TransferSettings.h"

using namespace portio;

namespace {

TEST(TransferSettings, SeparatorTexts) {
    struct Case {
        const char* text;
        Separator::Kind kind;
        int value;
    };
    // Names match only exactly: "cr" is neither a name nor a number, so its first character
    // counts. A leading 0 means octal, so "010" is 8.
    const Case cases[] = {
        {"", Separator::None, 0},        {"Rec Len", Separator::None, 0}, {"CR", Separator::Byte, 13},
        {"LF", Separator::Byte, 10},     {"TAB", Separator::Byte, 9},     {"NULL", Separator::Byte, 0},
        {"CR+LF", Separator::CrLf, 13},  {"44", Separator::Byte, 44},     {"0x2c", Separator::Byte, 44},
        {"010", Separator::Byte, 8},     {"|", Separator::Byte, '|'},     {"cr", Separator::Byte, 'c'},
        {"255", Separator::Byte, 255},   {"300", Separator::OutOfRange, 0}, {"-1", Separator::OutOfRange, 0},
    };
    for (const auto& c : cases) {
        const Separator s = ParseSeparator(c.text);
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_EQ(s.value, c.value) << c.text;
    }
}

TEST(TransferSettings, IntegerTextsReadLikePercentI) {
    struct Case {
        const char* text;
        int ok;
        long value;
    };
    // v holds -5 before each call, so the last two rows show that a failed read leaves it alone.
    // 888 is 0x378 in decimal.
    const Case cases[] = {{"888", 1, 0x378}, {"0x3bc", 1, 0x3BC}, {" 0632", 1, 0632}, {"abc", 0, -5}, {"", 0, -5}};
    for (const auto& c : cases) {
        long v = -5;
        EXPECT_EQ(ReadInteger(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(TransferSettings, StripTest) {
    CTransferSettings s;
    EXPECT_FALSE(s.Strips(0) || s.Strips(13) || s.Strips(0xE9));
    s.m_stripCr = true;
    EXPECT_TRUE(s.Strips(13));
    EXPECT_FALSE(s.Strips(10));
    s.m_strip128to255 = true;
    // 0x80 and 0x7F sit on either side of the upper box's limit, as 31 and 32 do for the lower
    // one.
    EXPECT_TRUE(s.Strips(0x80));
    EXPECT_FALSE(s.Strips(0x7F));
    s.m_strip0to31 = true;
    EXPECT_TRUE(s.Strips(31));
    EXPECT_FALSE(s.Strips(32));
}

TEST(TransferSettings, LinePositions) {
    EXPECT_EQ(LinePosition(kOutputLines, 0x04), 2);
    EXPECT_EQ(LinePosition(kInputLines, 0x80), 1);
    EXPECT_EQ(LinePosition(kInputLines, 0x01), -1);
}

}  // namespace
