// TMS9900 instructions: results, status bits and cycle counts.  Programs run from the
// console ROM at >0100 with the workspace in the scratch pad at >8300 (every access two
// cycles) unless a test says otherwise.
#include <gtest/gtest.h>

#include <array>

#include "kelvo/target/tests/TestMachine.h"

namespace {

constexpr int kCode = 0x0100;
constexpr int kWs = 0x8300;
constexpr std::uint16_t kStatusBits = 0xFC00;  // L> A> EQ C OV OP

struct Case {
    const char* source;
    std::vector<std::uint16_t> code;
    std::array<std::uint16_t, 4> in;   // R0-R3 before
    std::uint16_t stIn;
    std::array<std::uint16_t, 4> out;  // R0-R3 after
    std::uint16_t stOut;               // ST bits >FC00 after
    int cycles;
};

const Case kCases[] = {
    // Two-operand word instructions.
    {"A R1,R2", {0xA081}, {0, 0x7FFF, 1, 0}, 0, {0, 0x7FFF, 0x8000, 0}, 0x8800, 14},
    {"A R1,R2", {0xA081}, {0, 0xFFFF, 1, 0}, 0, {0, 0xFFFF, 0, 0}, 0x3000, 14},
    {"S R1,R2", {0x6081}, {0, 1, 0x8000, 0}, 0, {0, 1, 0x7FFF, 0}, 0xD800, 14},
    {"S R1,R2", {0x6081}, {0, 2, 1, 0}, 0, {0, 2, 0xFFFF, 0}, 0x8000, 14},
    {"C R1,R2", {0x8081}, {0, 1, 2, 0}, 0xE000, {0, 1, 2, 0}, 0x0000, 12},
    {"C R1,R2", {0x8081}, {0, 0xFFFF, 1, 0}, 0, {0, 0xFFFF, 1, 0}, 0x8000, 12},
    {"MOV R1,R2", {0xC081}, {0, 0, 0x1234, 0}, 0, {0, 0, 0, 0}, 0x2000, 14},
    {"SZC R1,R2", {0x4081}, {0, 0x00FF, 0x0F0F, 0}, 0, {0, 0x00FF, 0x0F00, 0}, 0xC000, 14},
    {"SOC R1,R2", {0xE081}, {0, 0x8000, 1, 0}, 0, {0, 0x8000, 0x8001, 0}, 0x8000, 14},
    // Byte forms: register operands are the high bytes.
    {"MOVB R1,R2", {0xD081}, {0, 0xF000, 0x1234, 0}, 0, {0, 0xF000, 0xF034, 0}, 0x8000, 14},
    {"MOVB R1,R2", {0xD081}, {0, 0x0700, 0, 0}, 0, {0, 0x0700, 0x0700, 0}, 0xC400, 14},
    {"SB R1,R2", {0x7081}, {0, 0x0100, 0, 0}, 0, {0, 0x0100, 0xFF00, 0}, 0x8000, 14},
    {"CB R1,R2", {0x9081}, {0, 0x7F00, 0x8000, 0}, 0, {0, 0x7F00, 0x8000, 0}, 0x4400, 12},
    {"SOCB R1,R2", {0xF081}, {0, 0x0100, 0x0200, 0}, 0, {0, 0x0100, 0x0300, 0}, 0xC000, 14},
    {"SZCB R1,R2", {0x5081}, {0, 0x0100, 0x0300, 0}, 0, {0, 0x0100, 0x0200, 0}, 0xC400, 14},
    {"AB R1,R2", {0xB081}, {0, 0x8000, 0x8000, 0}, 0, {0, 0x8000, 0x0000, 0}, 0x3800, 14},
    // Immediates.
    {"LI R1,>8000", {0x0201, 0x8000}, {0, 0, 0, 0}, 0, {0, 0x8000, 0, 0}, 0x8000, 12},
    {"AI R1,1", {0x0221, 0x0001}, {0, 0x8000, 0, 0}, 0, {0, 0x8001, 0, 0}, 0x8000, 14},
    {"AI R1,1", {0x0221, 0x0001}, {0, 0x7FFF, 0, 0}, 0, {0, 0x8000, 0, 0}, 0x8800, 14},
    {"ANDI R1,>00FF", {0x0241, 0x00FF}, {0, 0x1234, 0, 0}, 0, {0, 0x0034, 0, 0}, 0xC000, 14},
    {"ORI R1,>8000", {0x0261, 0x8000}, {0, 1, 0, 0}, 0, {0, 0x8001, 0, 0}, 0x8000, 14},
    {"CI R1,5", {0x0281, 0x0005}, {0, 5, 0, 0}, 0, {0, 5, 0, 0}, 0x2000, 12},
    {"STWP R1", {0x02A1}, {0, 0, 0, 0}, 0, {0, kWs, 0, 0}, 0x0000, 8},
    {"STST R1", {0x02C1}, {0, 0, 0, 0}, 0xC005, {0, 0xC005, 0, 0}, 0xC000, 8},
    // Single operand.
    {"CLR R1", {0x04C1}, {0, 0x1234, 0, 0}, 0, {0, 0, 0, 0}, 0x0000, 10},
    {"NEG R1", {0x0501}, {0, 0x8000, 0, 0}, 0, {0, 0x8000, 0, 0}, 0x8800, 12},
    {"NEG R1 (C kept)", {0x0501}, {0, 1, 0, 0}, 0x1000, {0, 0xFFFF, 0, 0}, 0x9000, 12},
    {"INV R1", {0x0541}, {0, 0xFFFF, 0, 0}, 0, {0, 0, 0, 0}, 0x2000, 10},
    {"INC R1", {0x0581}, {0, 0xFFFF, 0, 0}, 0, {0, 0, 0, 0}, 0x3000, 10},
    {"INC R1", {0x0581}, {0, 0x7FFF, 0, 0}, 0, {0, 0x8000, 0, 0}, 0x8800, 10},
    {"INC R1 (C and OV cleared)", {0x0581}, {0, 0x7FFE, 0, 0}, 0x1800, {0, 0x7FFF, 0, 0}, 0xC000, 10},
    {"INCT R1", {0x05C1}, {0, 0xFFFE, 0, 0}, 0, {0, 0, 0, 0}, 0x3000, 10},
    {"INCT R1", {0x05C1}, {0, 0x7FFF, 0, 0}, 0, {0, 0x8001, 0, 0}, 0x8800, 10},
    {"INCT R1 (C and OV cleared)", {0x05C1}, {0, 0xFFFD, 0, 0}, 0x1800, {0, 0xFFFF, 0, 0}, 0x8000, 10},
    {"DEC R1", {0x0601}, {0, 0, 0, 0}, 0, {0, 0xFFFF, 0, 0}, 0x8000, 10},
    {"DEC R1", {0x0601}, {0, 1, 0, 0}, 0, {0, 0, 0, 0}, 0x3000, 10},
    {"DEC R1 (OV cleared)", {0x0601}, {0, 0x8001, 0, 0}, 0x0800, {0, 0x8000, 0, 0}, 0x9000, 10},
    {"DECT R1", {0x0641}, {0, 1, 0, 0}, 0, {0, 0xFFFF, 0, 0}, 0x8000, 10},
    {"DECT R1", {0x0641}, {0, 0x8001, 0, 0}, 0, {0, 0x7FFF, 0, 0}, 0xD800, 10},
    {"DECT R1 (OV cleared)", {0x0641}, {0, 0x8002, 0, 0}, 0x0800, {0, 0x8000, 0, 0}, 0x9000, 10},
    {"SWPB R1", {0x06C1}, {0, 0x1234, 0, 0}, 0, {0, 0x3412, 0, 0}, 0x0000, 10},
    {"SETO R1", {0x0701}, {0, 0, 0, 0}, 0, {0, 0xFFFF, 0, 0}, 0x0000, 10},
    {"ABS R1", {0x0741}, {0, 0xFFFE, 0, 0}, 0, {0, 2, 0, 0}, 0xC000, 14},
    {"ABS R1", {0x0741}, {0, 0x8000, 0, 0}, 0x1000, {0, 0x8000, 0, 0}, 0x9800, 14},
    {"ABS R1 (positive: no write)", {0x0741}, {0, 5, 0, 0}, 0, {0, 5, 0, 0}, 0xC000, 12},
    // Shifts; a count field of 0 takes R0's low four bits, 0 there meaning 16.
    {"SRA R1,1", {0x0811}, {0, 0x8001, 0, 0}, 0, {0, 0xC000, 0, 0}, 0x9000, 14},
    {"SRA R1,0 (R0=>10)", {0x0801}, {0x0010, 0x8000, 0, 0}, 0, {0x0010, 0xFFFF, 0, 0}, 0x9000, 46},
    {"SRA R1,0 (R0=>10)", {0x0801}, {0x0010, 0x4000, 0, 0}, 0, {0x0010, 0, 0, 0}, 0x2000, 46},
    {"SRL R1,1 (OV kept)", {0x0911}, {0, 0x8001, 0, 0}, 0x0800, {0, 0x4000, 0, 0}, 0xD800, 14},
    {"SLA R1,1", {0x0A11}, {0, 0x4000, 0, 0}, 0, {0, 0x8000, 0, 0}, 0x8800, 14},
    {"SLA R1,2", {0x0A21}, {0, 0x4000, 0, 0}, 0x0800, {0, 0, 0, 0}, 0x3000, 16},
    {"SRC R1,4", {0x0B41}, {0, 0x1234, 0, 0}, 0, {0, 0x4123, 0, 0}, 0xC000, 20},
    {"SRC R1,0 (R0=3)", {0x0B01}, {3, 0x0004, 0, 0}, 0, {3, 0x8000, 0, 0}, 0x9000, 20},
    // >2000 group.
    {"COC R1,R2", {0x2081}, {0, 0x0003, 0x00FF, 0}, 0, {0, 0x0003, 0x00FF, 0}, 0x2000, 14},
    {"CZC R1,R2", {0x2481}, {0, 0x0100, 0x00FF, 0}, 0, {0, 0x0100, 0x00FF, 0}, 0x2000, 14},
    {"XOR R1,R2", {0x2881}, {0, 0xFFFF, 0x0F0F, 0}, 0, {0, 0xFFFF, 0xF0F0, 0}, 0x8000, 14},
    {"MPY R1,R2", {0x3881}, {0, 0xFFFF, 0xFFFF, 0}, 0, {0, 0xFFFF, 0xFFFE, 0x0001}, 0x0000, 52},
    {"DIV R1,R2 (overflow)", {0x3C81}, {0, 5, 5, 7}, 0, {0, 5, 5, 7}, 0x0800, 16},
    {"DIV R1,R2 (by 0)", {0x3C81}, {0, 0, 0, 7}, 0, {0, 0, 0, 7}, 0x0800, 16},
    {"DIV R1,R2", {0x3C81}, {0, 2, 1, 0}, 0x0800, {0, 2, 0x8000, 0}, 0x0000, 112},
    // Undefined words and control instructions.
    {"DATA >0000", {0x0000}, {0, 1, 2, 3}, 0, {0, 1, 2, 3}, 0x0000, 2},
    {"DATA >0C00", {0x0C00}, {0, 1, 2, 3}, 0, {0, 1, 2, 3}, 0x0000, 6},
    {"DATA >0780", {0x0781}, {0, 1, 2, 3}, 0, {0, 1, 2, 3}, 0x0000, 6},
    {"CKOF", {0x03C0}, {0, 1, 2, 3}, 0, {0, 1, 2, 3}, 0x0000, 12},
};

class InstructionTable : public ::testing::TestWithParam<Case> {};

TEST_P(InstructionTable, ResultStatusAndCycles) {
    const Case& c = GetParam();
    TestMachine m;
    m.Put(kCode, c.code);
    m.Start(kCode, kWs, c.stIn);
    for (int i = 0; i < 4; ++i) m.SetR(i, c.in[i]);
    const std::int64_t cycles = m.Step();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.R(i), c.out[i]) << c.source << " R" << i;
    EXPECT_EQ(m.S().m_st & kStatusBits, c.stOut) << c.source;
    EXPECT_EQ(cycles, c.cycles) << c.source;
    EXPECT_EQ(m.S().m_pc, kCode + 2 * c.code.size()) << c.source;
    EXPECT_EQ(m.S().m_instructionCount, 1u);
}

