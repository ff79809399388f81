/*
 * Checks ParseNumber on accepted notations and on malformed words, for which it returns -1.
 */
#include "toolchain/tulbar/ParseNumber.h"

#include <gtest/gtest.h>

using tulbar::ParseNumber;

TEST(ParseNumber, EveryNotationOfTheSameValue) {
    for (const char* word : {">2000", "0x2000", "0X2000", "020000", "0b10000000000000", "0B10000000000000", "8192"})
        EXPECT_EQ(ParseNumber(word), 0x2000) << word;
    EXPECT_EQ(ParseNumber("0"), 0);
    EXPECT_EQ(ParseNumber(">ffff"), 0xFFFF);
}

TEST(ParseNumber, WordsThatAreNoNumber) {
    // A leading 0 selects octal, so 020000 above is 8192 while 089 fails on its digits.
    for (const char* word : {"12AB", "", ">", "0x", "0b", "0b102", "089", ">12G", "-1", "12 ", "99999999999"})
        EXPECT_EQ(ParseNumber(word), -1) << '"' << word << '"';
}
