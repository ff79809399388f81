/*
 * Feeds short byte sequences to the GPL disassembler and compares the text, the reported length
 * and the nesting depth with expected values. Tables cover whole instructions and cut ones;
 * further tests vary the notation, the extended opcodes and the names. DisassembleGpl takes no
 * context argument, so a TranslatorsGuard over a context must exist before the first call. The
 * depth goes in and comes back through one reference and decides what a byte means, so the tables
 * set it before each call. The last test drives the operand formatter alone.
 */
#include "kelvo/engine/DisasmGpl.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeWatchRows.h"
#include "kelvo/engine/Translators.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Members are destroyed in reverse order, so ctx must stay declared before guard, which refers to
// it. n is a reference into ctx, not a copy, so a switch changed through it affects the next
// disassembly.
class DisasmGpl : public testing::Test {
protected:
    CTranslatorContext ctx;
    TranslatorsGuard guard{ctx};
    CNotation& n = ctx.m_notation;

    // Pads the mnemonic to five characters and adds a space: CLR is followed by three spaces.
    // Without operands the padding remains, so RTN is expected as six characters.
    std::string Line(const std::string& mnemonic, const std::string& operands) {
        std::string field = mnemonic;
        field.resize(5, ' ');
        return field + " " + operands;
    }
};

// For cut input, length can exceed the number of bytes given, because it counts what the
// instruction announces.
struct GplCase {
    Bytes bytes;
    int depthBefore, depthAfter;
    const char* mnemonic;
    const char* operands;
    int length;
};

TEST_F(DisasmGpl, DefaultNotationTable) {
    // Two-operand instructions store the destination first but print it last: >D5,>90,>40,>21
    // holds *>8340, then @>8321. CPU offsets are added to >8300 and wrap at 16 bits, so
    // >8F,>9D,>00 is >8300 + >9D00 = >2000. Counts packed into an FMT opcode are one less than
    // shown: >C2 has 2 in its low five bits and prints >03. >FB is a three-byte LOOP at depth 2
    // but a one-byte FEND at depth 1.
    const GplCase cases[] = {
        {{0xA2, 0x00, 0x01}, 0, 0, "ADD", ">01,@>8300", 3},
        {{0xBD, 0xA0, 0x00, 0x8F, 0x1D, 0x00}, 0, 0, "DST", "@>A000,V@>0000", 6},
        {{0xA3, 0x00, 0x01, 0x00}, 0, 0, "DADD", ">0100,@>8300", 4},
        {{0xD5, 0x90, 0x40, 0x21}, 0, 0, "DCEQ", "@>8321,*>8340", 4},
        {{0x86, 0x7E}, 0, 0, "CLR", "@>837E", 2},
        {{0x86, 0x80, 0x7F}, 0, 0, "CLR", "@>837F", 3},
        {{0x87, 0x8F, 0x9D, 0x00}, 0, 0, "DCLR", "@>2000", 4},
        {{0x86, 0xAE, 0xFE}, 0, 0, "CLR", "V@>0EFE", 3},
        {{0x86, 0xB0, 0x40}, 0, 0, "CLR", "V*>8340", 3},
        {{0x86, 0xC0, 0x00, 0x04}, 0, 0, "CLR", "@>8300(@>8304)", 4},
        {{0x00}, 0, 0, "RTN", "", 1},
        {{0x02, 0x10}, 0, 0, "RND", ">10", 2},
        {{0x06, 0x00, 0x10}, 0, 0, "CALL", "G@>0010", 3},
        {{0x0F, 0x1A}, 0, 0, "XML", ">1A", 2},
        {{0x98, 0x00}, 0, 0, "XG-0", "@>8300", 2},
        {{0x99, 0x00}, 0, 0, "DXG-0", "@>8300", 2},
        {{0x1F}, 0, 0, "XG-$", "", 1},
        {{0xF0, 0x01, 0x02}, 0, 0, "XG-F", "@>8302,@>8301", 3},
        {{0x31, 0x00, 0x10, 0xA0, 0x00, 0x60, 0x00}, 0, 0, "MOVE", ">0010,G@>6000,V@>0000", 7},
        {{0x39, 0x00, 0x01, 0x07, 0x60, 0x00}, 0, 0, "MOVE", ">0001,G@>6000,R@>07", 6},
        {{0x23, 0x00, 0x02, 0x70, 0x00, 0x60, 0x00, 0x04}, 0, 0, "MOVE", ">0002,G@>6000(@>8304),G@>7000", 8},
        {{0x26, 0x10, 0x70, 0x00, 0x22}, 0, 0, "MOVE", "@>8310,!!>22,G@>7000", 5},
        {{0x34, 0x10, 0xA0, 0x00, 0x20}, 0, 0, "MOVE", "@>8310,@>8320,V@>0000", 5},
        {{0x2A, 0x10, 0x70, 0x00, 0x05, 0x60, 0x00, 0x06}, 0, 0, "MOVE", "@>8310,G@>6000(@>8306),G@>7000(@>8305)", 8},
        {{0x08}, 0, 1, "FMT", "", 1},
        {{0xC2}, 1, 2, "RPTB", ">03", 1},
        {{0xFB, 0x60, 0x10}, 2, 1, "LOOP", "G@>6010", 3},
        {{0xFB}, 1, 0, "FEND", "", 1},
        {{0x04, 'H', 'E', 'L', 'L', 'O'}, 1, 1, "HTEX", "'HELLO'", 6},
        {{0x21, 'O', 'K'}, 1, 1, "VTEX", "'OK'", 3},
        {{0x42, 0x2A}, 1, 1, "HCHA", ">03,'*'", 2},
        {{0x42, 0x80}, 1, 1, "HCHA", ">03,>80", 2},
        {{0x7F, 0x20}, 1, 1, "VCHA", ">20,' '", 2},
        {{0x9F}, 1, 1, "ICOL", ">20", 1},
        {{0xA0}, 1, 1, "IROW", ">01", 1},
        {{0xFA, 0x10}, 1, 1, "HSTR", ">1B,@>8310", 2},
        {{0xFC, 0x05}, 1, 1, "SCRO", ">05", 2},
        {{0xFD, 0x10}, 1, 1, "SCRO", "@>8310", 2},
        {{0xFE, 0x03}, 1, 1, "ROW", ">03", 2},
        {{0xFF, 0x1F}, 1, 1, "COL", ">1F", 2},
    };
    for (const GplCase& c : cases) {
        // length starts at -1, which no case expects, so a call that leaves it unset fails.
        int depth = c.depthBefore, length = -1;
        EXPECT_EQ(DisassembleGpl(c.bytes, 0x6000, length, depth, false), Line(c.mnemonic, c.operands))
            << c.mnemonic << " " << c.operands;
        EXPECT_EQ(length, c.length) << c.mnemonic << " " << c.operands;
        EXPECT_EQ(depth, c.depthAfter) << c.mnemonic << " " << c.operands;
    }
}

