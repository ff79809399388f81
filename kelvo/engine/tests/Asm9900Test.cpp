/*
 * Table-driven checks of the one-line TMS9900 assembler and of the two parsers exposed beside it.
 * A row holds a source line, the address it is assembled at and the exact answer, which is either
 * comma-separated hex words or an error message. One parameterised body runs the three tables
 * (forms, jumps, errors), comparing the text answer first and then the byte vector against it. The
 * plain tests below call the number and operand parsers directly, where the return value -1 means
 * nothing usable was read.
 */
#include "kelvo/engine/Asm9900.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
    // An address of -1 means none is known: "$"-relative jumps still assemble, but "JMP >A000"
    // then answers "Invalid jump".
    const char* line;
    int address;
    const char* result;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class AssembleLine : public testing::TestWithParam<LineCase> {};

TEST_P(AssembleLine, GivesWordsOrMessage) {
    const LineCase& c = GetParam();
    // The stale 0xAA must be gone afterwards: left in front, it would shift every word by a byte,
    // and on an error the vector has to come back empty.
    std::vector<std::uint8_t> bytes{0xAA};
    EXPECT_EQ(AssembleTms9900(c.line, c.address, &bytes), c.result) << c.line;
    // Only a successful answer starts with '>', so the first character tells words from messages.
    if (c.result[0] == '>') {
        // The byte string carries the same words, high byte first.
        std::string fromBytes;
        char buf[8];
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            std::snprintf(buf, sizeof buf, i ? ",>%04X" : ">%04X", bytes[i] << 8 | bytes[i + 1]);
            fromBytes += buf;
        }
        EXPECT_EQ(fromBytes, c.result);
    } else {
        EXPECT_TRUE(bytes.empty());
    }
}

// The source field sits in the low six bits and the destination six bits higher. "MOVB
// *R3+,@2(R4)" is >D000, plus source >33, plus destination >24 shifted to >0900, giving >D933 and
// then the offset word >0002.
INSTANTIATE_TEST_SUITE_P(Forms, AssembleLine, testing::Values(
    LineCase{"mov r1,r2", -1, ">C081"},
    LineCase{"  MOV\tR1, R2", -1, ">C081"},
    LineCase{"MOV @>8300(R1),R2", -1, ">C0A1,>8300"},
    LineCase{"MOV R1,@>8300", -1, ">C801,>8300"},
    LineCase{"MOV @>1234,@>5678", -1, ">C820,>1234,>5678"},
    LineCase{"MOVB *R3+,@2(R4)", -1, ">D933,>0002"},
    LineCase{"CLR *R1+", -1, ">04F1"},
    LineCase{"CLR *R1+  ", -1, ">04F1"},
    LineCase{"B *R11", -1, ">045B"},
    LineCase{"BLWP @>0004", -1, ">0420,>0004"},
    LineCase{"COC R1,R2", -1, ">2081"},
    LineCase{"XOP @>8300,15", -1, ">2FE0,>8300"},
    LineCase{"MPY R1,R5", -1, ">3941"},
    LineCase{"LDCR R1,8", -1, ">3201"},
    LineCase{"STCR *R2,0", -1, ">3412"},
    LineCase{"SRA R1,0", -1, ">0801"},
    LineCase{"SRC 5,15", -1, ">0BF5"},
    LineCase{"LI R1,>10", -1, ">0201,>0010"},
    LineCase{"CI 3,-1", -1, ">0283,>FFFF"},
    LineCase{"ANDI R0,0x0F", -1, ">0240,>000F"},
    LineCase{"ORI R0,010", -1, ">0260,>0008"},
    LineCase{"LWPI >83E0", -1, ">02E0,>83E0"},
    LineCase{"LIMI 2", -1, ">0300,>0002"},
    LineCase{"STWP R13", -1, ">02AD"},
    LineCase{"STST R0", -1, ">02C0"},
    LineCase{"IDLE 5", -1, ">0340"},
    // Text after the operands a form needs is ignored.
    LineCase{"CLR R1,R2", -1, ">04C1"},
    LineCase{"MOV R1,R2,R3", -1, ">C081"},
    LineCase{"RTWP", -1, ">0380"},
    LineCase{"LREX", -1, ">03E0"},
    LineCase{"DATA >1234", -1, ">1234"},
    LineCase{"DATA ->1", -1, ">FFFF"},
    LineCase{"SBO 255", -1, ">1DFF"},
    LineCase{"SBZ -1", -1, ">1EFF"},
    LineCase{"TB >10", -1, ">1F10"}));