INSTANTIATE_TEST_SUITE_P(Tms9900, InstructionTable, ::testing::ValuesIn(kCases));

// The same instructions with the workspace in the 8-bit region (RAM of 70 ns at >A000):
// four wait states per access with every switch off, none with "Wait state #3 off".
struct WaitCase {
    const char* source;
    std::vector<std::uint16_t> code;
    int cycles16;
    int cycles8;
    int cycles8Ws3;
};

const WaitCase kWaitCases[] = {
    {"A R1,R2", {0xA081}, 14, 26, 14},
    {"MOV *R1+,R2", {0xC0B1}, 18, 38, 18},
    {"LI R1,>1234", {0x0201, 0x1234}, 12, 16, 12},
    {"SRA R1,2", {0x0821}, 16, 24, 16},
    {"MPY R1,R2", {0x3881}, 52, 68, 52},
    {"JMP $", {0x10FF}, 10, 10, 10},
    {"BLWP @>0200", {0x0420, 0x0200}, 28, 40, 28},
};

class WaitStateTable : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitStateTable, CyclesPerRegion) {
    const WaitCase& c = GetParam();
    for (int variant = 0; variant < 3; ++variant) {
        TestMachine m;
        m.AddRam();
        const int ws = variant == 0 ? kWs : 0xA000;
        m.Put(kCode, c.code);
        m.Put(0x0200, {static_cast<std::uint16_t>(ws + 0x40), 0x0300});  // BLWP vector
        m.Start(kCode, ws);
        m.SetR(1, static_cast<std::uint16_t>(ws + 0x20));
        if (variant == 2) m.S().WriteCru(0x0404, 1, 1, 1);  // "Wait state #3 off"
        const int expected[] = {c.cycles16, c.cycles8, c.cycles8Ws3};
        EXPECT_EQ(m.Step(), expected[variant]) << c.source << " variant " << variant;
    }
}