// Input that ends inside an instruction: fixed-size fields are left out with their
// commas and not counted, general operands count what their first byte announces.
TEST_F(DisasmGpl, InputEndingInsideAnInstruction) {
    // Absent bytes of a general operand read as zero but still count: >A0,>8F is one opcode byte
    // plus the three that >8F announces, so the length is 4 and the text @>8300. LOOP lowers the
    // depth from 2 to 1 even when its address is cut.
    const GplCase cases[] = {
        {{}, 0, 0, "", "", 0},
        {{0xA3, 0x00}, 0, 0, "DADD", ",@>8300", 2},
        {{0xA2, 0x00}, 0, 0, "ADD", ",@>8300", 2},
        {{0xA0}, 0, 0, "ADD", ",", 1},
        {{0xA0, 0x8F}, 0, 0, "ADD", ",@>8300", 4},
        {{0x86, 0xC0, 0x00}, 0, 0, "CLR", "@>8300", 4},
        {{0x05, 0x60}, 0, 0, "B", "", 1},
        {{0x45}, 0, 0, "BR", "", 1},
        // Fields are read in their order: a short count word is skipped, and the byte
        // left over starts the destination.
        {{0x31, 0x00}, 0, 0, "MOVE", ",@>8300", 2},
        {{0x2A, 0x10, 0x70, 0x00}, 0, 0, "MOVE", "@>8310,", 2},
        {{0x2A, 0x10, 0x70, 0x00, 0x05}, 0, 0, "MOVE", "@>8310,,G@>7000(@>8305)", 5},
        {{0x26, 0x10, 0x70, 0x00}, 0, 0, "MOVE", "@>8310,,G@>7000", 4},
        {{0x04, 'H', 'I'}, 1, 1, "HTEX", "'HI'", 6},
        {{0x42}, 1, 1, "HCHA", ">03", 1},
        {{0xE4}, 1, 1, "HSTR", ">05,", 1},
        {{0xFC}, 1, 1, "SCRO", "", 1},
        {{0xFE}, 1, 1, "ROW", "", 1},
        {{0xFB, 0x60}, 2, 1, "LOOP", "", 1},
    };
    for (const GplCase& c : cases) {
        int depth = c.depthBefore, length = -1;
        // Empty input gives an empty string, while Line with two empty arguments would give six
        // spaces.
        std::string expected = c.length ? Line(c.mnemonic, c.operands) : "";
        EXPECT_EQ(DisassembleGpl(c.bytes, 0x6000, length, depth, false), expected)
            << c.mnemonic << " " << c.operands;
        EXPECT_EQ(length, c.length) << c.mnemonic << " " << c.operands;
        EXPECT_EQ(depth, c.depthAfter) << c.mnemonic << " " << c.operands;
    }
}

