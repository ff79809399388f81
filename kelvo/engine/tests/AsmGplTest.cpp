#include "kelvo/engine/AsmGpl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "kelvo/engine/DisasmGpl.h"
#include "kelvo/engine/Translators.h"

namespace {

struct GplLine {
    const char* line;
    const char* result;
    int fmt;
};

void PrintTo(const GplLine& c, std::ostream* os) { *os << '"' << c.line << '"'; }

std::string HexOf(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    char buf[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ",>%02X" : ">%02X", bytes[i]);
        s += buf;
    }
    return s;
}

class AssembleGplLine : public testing::TestWithParam<GplLine> {};

TEST_P(AssembleGplLine, GivesBytesOrError) {
    const GplLine& c = GetParam();
    std::vector<std::uint8_t> bytes{0x55};  // bytes are appended after what is there
    int fmt = -1;
    EXPECT_EQ(AssembleGpl(c.line, 0x6000, fmt, &bytes), c.result);
    EXPECT_EQ(fmt, c.fmt);
    bytes.erase(bytes.begin());
    if (c.result[0] == '>') EXPECT_EQ(HexOf(bytes), c.result);
    else EXPECT_TRUE(bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Instructions, AssembleGplLine, testing::Values(
    GplLine{"ADD >01,@>8300", ">A2,>00,>01", 0},
    GplLine{"  add\t>01, @>8300", ">A2,>00,>01", 0},
    GplLine{"DST @>A000,V@>0", ">BD,>A0,>00,>8F,>1D,>00", 0},
    GplLine{"DADD >100,@>8300", ">A3,>00,>01,>00", 0},
    GplLine{"ADD -2,@>8300", ">A2,>00,>FE", 0},
    GplLine{"MUL 3,@>8300", ">AA,>00,>03", 0},
    GplLine{"SLA @>8301,@>8300", ">E0,>00,>01", 0},
    GplLine{"DIO @>8300,V*>8340", ">F5,>B0,>40,>00", 0},
    GplLine{"CLR @>837E", ">86,>7E", 0},
    GplLine{"CLR @>837F", ">86,>80,>7F", 0},
    GplLine{"CLR >8310", ">86,>10", 0},
    GplLine{"CLR @>2000", ">86,>8F,>9D,>00", 0},
    GplLine{"CLR V@>EFE", ">86,>AE,>FE", 0},
    GplLine{"CLR V@>EFF", ">86,>AF,>0E,>FF", 0},
    GplLine{"CLR *>8340", ">86,>90,>40", 0},
    GplLine{"CLR @>8300(@>8304)", ">86,>C0,>00,>04", 0},
    GplLine{"CLR @>8300(>04)", ">86,>C0,>00,>04", 0},
    GplLine{"CLR @>8300(>8004)", ">86,>C0,>00,>04", 0},
    GplLine{"CLR @>8300(>83FF)", ">86,>C0,>00,>FF", 0},
    GplLine{"CLR @>8300(>FF)", ">86,>C0,>00,>FF", 0},
    GplLine{"DEC @>8300", ">92,>00", 0},
    GplLine{"DDECT @>8300", ">97,>00", 0},
    GplLine{"DDIV >1234,@>8300", ">AF,>00,>12,>34", 0},
    GplLine{"MOVE >10,G@>6000,V@>0", ">31,>00,>10,>A0,>00,>60,>00", 0},
    GplLine{"MOVE 1,G@>6000,R@7", ">39,>00,>01,>07,>60,>00", 0},
    GplLine{"MOVE 1,G@>6000,#7", ">39,>00,>01,>07,>60,>00", 0},
    GplLine{"MOVE 2,G@>6000(@>8304),G@>7000", ">23,>00,>02,>70,>00,>60,>00,>04", 0},
    GplLine{"MOVE @>8310,@>8320,G@>7000(@>8305)", ">2C,>10,>70,>00,>05,>20", 0},
    GplLine{"DMOVE 1,V@>0,@>8300", ">35,>00,>01,>00,>A0,>00", 0},
    GplLine{"BR G@>6510", ">45,>10", 0},
    GplLine{"BS @>FFFF", ">7F,>FF", 0},
    GplLine{"BR >7FFF", ">5F,>FF", 0},  // bits above the 13-bit offset are dropped
    GplLine{"B >12345", ">05,>23,>45", 0},
    GplLine{"B G@>6010", ">05,>60,>10", 0},
    GplLine{"CALL >10", ">06,>00,>10", 0},
    GplLine{"RTN", ">00", 0},
    GplLine{"RAND >FF", ">02,>FF", 0},
    GplLine{"HIGH", ">09", 0},
    GplLine{"CARR", ">0C", 0},
    GplLine{"PARSE 010", ">0E,>08", 0},
    GplLine{"XML 0x1A", ">0F,>1A", 0},
    GplLine{"RTNB", ">12", 0},
    GplLine{"FMT", ">08", 0},
    GplLine{"BYTE >14", ">14", 0}));

INSTANTIATE_TEST_SUITE_P(FmtWords, AssembleGplLine, testing::Values(
    GplLine{"HTEX \"HELLO\"", ">04,>48,>45,>4C,>4C,>4F", 1},
    GplLine{"HTEX \"HI\"  ", ">01,>48,>49", 1},
    GplLine{"vtex ok", ">21,>4F,>4B", 1},
    GplLine{"HTEX 'A'", ">02,>27,>41,>27", 1},
    GplLine{"HTEX", "String error", 1},
    GplLine{"HTEX \"", "String error", 1},
    GplLine{"HTEX \"123456789012345678901234567890123\"", "String error", 1},
    GplLine{"HTEX 12345678901234567890123456789012", ">1F,>31,>32,>33,>34,>35,>36,>37,>38,>39,>30,"
            ">31,>32,>33,>34,>35,>36,>37,>38,>39,>30,>31,>32,>33,>34,>35,>36,>37,>38,>39,>30,>31,>32", 1},
    GplLine{"HCHA 3,'a'", ">42,>41", 1},
    GplLine{"VCHA 32,>80", ">7F,>80", 1},
    GplLine{"HCHA 3,'", "Character needed", 1},
    GplLine{"HCHA 3", "Character needed", 1},
    GplLine{"HCHA 0,'A'", "Syntax error", 1},
    GplLine{"HCHA 33,'A'", "Number too big", 1},
    GplLine{"ICOL 1", ">80", 1},
    GplLine{"IROW >20", ">BF", 1},
    GplLine{"RPTB 3", ">C2", 1},
    GplLine{"HSTR 27,@>8300", ">FA,>00", 1},
    GplLine{"HSTR 28,@>8300", "Number too big", 1},
    GplLine{"FEND", ">FB", 1},
    GplLine{"LOOP G@>6010", ">FB,>60,>10", 1},
    GplLine{"SCRO >FF", ">FC,>FF", 1},
    GplLine{"SCRO V@>0300", ">FD,>A3,>00", 1},
    GplLine{"SCRO 0", "Syntax error", 1},
    GplLine{"SCRO >100", "Number too big", 1},
    GplLine{"ROW 3", ">FE,>03", 1},
    GplLine{"COL >1F", ">FF,>1F", 1}));

// Each kind of operand at the largest number it holds, one past it, a number past 32 bits
// (which must not wrap or stop at the end of a range into a value that fits) and, where
// negative numbers stand for their low bits, the smallest of those and one past it.
// Every operand keeps the low bits of a number an int holds, as the word forms and the
// addresses always did; a number beyond an int is too big for any operand, where it used
// to end at the int's limit and give >FFFF.
INSTANTIATE_TEST_SUITE_P(OperandLimits, AssembleGplLine, testing::Values(
    // Byte values and byte immediates: >100 and up is too big, a negative gives its low byte.
    GplLine{"RND >FF", ">02,>FF", 0},
    GplLine{"RND >100", "Number too big", 0},
    GplLine{"RND 2147483647", "Number too big", 0},
    GplLine{"RND 99999999999", "Number too big", 0},
    GplLine{"RND >-FF", ">02,>01", 0},
    GplLine{"RND >-100", ">02,>00", 0},
    GplLine{"RND -2147483648", ">02,>00", 0},
    GplLine{"RND -99999999999", "Number too big", 0},
    GplLine{"BYTE >100000014", "Number too big", 0},
    GplLine{"ADD 255,@>8300", ">A2,>00,>FF", 0},
    GplLine{"ADD -256,@>8300", ">A2,>00,>00", 0},
    GplLine{"ADD >100000001,@>8300", "Number too big", 0},
    GplLine{"ADD -99999999999,@>8300", "Number too big", 0},
    GplLine{"VCHA 1,>FF", ">60,>FF", 1},
    GplLine{"VCHA 1,99999999999", "Number too big", 1},
    // Word immediates and "MOVE" counts: the low 16 bits.
    GplLine{"DADD >FFFF,@>8300", ">A3,>00,>FF,>FF", 0},
    GplLine{"DADD >12345,@>8300", ">A3,>00,>23,>45", 0},
    GplLine{"DADD >-FFFF,@>8300", ">A3,>00,>00,>01", 0},
    GplLine{"DADD 2147483647,@>8300", ">A3,>00,>FF,>FF", 0},
    GplLine{"DADD 99999999999,@>8300", "Number too big", 0},
    GplLine{"DADD -99999999999,@>8300", "Number too big", 0},
    GplLine{"MOVE >10001,G@>6000,V@>0", ">31,>00,>01,>A0,>00,>60,>00", 0},
    GplLine{"MOVE 99999999999,G@>6000,V@>0", "Number too big", 0},
    // GROM addresses.
    GplLine{"B G@>FFFF", ">05,>FF,>FF", 0},
    GplLine{"B G@>16010", ">05,>60,>10", 0},
    GplLine{"B G@2147483647", ">05,>FF,>FF", 0},
    GplLine{"B G@99999999999", "Number too big", 0},
    GplLine{"B >100006010", "Number too big", 0},
    GplLine{"CALL -99999999999", "Number too big", 0},
    GplLine{"LOOP >16010", ">FB,>60,>10", 1},
    GplLine{"LOOP 99999999999", "Number too big", 1},
    GplLine{"BR G@>FFFF", ">5F,>FF", 0},
    GplLine{"BS 99999999999", "Number too big", 0},
    GplLine{"MOVE 1,G@>16000,V@>0", ">31,>00,>01,>A0,>00,>60,>00", 0},
    GplLine{"MOVE 1,G@99999999999,V@>0", "Number too big", 0},
    GplLine{"MOVE 1,V@>0,G@99999999999", "Number too big", 0},
    // CPU, VDP and indirect addresses of general-address operands: modulo >10000.
    GplLine{"CLR @>FFFF", ">86,>8F,>7C,>FF", 0},
    GplLine{"CLR @>18310", ">86,>80,>10", 0},
    GplLine{"CLR @99999999999", "Number too big", 0},
    GplLine{"CLR V@>10EFE", ">86,>AE,>FE", 0},
    GplLine{"CLR V@99999999999", "Number too big", 0},
    GplLine{"CLR V*-99999999999", "Number too big", 0},
    GplLine{"CLR *99999999999", "Number too big", 0},
    GplLine{"ST 1,@99999999999", "Number too big", 0},
    GplLine{"HSTR 1,V@99999999999", "Number too big", 1},
    GplLine{"SCRO V@99999999999", "Number too big", 1},
    // Indexes: anything but a scratch-pad offset or address is an illegal index.
    GplLine{"CLR @>8300(>FFFF)", "Illegal index ", 0},
    GplLine{"CLR @>8300(>18304)", "Illegal index ", 0},
    GplLine{"CLR @>8300(>100008304)", "Illegal index ", 0},
    GplLine{"MOVE 1,G@>6000(99999999999),V@>0", "Illegal index ", 0},
    // Counts, "SCRO" values and VDP registers.
    GplLine{"ICOL 32", ">9F", 1},
    GplLine{"ICOL 33", "Number too big", 1},
    GplLine{"ICOL 99999999999", "Number too big", 1},
    GplLine{"ICOL -5", "Syntax error", 1},
    GplLine{"ICOL -99999999999", "Number too big", 1},
    GplLine{"HSTR 99999999999,@>8300", "Number too big", 1},
    GplLine{"SCRO 99999999999", "Number too big", 1},
    GplLine{"SCRO -99999999999", "Number too big", 1},
    GplLine{"MOVE 1,G@>6000,#99999999999", "Bad VDP register", 0}));

INSTANTIATE_TEST_SUITE_P(Errors, AssembleGplLine, testing::Values(
    GplLine{"ADD >100,@>8300", "Number too big", 0},
    GplLine{"ADD @X,@>8300", "Syntax error ", 0},
    GplLine{"ADD X,@>8300", "Syntax error", 0},
    GplLine{"ADD 1,@X", "Syntax error ", 0},
    GplLine{"ADD @X,@>8300(>9000)", "Syntax error ", 0},  // the source is read first
    GplLine{"CLR @>8300(>8404)", "Illegal index ", 0},
    GplLine{"CLR @>8300(>8400)", "Illegal index ", 0},
    GplLine{"CLR @>8300(>7FFF)", "Illegal index ", 0},
    GplLine{"CLR @>8300(>100)", "Illegal index ", 0},
    GplLine{"CLR @>8300(@X)", "Syntax error ", 0},
    GplLine{"CLR @>8300(-1)", "Syntax error ", 0},
    GplLine{"CLR @>8300(-2)", "Illegal index ", 0},
    GplLine{"CLR", "Syntax error ", 0},
    GplLine{"RND", "Syntax error", 0},
    GplLine{"BACK 256", "Number too big", 0},
    GplLine{"B", "Syntax error", 0},
    GplLine{"B G@X", "Syntax error", 0},
    GplLine{"MOVE X,G@>6000,V@0", "Syntax error", 0},
    GplLine{"MOVE 1,G@X,V@0", "Syntax error", 0},
    GplLine{"MOVE 1,G@>6000(>9000),V@0", "Illegal index ", 0},
    GplLine{"MOVE 1,G@>6000,#8", "Bad VDP register", 0},
    GplLine{"MOVE 1,G@>6000,R@", "Syntax error", 0},
    GplLine{"MOVE 1,G@>6000,V@X", "Syntax error ", 0},
    // The first error met wins: count, then source, then destination.
    GplLine{"MOVE X,G@>6000(>9000),#8", "Syntax error", 0},
    GplLine{"MOVE 1,G@>6000(>9000),#8", "Illegal index ", 0},
    GplLine{"MOVE @X,G@Y,#8", "Syntax error ", 0},
    GplLine{"FOO", "Illegal opcode", 0},
    GplLine{"DFOO", "Illegal opcode", 0},
    GplLine{"", "Illegal opcode", 0},
    GplLine{"XG-0 @>8300", "Illegal opcode", 0}));

TEST(ParseGplNumber, Notations) {
    struct { const char* text; int value; } cases[] = {
        {">1F", 0x1F}, {" >-2", -2}, {">0x10", 16}, {"0x1F", 31}, {"0X1f", 31}, {"017", 15},
        {"-5", -5}, {"12)", 12}, {"", -1}, {">", -1}, {"G", -1}, {"-1", -1},
        {"0x", 0}, {">7FFFFFFF", 0x7FFFFFFF}, {">-80000000", INT_MIN},
        {">80000000", INT_MAX}, {"99999999999999999999", INT_MAX}, {">-100000001", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseGplNumber(c.text), c.value) << c.text;
}

TEST(AssembleGpl, FailureLeavesBytesAsTheyWere) {
    std::vector<std::uint8_t> bytes{1, 2};
    int fmt = 0;
    EXPECT_EQ(AssembleGpl("MOVE 1,G@>6000,#8", 0, fmt, &bytes), "Bad VDP register");
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(AssembleGpl("FEND", 0, fmt, nullptr), ">FB");
    EXPECT_EQ(fmt, 1);
}

// Every opcode byte, followed by one of a few fixed operand byte patterns, disassembles
// into text that assembles back into the same bytes, in GPL and in FMT.  One-way by
// design: MOVE with a one-byte source (the assembler has no notation for it), FMT
// strings (the quotes the disassembler writes become part of the string), and MOVE to a
// VDP register above 7, which the assembler refuses.
TEST(DisasmGplSweep, TextAssemblesBack) {
    CTranslatorContext ctx;
    ctx.m_notation.m_extendedGpl = false;
    TranslatorsGuard guard(ctx);

    // Short operands; two-byte VDP-indirect; two-byte indexed indirect; three-byte; a
    // printable character, so that HCHA and VCHA write it between quotes.
    const std::uint8_t patterns[] = {0x07, 0xB1, 0xDE, 0x8F, '*'};
    int failures = 0;
    for (std::uint8_t fill : patterns) {
        for (int depth : {0, 1, 2}) {
            for (int op = 0; op <= 0xFF && failures < 10; ++op) {
                std::vector<std::uint8_t> in(16, fill);
                in[0] = static_cast<std::uint8_t>(op);
                int d = depth, length = 0;
                const std::string text = DisassembleGpl(in, 0x6000, length, d, false);
                if (depth == 0 && op >= 0x20 && op < 0x40 && (op & 0x06) == 0x06) continue;
                if (depth > 0 && op < 0x40) continue;

                int fmt = 0;
                std::vector<std::uint8_t> out;
                const std::string result = AssembleGpl(text, 0x6000, fmt, &out);
                if (depth == 0 && op >= 0x20 && op < 0x40 && (op & 0x18) == 0x18 && fill > 7) {
                    EXPECT_EQ(result, "Bad VDP register") << text;
                    continue;
                }
                const std::vector<std::uint8_t> expected(in.begin(), in.begin() + length);
                if (out != expected) {
                    ++failures;
                    ADD_FAILURE() << "depth " << depth << " op " << std::hex << op << ": \""
                                  << text << "\" gave " << result << ", expected "
                                  << HexOf(expected);
                }
                EXPECT_EQ(fmt, depth > 0 ? 1 : 0) << text;
            }
        }
    }
}

}  // namespace