INSTANTIATE_TEST_SUITE_P(Tms9900, WaitStateTable, ::testing::ValuesIn(kWaitCases));

struct JumpCase {
    const char* source;
    std::uint16_t opcode;
    std::uint16_t st;
    bool taken;
};

const JumpCase kJumps[] = {
    {"JMP", 0x1002, 0x0000, true},  {"JLT", 0x1102, 0x0000, true},  {"JLT", 0x1102, 0x4000, false},
    {"JLT", 0x1102, 0x2000, false}, {"JLE", 0x1202, 0x2000, true},  {"JLE", 0x1202, 0x8000, false},
    {"JEQ", 0x1302, 0x2000, true},  {"JEQ", 0x1302, 0x0000, false}, {"JHE", 0x1402, 0x8000, true},
    {"JHE", 0x1402, 0x2000, true},  {"JHE", 0x1402, 0x4000, false}, {"JGT", 0x1502, 0x4000, true},
    {"JGT", 0x1502, 0x8000, false}, {"JNE", 0x1602, 0x0000, true},  {"JNE", 0x1602, 0x2000, false},
    {"JNC", 0x1702, 0x0000, true},  {"JNC", 0x1702, 0x1000, false}, {"JOC", 0x1802, 0x1000, true},
    {"JNO", 0x1902, 0x0000, true},  {"JNO", 0x1902, 0x0800, false}, {"JL", 0x1A02, 0x0000, true},
    {"JL", 0x1A02, 0x2000, false},  {"JH", 0x1B02, 0x8000, true},   {"JH", 0x1B02, 0x0000, false},
    {"JOP", 0x1C02, 0x0400, true},  {"JOP", 0x1C02, 0x0000, false},
};