TEST_F(DisasmGpl, GromAddressNotation) {
    // The low five bits of >45 and the byte >10 form the offset >0510; the top three bits of the
    // address >6123 add >6000, so the target is >6510. The switches below build on each other, so
    // the order of the checks matters.
    const Bytes br = {0x45, 0x10};
    int depth = 0, length = 0;
    EXPECT_EQ(DisassembleGpl(br, 0x6123, length, depth, false), Line("BR", "G@>6510"));
    EXPECT_EQ(length, 2);
    n.m_alwaysGAt = false;
    EXPECT_EQ(DisassembleGpl(br, 0x6123, length, depth, false), Line("BR", "@>6510"));
    n.m_prefixG = true;
    EXPECT_EQ(DisassembleGpl(br, 0x6123, length, depth, false), Line("BR", "@G6510"));
    n.m_alwaysGAt = true;
    EXPECT_EQ(DisassembleGpl(br, 0x6123, length, depth, false), Line("BR", "G@G6510"));
    // BS keeps the top three bits of its own address.
    EXPECT_EQ(DisassembleGpl(Bytes{0x7F, 0xFF}, 0xE000, length, depth, false), Line("BS", "G@GFFFF"));
    // MOVE's GROM operands carry "G@" whatever the setting; the G prefix applies to them.
    n.m_alwaysGAt = false;
    EXPECT_EQ(DisassembleGpl(Bytes{0x23, 0x00, 0x02, 0x70, 0x00, 0x60, 0x00, 0x04}, 0, length, depth, false),
              Line("MOVE", ">0002,G@G6000(@>8304),G@G7000"));
    n.m_prefixG = false;
    EXPECT_EQ(DisassembleGpl(Bytes{0x31, 0x00, 0x10, 0xA0, 0x00, 0x60, 0x00}, 0, length, depth, false),
              Line("MOVE", ">0010,G@>6000,V@>0000"));
}

TEST_F(DisasmGpl, ExtendedOpcodesWithoutExtendedGpl) {
    n.m_extendedGpl = false;
    // Lines are compared whole, so trailing spaces count: one after >98, >F3 and >FF, two after
    // >14 and >1F. One byte is consumed even when more follow, which leaves those for the next
    // call.
    struct { Bytes bytes; const char* line; } cases[] = {
        {{0x98, 0x00}, "BYTE  >98 "},
        {{0xF3, 0x00, 0x00}, "BYTE  >F3 "},
        {{0xFF, 0x00, 0x00}, "BYTE  >FF "},
        {{0x14}, "BYTE  >14  "},
        {{0x1F}, "BYTE  >1F  "},
    };
    for (const auto& c : cases) {
        int depth = 0, length = 0;
        EXPECT_EQ(DisassembleGpl(c.bytes, 0, length, depth, false), c.line);
        EXPECT_EQ(length, 1);
    }
    // The base set is unchanged.
    int depth = 0, length = 0;
    EXPECT_EQ(DisassembleGpl(Bytes{0x96, 0x10}, 0, length, depth, false), Line("DECT", "@>8310"));
}

TEST_F(DisasmGpl, OpcodeWithoutMnemonicIsAByteLine) {
    for (bool extended : {true, false}) {
        n.m_extendedGpl = extended;
        int depth = 0, length = 0;
        EXPECT_EQ(DisassembleGpl(Bytes{0x1D, 0x00}, 0, length, depth, false), "BYTE  >1D  ");
        EXPECT_EQ(length, 1);
    }
}

