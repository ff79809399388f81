#include "kelvo/engine/Disasm9900.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FakeWatchRows.h"
#include "kelvo/engine/Asm9900.h"
#include "kelvo/engine/Translators.h"

namespace {

class Disasm9900 : public testing::Test {
protected:
    CTranslatorContext ctx;
    TranslatorsGuard guard{ctx};
    CNotation& n = ctx.m_notation;

    std::string Dis(int op, int w2 = 0x1234, int w3 = 0x5678, int address = -1) {
        int extra = -1;
        std::string text = DisassembleTms9900(op, w2, w3, address, extra, false);
        lastExtra = extra;
        return text;
    }
    int lastExtra = -1;
};

TEST_F(Disasm9900, DefaultNotationTable) {
    struct { int op; const char* text; int extra; } table[] = {
        {0xC081, "MOV  R1,R2", 0},
        {0xC820, "MOV  @>1234,@>5678", 2},
        {0xC801, "MOV  R1,@>1234", 1},
        {0xC0A1, "MOV  @>1234(R1),R2", 1},
        {0xD933, "MOVB *R3+,@>1234(R4)", 1},
        {0x5011, "SZCB *R1,R0", 0},
        {0x2081, "COC  R1,R2", 0},
        {0x2FE0, "XOP  @>1234,15", 1},
        {0x3201, "LDCR R1,8", 0},
        {0x3941, "MPY  R1,R5", 0},
        {0x3C41, "DIV  R1,R1", 0},
        {0x1DFF, "SBO  255", 0},
        {0x1F10, "TB   16", 0},
        {0x0801, "SRA  R1,0", 0},
        {0x0BF5, "SRC  R5,15", 0},
        {0x045B, "B    *R11", 0},
        {0x0420, "BLWP @>1234", 1},
        {0x04F1, "CLR  *R1+", 0},
        {0x0340, "IDLE", 0},
        {0x03E0, "LREX", 0},
        {0x0210, "LI   R0,>1234", 1},
        {0x0283, "CI   R3,>1234", 1},
        {0x02AD, "STWP R13", 0},
        {0x02C0, "STST R0", 0},
        {0x02E0, "LWPI >1234", 1},
        {0x0300, "LIMI >1234", 1},
        {0x1000, "NOP  ", 0},
        {0x10FF, "JMP  $", 0},
        {0x10FE, "JMP  $->0002", 0},
        {0x1001, "JMP  $+>0004", 0},
        {0x1680, "JNE  $->00FE", 0},
        {0x167F, "JNE  $+>0100", 0},
        // Words that are no instruction.
        {0x0780, "DATA >0780", 0},
        {0x07C0, "DATA >07C0", 0},
        {0x0320, "DATA >0320", 0},
        {0x01FF, "DATA >01FF", 0},
        {0x0000, "DATA >0000", 0},
        {0x0C00, "DATA >0C00", 0},
        {0x0FFF, "DATA >0FFF", 0},
    };
    for (const auto& c : table) {
        EXPECT_EQ(Dis(c.op), c.text) << std::hex << c.op;
        EXPECT_EQ(lastExtra, c.extra) << std::hex << c.op;
    }
}

TEST_F(Disasm9900, JumpsAtKnownAddress) {
    EXPECT_EQ(Dis(0x10FF, 0, 0, 0xA000), "JMP  >A000");
    EXPECT_EQ(Dis(0x1000, 0, 0, 0xA000), "NOP  ");
    n.m_useNop = false;
    EXPECT_EQ(Dis(0x1000, 0, 0, 0xA000), "JMP  >A002");
    EXPECT_EQ(Dis(0x1380, 0, 0, 0xA000), "JEQ  >9F02");
    EXPECT_EQ(Dis(0x137F, 0, 0, 0xA000), "JEQ  >A100");
    EXPECT_EQ(Dis(0x1380, 0, 0, 0x0010), "JEQ  >FF12");  // wraps below >0000
    n.m_prefixA = true;
    EXPECT_EQ(Dis(0x10FF, 0, 0, 0xA000), "JMP  AA000");
    n.m_relativeJumps = true;
    EXPECT_EQ(Dis(0x10FF, 0, 0, 0xA000), "JMP  $");
    EXPECT_EQ(Dis(0x1000, 0, 0, 0xA000), "JMP  $+>0002");
}

TEST_F(Disasm9900, NotationSwitches) {
    n.m_useRt = true;
    EXPECT_EQ(Dis(0x045B), "RT");
    EXPECT_EQ(Dis(0x045A), "B    *R10");
    n.m_useR = false;
    EXPECT_EQ(Dis(0xC0A1), "MOV  @>1234(1),2");
    EXPECT_EQ(Dis(0x3941), "MPY  1,5");
    EXPECT_EQ(Dis(0x2081), "COC  1,2");
    EXPECT_EQ(Dis(0x0BF5), "SRC  5,15");
    EXPECT_EQ(Dis(0x0203), "LI   3,>1234");
    EXPECT_EQ(Dis(0x02AD), "STWP 13");
    EXPECT_EQ(Dis(0xD933), "MOVB *3+,@>1234(4)");
    n.m_prefixA = true;
    EXPECT_EQ(Dis(0xC820), "MOV  @A1234,@A5678");
    // LWPI and LIMI never take the A prefix.
    EXPECT_EQ(Dis(0x02E0), "LWPI >1234");
    EXPECT_EQ(Dis(0x0300), "LIMI >1234");
}

TEST_F(Disasm9900, NamesFromWatchRowsAndCache) {
    FakeWatchRows rows;
    rows.views = {{{0x7FF00000u | 0x8300, "WS"}, {0x7FF00000u | 0xA000, "START"}}};
    ctx.m_names.SetWatchRows(&rows);
    EXPECT_EQ(Dis(0xC820, 0x8300, 0x1234), "MOV  @WS,@>1234");
    EXPECT_EQ(Dis(0x02E0, 0x8300), "LWPI WS");
    EXPECT_EQ(Dis(0x10FF, 0, 0, 0xA000), "JMP  START");

    // Generated names are made for jump targets and LWPI only when asked for.
    int extra = 0;
    EXPECT_EQ(DisassembleTms9900(0x10FF, 0, 0, 0x6000, extra, true), "JMP  A6000");
    EXPECT_EQ(DisassembleTms9900(0x02E0, 0x83E0, 0, -1, extra, true), "LWPI A83E0");
    // Once generated, an operand shows the name too.
    EXPECT_EQ(Dis(0x0420, 0x6000), "BLWP @A6000");
}

// Only jump targets and the LWPI operand take generated names; general operands and
// immediates show what exists, even when the caller asks for generation.
TEST_F(Disasm9900, OperandsNeverGenerateNames) {
    int extra = 0;
    EXPECT_EQ(DisassembleTms9900(0xC820, 0x6000, 0x7000, 0xA000, extra, true), "MOV  @>6000,@>7000");
    EXPECT_EQ(DisassembleTms9900(0x0201, 0x6000, 0, 0xA000, extra, true), "LI   R1,>6000");
    EXPECT_EQ(DisassembleTms9900(0x0300, 0x6000, 0, 0xA000, extra, true), "LIMI >6000");
    EXPECT_TRUE(ctx.m_names.m_nameCache.empty());
}


// A general operand on its own, in both register notations: only a symbolic or indexed
// operand counts a word, added to the count the caller has so far, and never a made name.
TEST_F(Disasm9900, OneOperandAddsItsWordToTheCount) {
    struct Case {
        int field;
        const char* withR;
        const char* withoutR;
        int words;
    };
    const Case cases[] = {
        {0x05, "R5", "5", 0},          {0x1F, "*R15", "*15", 0},       {0x20, "@>6000", "@>6000", 1},
        {0x23, "@>6000(R3)", "@>6000(3)", 1}, {0x3C, "*R12+", "*12+", 0},
    };
    for (bool useR : {true, false})
        for (const Case& c : cases) {
            n.m_useR = useR;
            int extra = 1;
            EXPECT_EQ(FormatTms9900Operand(c.field, 0x6000, extra), useR ? c.withR : c.withoutR) << c.field;
            EXPECT_EQ(extra, 1 + c.words) << c.field;
        }
    EXPECT_TRUE(ctx.m_names.m_nameCache.empty());
}
// Every opcode word, disassembled in the plain notation, assembles back into the same
// words at the same address.  One-way by design: bits that the decoder masks off
// (bit 4 of the register-immediate group and of STWP/STST, the low five bits of LWPI,
// LIMI and the control instructions) and jumps whose target wraps past >0000 or >FFFF.
TEST(Disasm9900Sweep, PlainTextAssemblesBack) {
    CTranslatorContext ctx;
    ctx.m_notation = CNotation::Plain();
    TranslatorsGuard guard(ctx);

    auto ignoredBits = [](int op) {
        if (op >= 0x0200 && op < 0x02E0) return 0x0010;
        if (op >= 0x02E0 && op < 0x0320) return 0x001F;
        if (op >= 0x0340 && op < 0x0400) return 0x001F;
        return 0;
    };
    const int w2 = 0xA5C2, w3 = 0x3C7E;
    int failures = 0;
    for (int address : {0x0010, 0x8000, 0xFFF0}) {
        for (int op = 0; op <= 0xFFFF && failures < 10; ++op) {
            int extra = 0;
            std::string text = DisassembleTms9900(op, w2, w3, address, extra, false);
            std::vector<std::uint8_t> bytes;
            std::string result = AssembleTms9900(text, address, &bytes);

            const bool isJump = op >= 0x1000 && op < 0x1D00;
            const int target = address + 2 + 2 * static_cast<signed char>(op & 0xFF);
            if (isJump && (target < 0 || target > 0xFFFF)) {
                EXPECT_EQ(result, "Invalid jump") << text;
                continue;
            }
            char buf[32];
            const int words[3] = {op & ~ignoredBits(op), w2, extra == 2 ? w3 : w2};
            std::string expected;
            for (int i = 0; i <= extra; ++i) {
                std::snprintf(buf, sizeof buf, i ? ",>%04X" : ">%04X", words[i]);
                expected += buf;
            }
            if (result != expected) {
                ++failures;
                ADD_FAILURE() << std::hex << op << " at " << address << ": \"" << text
                              << "\" gave " << result << ", expected " << expected;
            }
        }
    }
}

// Every line the disassembler writes, pinned by one digest: all opcode words in the
// default and the plain notation, a share of them under every other mix of the notation
// switches, and operands named by Watch rows and by generated names.  A change of one byte
// of one line shows here; KELVO_PRINT_DIGEST=1 prints the digest, for a change that is
// meant.
TEST(Disasm9900Sweep, EveryLineMatchesItsDigest) {
    CTranslatorContext ctx;
    TranslatorsGuard guard(ctx);
    std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
    auto mix = [&digest](const std::string& text, int extra) {
        for (unsigned char c : text + static_cast<char>('0' + extra) + '\n') {
            digest ^= c;
            digest *= 1099511628211ull;
        }
    };
    auto line = [&](int op, bool names) {
        const unsigned u = static_cast<unsigned>(op);
        const int w2 = static_cast<int>((u * 0x9E37u + 0x1234u) & 0xFFFF);
        const int w3 = static_cast<int>((u * 0x7F4Bu + 0x8765u) & 0xFFFF);
        const int addresses[4] = {-1, 0x0010, 0xA000, 0xFFF0};
        int extra = -1;
        // The text first: the order a call's arguments are worked out in is the compiler's.
        const std::string text = DisassembleTms9900(op, w2, w3, addresses[op & 3], extra, names && (op & 4));
        mix(text, extra);
    };
    for (int notation = 0; notation < 32; ++notation) {
        CNotation& n = ctx.m_notation;
        n.m_useR = notation & 1;
        n.m_prefixA = notation & 2;
        n.m_relativeJumps = notation & 4;
        n.m_useRt = notation & 8;
        n.m_useNop = notation & 16;
        // 25: the default notation; 16: the plain one.
        const int step = notation == 25 || notation == 16 ? 1 : 5;
        for (int op = notation; op <= 0xFFFF; op += step) line(op, false);
    }
    // Names of operands, LWPI words and jump targets, from the rows and generated.
    ctx.m_notation = CNotation();
    FakeWatchRows rows;
    rows.views = {{{0x7FF00000u | 0x8300, "WS"}, {0x7FF00000u | 0xA000, "START"}},
                  {{0x7FF00000u | 0x1234, "VALUE"}}};
    ctx.m_names.SetWatchRows(&rows);
    for (int op = 0; op <= 0xFFFF; op += 3) line(op, true);
    for (int op : {0xC820, 0x02E0, 0x0420, 0x10FF, 0xC0A1}) {
        for (int w2 : {0x8300, 0xA000, 0x1234, 0x4000}) {
            int extra = -1;
            const std::string named = DisassembleTms9900(op, w2, 0x1234, 0xA000, extra, true);
            mix(named, extra);
            const std::string plain = DisassembleTms9900(op, w2, 0xA000, 0x83FE, extra, false);
            mix(plain, extra);
        }
    }
    if (std::getenv("KELVO_PRINT_DIGEST")) std::printf("digest 0x%016llX\n", static_cast<unsigned long long>(digest));
    EXPECT_EQ(digest, 0x5B9B4E7D41110FCDull);
}

}  // namespace