class JumpTable : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpTable, TakenOrNot) {
    const JumpCase& c = GetParam();
    TestMachine m;
    m.Put(kCode, {c.opcode});
    m.Start(kCode, kWs, c.st);
    const std::int64_t cycles = m.Step();
    EXPECT_EQ(m.S().m_pc, c.taken ? kCode + 6 : kCode + 2) << c.source;
    EXPECT_EQ(cycles, c.taken ? 10 : 8) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Tms9900, JumpTable, ::testing::ValuesIn(kJumps));

// CRU instructions with R12 = >0400 (the console's bits): the bits read, the status and the
// cycles.  The CRU accesses add no cycles of their own.
struct CruCase {
    const char* source;
    std::uint16_t opcode;
    std::uint16_t r1;
    std::uint16_t cruIn;  // the console's input bits 0-15 before
    std::uint16_t stIn;
    std::uint16_t r1Out;
    std::uint16_t stOut;  // ST bits >FC00 after
    int cycles;
};

const CruCase kCruCases[] = {
    {"SBO 0", 0x1D00, 0, 0, 0, 0, 0x0000, 10},
    {"SBZ 0", 0x1E00, 0, 0, 0xFC00, 0, 0xFC00, 10},
    {"TB 1 (set)", 0x1F01, 0, 0x0002, 0, 0, 0x2000, 10},
    {"TB 1 (clear)", 0x1F01, 0, 0xFFFD, 0xE000, 0, 0xC000, 10},
    // LDCR of 1 to 8 bits compares the byte and sets OP from it; 9 to 16 bits the word.
    {"LDCR R1,8", 0x3201, 0x8100, 0, 0x2400, 0x8100, 0x8000, 2 + 2 + 14 + 16},
    {"LDCR R1,3", 0x30C1, 0x0700, 0, 0, 0x0700, 0xC400, 2 + 2 + 14 + 6},
    {"LDCR R1,0 (16, OP kept)", 0x3001, 0x0001, 0, 0x0400, 0x0001, 0xC400, 2 + 2 + 14 + 32},
    {"LDCR R1,0 (zero)", 0x3001, 0x0000, 0, 0xC000, 0x0000, 0x2000, 2 + 2 + 14 + 32},
    // STCR: bits above the count are 0; up to 8 bits they replace the high byte only.
    {"STCR R1,7", 0x35C1, 0x0055, 0x0081, 0, 0x0155, 0xC400, 2 + 2 + 2 + 34},
    {"STCR R1,8", 0x3601, 0xFF55, 0xFF00, 0x0400, 0x0055, 0x2000, 2 + 2 + 2 + 36},
    {"STCR R1,9", 0x3641, 0xFFFF, 0xFFFF, 0, 0x01FF, 0xC000, 2 + 2 + 2 + 50},
    {"STCR R1,15", 0x37C1, 0, 0xFFFF, 0, 0x7FFF, 0xC000, 2 + 2 + 2 + 50},
    {"STCR R1,0 (16)", 0x3401, 0, 0x8001, 0x0400, 0x8001, 0x8400, 2 + 2 + 2 + 52},
};

