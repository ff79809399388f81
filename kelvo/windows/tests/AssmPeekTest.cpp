// The operands that "Peek argument 1" to "3" cut from a row's instruction text.
#include "kelvo/windows/disassembly/AssmPeekModel.h"

#include <gtest/gtest.h>

namespace {

TEST(AssmPeek, OperandsByPosition) {
    struct Case {
        const char* text;
        const char* first;
        const char* second;
        const char* third;
    } cases[] = {
        {"MOV  @>83A4,R0", "@>83A4", "R0", ""},
        {"CLR  @FRAMES", "@FRAMES", "", ""},
        {"  MOVB *R1+,@>8C02", "*R1+", "@>8C02", ""},
        {"RTWP", "", "", ""},
        {"MOV\t@>8300, R1 ", "@>8300", "R1 ", ""},  // trailing blanks stay
        {"MOVE >0010,G@>6000,V@>0300", ">0010", "G@>6000", "V@>0300"},
        {"FMT  A,B,C,D", "A", "B", "C,D"},  // the third takes the rest
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PeekArgument(c.text, 1), c.first);
        EXPECT_EQ(PeekArgument(c.text, 2), c.second);
        EXPECT_EQ(PeekArgument(c.text, 3), c.third);
    }
    EXPECT_EQ(PeekArgument("MOV  R1,R2", 0), "");
    EXPECT_EQ(PeekArgument("MOV  R1,R2", 4), "");
}

}  // namespace