// The displacement counts words from the instruction after the jump, so "$" itself is -1, or >FF.
// "$+256" gives (256-2)/2 = 127, the furthest forward, and "$-254" gives -128, the furthest back.
// The target >A102 from >9F00 would be 256 words, whose low byte is 0, so the range must be
// checked before the value is cut to a byte.
INSTANTIATE_TEST_SUITE_P(Jumps, AssembleLine, testing::Values(
    LineCase{"JMP $", -1, ">10FF"},
    LineCase{"JMP $->0002", -1, ">10FE"},
    LineCase{"JMP $+>0004", -1, ">1001"},
    LineCase{"JMP $+2", -1, ">1000"},
    LineCase{"JNE $+256", -1, ">167F"},
    LineCase{"JNE $+258", -1, "Invalid jump"},
    LineCase{"JEQ $-254", -1, ">1380"},
    LineCase{"JEQ $-256", -1, "Invalid jump"},
    LineCase{"JMP >A000", 0xA000, ">10FF"},
    LineCase{"JLT >A100", 0xA000, ">117F"},
    LineCase{"JLT >A102", 0xA000, "Invalid jump"},
    LineCase{"JH >9F03", 0xA000, ">1B80"},
    LineCase{"JOC >9F02", 0xA000, ">1880"},
    LineCase{"JOC >9F00", 0xA000, "Invalid jump"},
    LineCase{"JMP >A102", 0xA000 - 256, "Invalid jump"},
    LineCase{"JMP >A000", -1, "Invalid jump"},
    LineCase{"JMP $X", -1, "Bad argument"}));

// Register numbers must stay below 16, because a larger one would spill into the mode bits: "CLR
// R16" would become >04D0, which is "CLR *R0".
INSTANTIATE_TEST_SUITE_P(Errors, AssembleLine, testing::Values(
    LineCase{"NOP", -1, "Illegal opcode"},
    LineCase{"RT", -1, "Illegal opcode"},
    LineCase{"", -1, "Illegal opcode"},
    LineCase{"MOVX R1,R2", -1, "Illegal opcode"},
    LineCase{"SRA R1,R2", -1, "Bad argument"},
    LineCase{"LDCR R1,R2", -1, "Bad argument"},
    LineCase{"B @LABEL", -1, "Bad argument"},
    LineCase{"CLR", -1, "Bad argument"},
    LineCase{"MOV R1", -1, "Bad argument"},
    LineCase{"LI R1", -1, "Bad argument"},
    LineCase{"CLR R16", -1, "Bad argument"},
    LineCase{"CLR *R16", -1, "Bad argument"},
    LineCase{"MOV @2(R16),R1", -1, "Bad argument"},
    LineCase{"SRA R1,16", -1, "Bad argument"},
    LineCase{"XOP R1,16", -1, "Bad argument"},
    LineCase{"SBO 256", -1, "Bad argument"},
    LineCase{"SBO -129", -1, "Bad argument"}));

TEST(ParseRegisterNumber, NumberNotations) {
    // Results are the low 16 bits, so -1 as a failure stays distinct from "->1", which gives
    // 0xFFFF. A leading 0 selects octal, hence "09" stops at the 9 and yields 0. A sign before and
    // one after '>' cancel out, as in "->-2".
    struct { const char* text; int value; } cases[] = {
        {"R5", 5}, {"5", 5}, {">1F", 0x1F}, {"->1", 0xFFFF}, {"-2", 0xFFFE},
        {"0x10", 16}, {"010", 8}, {"09", 0}, {"12AB", 12}, {">8300(R1)", 0x8300},
        {"", -1}, {"X", -1}, {"@5", -1}, {">", -1}, {"70000", 70000 & 0xFFFF},
        {">0x", 0}, {"0x", 0}, {">-2", 0xFFFE}, {"->-2", 2}, {" +7", 7}, {"->-8000000000000000", 0},
        // A number past 64 bits gives its lower 16 bits, as a number past 16 bits does.
        {">10000000000000001234", 0x1234}, {"R18446744073709551616", 0}, {"->-10000000000000001234", 0x1234},
        {"-18446744073709551617", 0xFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRegisterNumber(c.text), c.value) << c.text;
}

TEST(ParseTms9900Operand, FieldsAndExtraWords) {
    // extra is never reset by the parser; it grows by one for each operand that needs a following
    // word, so two operands of one instruction can share it. It therefore stays at 2 through the
    // register forms.
    int word = 0, extra = 0;
    EXPECT_EQ(ParseTms9900Operand("@>8300(R1)", word, extra), 0x21);
    EXPECT_EQ(word, 0x8300);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(ParseTms9900Operand("@>0010", word, extra), 0x20);
    EXPECT_EQ(extra, 2);
    EXPECT_EQ(ParseTms9900Operand("*R15+", word, extra), 0x3F);
    EXPECT_EQ(ParseTms9900Operand("*R15", word, extra), 0x1F);
    EXPECT_EQ(ParseTms9900Operand("R7", word, extra), 7);
    EXPECT_EQ(extra, 2);
    EXPECT_EQ(ParseTms9900Operand("@", word, extra), -1);
}

TEST(AssembleTms9900, WithoutByteStringStillAnswers) {
    EXPECT_EQ(AssembleTms9900("LI R1,>10", -1), ">0201,>0010");
}

}  // namespace