class CruTable : public ::testing::TestWithParam<CruCase> {};

TEST_P(CruTable, BitsStatusAndCycles) {
    const CruCase& c = GetParam();
    TestMachine m;
    m.Put(kCode, {c.opcode});
    m.Start(kCode, kWs, c.stIn);
    m.SetR(1, c.r1);
    m.SetR(12, 0x0400);
    m.S().WriteCru(0x0400, c.cruIn, 16, 0);
    const std::int64_t cycles = m.Step();
    EXPECT_EQ(m.R(1), c.r1Out) << c.source;
    EXPECT_EQ(m.S().m_st & kStatusBits, c.stOut) << c.source;
    EXPECT_EQ(cycles, c.cycles) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Tms9900, CruTable, ::testing::ValuesIn(kCruCases));

TEST(CruOutput, LdcrSendsTheByteOrTheWordLowBitsFirst) {
    TestMachine m;
    m.Put(kCode, {0x3201, 0x3001});  // LDCR R1,8 / LDCR R1,0
    m.Start(kCode, kWs);
    m.SetR(1, 0xA55A);
    m.SetR(12, 0x0400);
    m.Step();
    EXPECT_EQ(m.S().ReadCru(0x0400, 8, 1), 0xA5);
    m.Step();
    EXPECT_EQ(m.S().ReadCru(0x0400, 16, 1), 0xA55A);
}

class Interpreter : public ::testing::Test {
protected:
    TestMachine m;
};

TEST_F(Interpreter, ByteOperandsUseTheAddressedHalfAndAutoIncrementByOperandSize) {
    // AB R1,@>8321: the odd byte of >8320 (>34) plus >F0 gives >24 with a carry,
    // plus >0F gives >43 without; the high byte >12 takes no part.
    for (auto [source, sum, st] : {std::tuple{0xF000, 0x1224, 0xD000}, std::tuple{0x0F00, 0x1243, 0xC400}}) {
        TestMachine t;
        t.Put(kCode, {0xB801, 0x8321});
        t.Put(0x8320, {0x1234});
        t.Start(kCode, kWs);
        t.SetR(1, static_cast<std::uint16_t>(source));
        EXPECT_EQ(t.Step(), 16);
        EXPECT_EQ(t.Word(0x8320), sum);
        EXPECT_EQ(t.S().m_st & kStatusBits, st);
    }
    // MOVB *R1+,*R2: even source byte into the odd destination byte.
    m.Put(kCode, {0xD4B1});  // MOVB *R1+,*R2
    m.Put(0x8320, {0xAB00, 0x1122});
    m.Start(kCode, kWs);
    m.SetR(1, 0x8320);
    m.SetR(2, 0x8323);
    m.Step();
    EXPECT_EQ(m.Word(0x8322), 0x11AB);
    EXPECT_EQ(m.R(1), 0x8321);

    // *R1+ adds 2 for word operands, LDCR of 8 bits adds 1, of 16 bits adds 2.
    struct { const char* source; std::uint16_t opcode; std::uint16_t r1After; } incs[] = {
        {"MOV *R1+,R2", 0xC0B1, 0x8322}, {"MPY *R1+,R2", 0x38B1, 0x8322},
        {"DIV *R1+,R2", 0x3CB1, 0x8322}, {"LDCR *R1+,8", 0x3231, 0x8321},
        {"LDCR *R1+,0", 0x3031, 0x8322},
    };
    for (const auto& inc : incs) {
        TestMachine t;
        t.Put(kCode, {inc.opcode});
        t.Put(0x8320, {0x0001});
        t.Start(kCode, kWs);
        t.SetR(1, 0x8320);
        t.SetR(2, 0x0000);
        t.Step();
        EXPECT_EQ(t.R(1), inc.r1After) << inc.source;
    }
}