TEST_F(DisasmGpl, Names) {
    FakeWatchRows rows;
    rows.views = {{{TypedAddress::Grom(0x6010).raw, "MAIN"},
                   {TypedAddress::Cpu(0x8300).raw, "FAC"},
                   {TypedAddress::Vdp(0x0300).raw, "SPRITES"}}};
    ctx.m_names.SetWatchRows(&rows);
    int depth = 0, length = 0;
    EXPECT_EQ(DisassembleGpl(Bytes{0x06, 0x60, 0x10}, 0, length, depth, false), Line("CALL", "G@MAIN"));
    EXPECT_EQ(DisassembleGpl(Bytes{0x86, 0x00}, 0, length, depth, false), Line("CLR", "@FAC"));
    EXPECT_EQ(DisassembleGpl(Bytes{0x86, 0xA3, 0x00}, 0, length, depth, false), Line("CLR", "V@SPRITES"));
    // The base >8310 has no row and stays a number, while the index >8300 is looked up on its own.
    EXPECT_EQ(DisassembleGpl(Bytes{0x86, 0xC0, 0x10, 0x00}, 0, length, depth, false),
              Line("CLR", "@>8310(@FAC)"));
    // A VDP pointer lives in the scratch pad: its name is a CPU name.
    EXPECT_EQ(DisassembleGpl(Bytes{0x86, 0xB0, 0x00}, 0, length, depth, false), Line("CLR", "V*FAC"));
    // The bytes hold count, destination, source and index in that order: >00 is @FAC, >6010 is
    // MAIN, >0002 is the source and the last >00 its index.
    EXPECT_EQ(DisassembleGpl(Bytes{0x22, 0x00, 0x60, 0x10, 0x00, 0x02, 0x00}, 0, length, depth, false),
              Line("MOVE", "@FAC,G@>0002(@FAC),G@MAIN"));

    // Generated names only where asked for: GROM addresses of branches and MOVE.
    rows.views.clear();
    EXPECT_EQ(DisassembleGpl(Bytes{0x05, 0x70, 0x00}, 0, length, depth, true), Line("B", "G@G7000"));
    EXPECT_EQ(DisassembleGpl(Bytes{0x86, 0x10}, 0, length, depth, true), Line("CLR", "@>8310"));
    // The one entry is GROM >7000; the CLR operand made none although the flag was set.
    EXPECT_EQ(ctx.m_names.m_nameCache.size(), 1u);
}

// With the names flag every GROM address of a branch, LOOP and MOVE, and the index of
// MOVE's indexed GROM operand, get a generated name; general operands never do.
TEST_F(DisasmGpl, NamesFlagGenerates) {
    struct { Bytes bytes; int depth; const char* mnemonic; const char* operands; } cases[] = {
        {{0x06, 0x60, 0x10}, 0, "CALL", "G@G6010"},
        {{0x45, 0x10}, 0, "BR", "G@G6510"},
        {{0x65, 0x20}, 0, "BS", "G@G6520"},
        {{0xFB, 0x60, 0x30}, 2, "LOOP", "G@G6030"},
        {{0x2A, 0x10, 0x70, 0x00, 0x05, 0x60, 0x00, 0x06}, 0, "MOVE",
         "@>8310,G@G6000(@A8306),G@G7000(@A8305)"},
        {{0xA0, 0x8F, 0x1D, 0x00, 0x24}, 0, "ADD", "@>8324,@>A000"},
    };
    for (const auto& c : cases) {
        int depth = c.depth, length = 0;
        EXPECT_EQ(DisassembleGpl(c.bytes, 0x6000, length, depth, true), Line(c.mnemonic, c.operands));
    }
    // The general operands of the last line stayed unnamed: CPU names are only the
    // two MOVE indexes.
    int cpuNames = 0;
    // GROM keys have the top bit set, so this counts the others. The cache has gathered names from
    // all cases above, and the two counted are >8306 and >8305.
    for (const auto& [key, name] : ctx.m_names.m_nameCache) cpuNames += (key & 0x80000000u) == 0;
    EXPECT_EQ(cpuNames, 2);
}

// position is a running count, not an index into the bytes: it starts at 10 although no case has
// more than four bytes.
TEST(FormatGplOperand, PositionAdvancesByAnnouncedLength) {
    CTranslatorContext ctx;
    TranslatorsGuard guard(ctx);
    // >CF,>12 gives >1200 + >8300 = >9500 and advances by 4, although its low address byte and
    // index are absent; the index is then left out of the text. VDP addresses get no >8300:
    // >EF,>12,>34 is V@>1234.
    struct { Bytes bytes; const char* text; int advance; } cases[] = {
        {{}, "", 0},
        {{0x24}, "@>8324", 1},
        {{0xA3, 0x00}, "V@>0300", 2},
        {{0x90, 0x4A}, "*>834A", 2},
        {{0xB0, 0x40}, "V*>8340", 2},
        {{0xC0, 0x00, 0x04}, "@>8300(@>8304)", 3},
        {{0xEF, 0x12, 0x34, 0x10}, "V@>1234(@>8310)", 4},
        {{0x8F}, "@>8300", 3},
        {{0xCF, 0x12}, "@>9500", 4},
    };
    for (const auto& c : cases) {
        int position = 10;
        EXPECT_EQ(FormatGplOperand(c.bytes, position, false), c.text);
        EXPECT_EQ(position, 10 + c.advance) << c.text;
    }
}

}  // namespace