TEST_F(Interpreter, XChainsExecuteTheTargetInstruction) {
    // X R0 with R0 = X R1 and R1 = MOV R2,R3.
    m.Put(kCode, {0x0480});
    m.Start(kCode, kWs);
    m.SetR(0, 0x0481);
    m.SetR(1, 0xC0C2);
    m.SetR(2, 0x5555);
    const std::int64_t cycles = m.Step();
    EXPECT_EQ(m.R(3), 0x5555);
    EXPECT_EQ(cycles, 8 + 8 + 6 + 6 * 2);
    EXPECT_EQ(m.S().m_instructionCount, 1u);
    EXPECT_EQ(m.S().m_pc, kCode + 2);

    // An executed LI takes its immediate from the words after the X instruction.
    TestMachine t;
    t.Put(kCode, {0x0480, 0xBEEF});  // X R0 / DATA >BEEF
    t.Start(kCode, kWs);
    t.SetR(0, 0x0205);  // LI R5,...
    t.Step();
    EXPECT_EQ(t.R(5), 0xBEEF);
    EXPECT_EQ(t.S().m_pc, kCode + 4);
}

TEST_F(Interpreter, BlwpXopAndRtwpSwitchContexts) {
    // BLWP @>0200 with vector (>8340, >0300); then RTWP back.
    m.Put(kCode, {0x0420, 0x0200});
    m.Put(0x0200, {0x8340, 0x0300});
    m.Put(0x0300, {0x0380});
    m.Start(kCode, kWs, 0x2003);
    m.Step();
    EXPECT_EQ(m.S().m_wp, 0x8340);
    EXPECT_EQ(m.S().m_pc, 0x0300);
    EXPECT_EQ(m.R(13), kWs);
    EXPECT_EQ(m.R(14), kCode + 4);
    EXPECT_EQ(m.R(15), 0x2003);
    m.S().m_st = 0;
    m.Step();
    EXPECT_EQ(m.S().m_wp, kWs);
    EXPECT_EQ(m.S().m_pc, kCode + 4);
    EXPECT_EQ(m.S().m_st, 0x2003);

    // XOP @>1234,1: vector at >0044; the source address goes to the new R11; X set.
    TestMachine t;
    t.Put(kCode, {0x2C60, 0x1234});
    t.Put(0x0044, {0x8360, 0x0400});
    t.Start(kCode, kWs, 0x8001);
    const std::int64_t cycles = t.Step();
    EXPECT_EQ(t.S().m_wp, 0x8360);
    EXPECT_EQ(t.S().m_pc, 0x0400);
    EXPECT_EQ(t.R(11), 0x1234);
    EXPECT_EQ(t.R(15), 0x8001);
    EXPECT_EQ(t.S().m_st, 0x8001 | 0x0200);
    EXPECT_EQ(cycles, 2 + 4 + 2 + 8 + 2 + 20);

    // BL saves the return address in R11; B jumps to the effective address.
    TestMachine b;
    b.Put(kCode, {0x06A0, 0x0180});  // BL @>0180
    b.Put(0x0180, {0x045B});         // B *R11
    b.Start(kCode, kWs);
    b.Step();
    EXPECT_EQ(b.S().m_pc, 0x0180);
    EXPECT_EQ(b.R(11), kCode + 4);
    b.Step();
    EXPECT_EQ(b.S().m_pc, kCode + 4);
}

TEST_F(Interpreter, LimiAndRsetChangeOnlyTheMask) {
    m.Put(kCode, {0x0300, 0xFFF2, 0x0360});  // LIMI >FFF2 / RSET
    m.Start(kCode, kWs, 0xF400);
    EXPECT_EQ(m.Step(), 2 + 2 + 12);
    EXPECT_EQ(m.S().m_st, 0xF402);
    m.Step();
    EXPECT_EQ(m.S().m_st, 0xF400);
}

TEST_F(Interpreter, CompareByteWritesNothing) {
    // CB @>8320,@>8322 with a trace that sees every access: no write reaches the bus.
    struct Hooks : CBusHooks {
        int writes = 0;
        void LogMemory(int, int write, int, int, int, int) override { writes += write; }
    } hooks;
    CDebugContext ctx;
    ctx.m_traceOn = true;
    ctx.m_pHooks = &hooks;
    m.S().SetContext(&ctx);
    m.Put(kCode, {0x9820, 0x8320, 0x8322});
    m.Put(0x8320, {0x1200, 0x1200});
    m.Start(kCode, kWs);
    m.Step();
    EXPECT_EQ(hooks.writes, 0);
    EXPECT_EQ(m.S().m_st & 0x2000, 0x2000);
    m.S().SetContext(nullptr);
}

TEST_F(Interpreter, InterruptsAreTakenAfterAnInstructionWithinTheMask) {
    TestInterruptCard* irq = m.AddInterrupts();
    m.Put(0x0004, {0x8380, 0x0800});       // level-1 vector
    m.Put(kCode, {0x0300, 0x0002, 0x1000});  // LIMI 2 / NOP
    m.Start(kCode, kWs, 0);
    irq->m_request = 1;
    m.Step();  // LIMI 2: the request is taken right after it
    EXPECT_EQ(m.S().m_wp, 0x8380);
    EXPECT_EQ(m.S().m_pc, 0x0800);
    EXPECT_EQ(m.R(14), kCode + 4);
    EXPECT_EQ(m.R(15), 0x0002);
    EXPECT_EQ(m.S().m_st & 0x000F, 2);  // the mask is not lowered

    // With mask 0 the request waits.
    TestMachine t;
    TestInterruptCard* irq2 = t.AddInterrupts();
    t.Put(0x0004, {0x8380, 0x0800});
    t.Put(kCode, {0x1000});
    t.Start(kCode, kWs, 0);
    irq2->m_request = 1;
    t.Step();
    EXPECT_EQ(t.S().m_pc, kCode + 2);
}

TEST_F(Interpreter, IdleRepeatsUntilAnInterruptAndReturnsToTheIdle) {
    TestInterruptCard* irq = m.AddInterrupts();
    m.Put(0x0004, {0x8380, 0x0800});
    m.Put(kCode, {0x0340});  // IDLE
    m.Put(0x0800, {0x0380});  // RTWP
    m.Start(kCode, kWs, 0x0001);
    EXPECT_EQ(m.Step(), 2 + 10);
    EXPECT_TRUE(m.S().m_idle);
    EXPECT_EQ(m.S().m_pc, kCode);
    EXPECT_EQ(m.Step(), 10);  // no fetch while idle
    EXPECT_EQ(m.S().m_instructionCount, 1u);
    const std::int64_t time = m.S().m_timeNs;
    irq->m_request = 1;
    m.Step();
    EXPECT_GT(m.S().m_timeNs, time);
    EXPECT_FALSE(m.S().m_idle);
    EXPECT_EQ(m.S().m_pc, 0x0800);
    EXPECT_EQ(m.R(14), kCode);  // the IDLE's own address
    irq->m_request = 0;
    m.Step();  // RTWP back to the IDLE, which idles again
    EXPECT_EQ(m.S().m_pc, kCode);
    m.Step();
    EXPECT_TRUE(m.S().m_idle);
}

TEST_F(Interpreter, CruInstructionsAddressR12PlusTwiceTheDisplacement) {
    // SBO at R12 = >0400 + displacements reach the console's output bits.
    m.Put(kCode, {0x1D01, 0x1E01, 0x1F01, 0x3080, 0x3481});  // SBO 1/SBZ 1/TB 1/LDCR R0,2/STCR R1,2
    m.Start(kCode, kWs);
    m.SetR(12, 0x0402);
    m.Step();
    EXPECT_EQ(m.S().ReadCru(0x0404, 1, 1), 1);
    m.Step();
    EXPECT_EQ(m.S().ReadCru(0x0404, 1, 1), 0);
    m.S().WriteCru(0x0404, 1, 1, 0);  // input bit 2 of the console
    m.Step();
    EXPECT_EQ(m.S().m_st & 0x2000, 0x2000);
    m.SetR(0, 0x0003);
    m.Step();  // LDCR R0,2 (word operand: the low bits)... of the high byte
    // A 2-bit LDCR takes the byte operand: the high byte of R0 (0) goes out.
    EXPECT_EQ(m.S().ReadCru(0x0402, 2, 1), 0);
    m.S().WriteCru(0x0402, 2, 2, 0);
    m.SetR(1, 0x00FF);
    m.Step();  // STCR R1,2: the bits replace the high byte
    EXPECT_EQ(m.R(1), 0x02FF);

    // Negative displacement: SBO >FF at R12 = >0402 sets the bit at >0400.
    TestMachine t;
    t.Put(kCode, {0x1DFF});
    t.Start(kCode, kWs);
    t.SetR(12, 0x0402);
    t.Step();
    EXPECT_EQ(t.S().ReadCru(0x0400, 1, 1), 1);
}

TEST(Machine, ResetLoadsTheConsoleRomVectorAndKeepsWhatItsKindSays) {
    TempFolder folder;
    {
        std::vector<std::uint8_t> rom(0x2000, 0);
        rom[0] = 0x83; rom[1] = 0xE0; rom[2] = 0x00; rom[3] = 0x24;
        FILE* f = std::fopen((folder.Path() / "ConsoleRom.bin").c_str(), "wb");
        std::fwrite(rom.data(), 1, rom.size(), f);
        std::fclose(f);
    }
    CSimulator sim(folder.Path());
    EXPECT_EQ(sim.m_wp, 0x83E0);
    EXPECT_EQ(sim.m_pc, 0x0024);
    EXPECT_EQ(sim.m_st, 0);

    sim.m_wp = 1; sim.m_pc = 2; sim.m_st = 3; sim.m_idle = 1;
    sim.Reset(2);  // peripheral box: registers stay, idle ends
    EXPECT_EQ(sim.m_wp, 1);
    EXPECT_EQ(sim.m_pc, 2);
    EXPECT_EQ(sim.m_st, 3);
    EXPECT_EQ(sim.m_idle, 0);

    sim.m_idle = 1;
    sim.m_console->m_gromAddress = 0x1234;
    sim.Reset(0);  // soft: vector, idle and devices stay
    EXPECT_EQ(sim.m_wp, 0x83E0);
    EXPECT_EQ(sim.m_idle, 1);
    EXPECT_EQ(sim.m_console->m_gromAddress, 0x1234);
    sim.Reset(1);
    EXPECT_EQ(sim.m_console->m_gromAddress, 0);
    EXPECT_EQ(sim.m_idle, 0);
}

TEST(Machine, TakeInterruptHonoursTheMaskUnlessForcedOrLoad) {
    TestMachine m;
    m.S().InstallDevice(CSimulator::slotMem32k, nullptr);
    m.Put(0x0004, {0x8380, 0x0800});
    m.Put(0xFFFC, {0x83A0, 0x0900});  // no device at >FFFC: reads 0
    m.Start(kCode, kWs, 0);
    m.S().TakeInterrupt(1, 0);
    EXPECT_EQ(m.S().m_pc, kCode);
    m.S().TakeInterrupt(1, 1);
    EXPECT_EQ(m.S().m_pc, 0x0800);
    EXPECT_EQ(m.S().m_wp, 0x8380);
    EXPECT_EQ(m.R(13), kWs);
    m.S().m_st = 0x0003;
    m.S().TakeInterrupt(-1, 0);  // LOAD is never refused
    EXPECT_EQ(m.S().m_wp, 0);
    EXPECT_EQ(m.S().m_pc, 0);
    EXPECT_EQ(m.S().m_st, 0x0003);
}

TEST(Machine, TimeFollowsTheClockPeriodOrTheHighSpeedBit) {
    TestMachine m;
    m.S().m_console->m_clockPeriod = 0;
    m.S().AdvanceTime(10);
    EXPECT_EQ(m.S().m_timeNs, 3330);
    m.S().WriteCru(0x0022, 1, 1, 1);  // "High speed" is a 9901 bit: nobody answers here
    m.S().m_console->m_highSpeedAddress = 0x0410;
    m.S().WriteCru(0x0410, 1, 1, 1);  // console output bit 8
    m.S().AdvanceTime(10);
    EXPECT_EQ(m.S().m_timeNs, 3330 + 2500);
    m.S().m_console->m_clockPeriod = 100;
    m.S().AdvanceTime(10);
    EXPECT_EQ(m.S().m_timeNs, 3330 + 2500 + 1000);
}

TEST(Machine, NmiDetectorFiresOncePerRequest) {
    TestMachine m;
    TestInterruptCard* irq = m.AddInterrupts();
    CConsoleCard& console = *m.S().m_console;
    console.m_nmiAddress = 0x0408;  // console output bit 4
    m.S().WriteCru(0x0408, 1, 1, 1);
    EXPECT_EQ(m.S().PendingInterrupt(), 0);  // no request: stays armed
    irq->m_request = 1;
    EXPECT_EQ(m.S().PendingInterrupt(), -1);
    EXPECT_EQ(console.m_nmiState, 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.S().PendingInterrupt(), 1);  // fired: no LOAD again
    irq->m_request = 0;
    EXPECT_EQ(m.S().PendingInterrupt(), 0);
    EXPECT_EQ(console.m_nmiState, 1);
    irq->m_request = 1;
    EXPECT_EQ(m.S().PendingInterrupt(), -1);  // a new request fires again
    // With the switch bit off the request is an ordinary interrupt.
    irq->m_request = 0;
    m.S().PendingInterrupt();
    m.S().WriteCru(0x0408, 0, 1, 1);
    irq->m_request = 1;
    EXPECT_EQ(m.S().PendingInterrupt(), 1);
    // A console without the switch (state 0) never fires.
    console.m_nmiState = 0;
    m.S().WriteCru(0x0408, 1, 1, 1);
    EXPECT_EQ(m.S().PendingInterrupt(), 1);
    EXPECT_EQ(console.m_nmiState, 0);
}

}  // namespace
