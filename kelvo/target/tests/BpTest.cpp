/*
 * Sets fields on a CBp, calls Test, Evaluate, ParseHex or Serialize on it, and checks both the
 * result and the state left behind. Test takes a write flag, a condition-only flag and the machine
 * to read from. The counting and enable tests pass a null machine because their breakpoints have
 * no condition to evaluate. Condition tests go through a fixture that owns one CBpTestMachine,
 * whose memory and registers must be set before the breakpoint is tested.
 */
#include "kelvo/target/Bp.h"

#include <gtest/gtest.h>

#include "BpTestMachine.h"

namespace {

// Starts with the active flag and both enables on, so a test switches off only what it is about.
// Counting, key and size keep their defaults.
CBp MakeBp(int type, const std::string& condition = {}) {
    CBp bp;
    bp.m_type = type;
    bp.m_active = 1;
    bp.m_readEnable = 1;
    bp.m_writeEnable = 1;
    bp.m_condition = condition;
    return bp;
}

// A counting breakpoint fires on the hit that brings the counter to zero: -3 goes to -2, -1, 0
// (fires), then 1, which no longer fires.
TEST(BpCount, MinusThreeFiresOnTheThirdHitOnly) {
    CBp bp = MakeBp(CBp::tPc);
    bp.m_counting = 1;
    bp.m_counter = -3;
    std::vector<int> fired;
    for (int hit = 0; hit < 4; ++hit) fired.push_back(bp.Test(0, 0, nullptr));
    EXPECT_EQ(fired, (std::vector<int>{0, 0, 1, 0}));
}

TEST(BpCount, CounterWrapsAtTheTopOfItsRange) {
    CBp bp = MakeBp(CBp::tPc);
    bp.m_counting = 1;
    bp.m_counter = 0x7FFFFFFF;
    EXPECT_EQ(bp.Test(0, 0, nullptr), 0);
    // The minimum is written as a subtraction because 0x80000000 is an unsigned literal in C++ and
    // would give a signed/unsigned comparison.
    EXPECT_EQ(bp.m_counter, -0x7FFFFFFF - 1);
}

TEST(BpCount, InactiveBreakpointStillCountsItsHits) {
    CBp bp = MakeBp(CBp::tPc);
    bp.m_active = 0;
    bp.m_counting = 1;
    bp.m_counter = -3;
    // The third hit reaches zero, which would fire on an active breakpoint; here only the counter
    // moves.
    for (int hit = 0; hit < 3; ++hit) EXPECT_EQ(bp.Test(0, 0, nullptr), 0);
    EXPECT_EQ(bp.m_counter, 0);
}

TEST(BpEnables, ReadOnlyAccessBreakpointCountsWritesWithoutFiring) {
    CBp bp = MakeBp(CBp::tCpuMemory);
    bp.m_writeEnable = 0;
    bp.m_counting = 1;
    bp.m_counter = -1;
    EXPECT_EQ(bp.Test(1, 0, nullptr), 0);
    EXPECT_EQ(bp.m_counter, 0);
    // The write above already used up the count. Without this reset the read would count from 0 to
    // 1 and not fire.
    bp.m_counter = -1;
    EXPECT_EQ(bp.Test(0, 0, nullptr), 1);
}

TEST(BpEnables, OnlyAccessTypesLookAtTheEnables) {
    struct Case {
        int type;
        int fires;
    } cases[] = {{CBp::tPc, 1},          {CBp::tGplPc, 1}, {CBp::tCpuMemory, 0},
                 {CBp::tGrom, 0},        {CBp::tVdpMemory, 0}, {CBp::tCru, 0},
                 {CBp::tOpcode, 1},      {CBp::tGplOpcode, 1}};
    for (const Case& c : cases) {
        CBp bp = MakeBp(c.type);
        bp.m_readEnable = bp.m_writeEnable = 0;
        EXPECT_EQ(bp.Test(0, 0, nullptr), c.fires) << "type " << c.type;
    }
}

TEST(BpEnables, ConditionOnlyIgnoresCountAndActiveFlag) {
    CBp bp = MakeBp(CBp::tPc);
    bp.m_active = 0;
    bp.m_counting = 1;
    bp.m_counter = -5;
    // The second argument asks for the condition alone. The empty condition holds, so the result
    // is 1 although the breakpoint is inactive and four hits short of its count.
    EXPECT_EQ(bp.Test(0, 1, nullptr), 1);
    EXPECT_EQ(bp.m_counter, -5);
}

class BpCondition : public ::testing::Test {
protected:
    int Fires(const std::string& condition, int type = CBp::tPc) {
        // A new breakpoint for each call keeps counter and old value from leaking between
        // conditions; only the machine state carries over.
        CBp bp = MakeBp(type, condition);
        return bp.Test(0, 0, &m);
    }
    CBpTestMachine m;
};

// Numbers in conditions are hexadecimal, and masked bits stay in place: {LSB} turns 3412 into
// 0012, {MSB} into 3400, and {0FF0} turns 3129 into 0120.
TEST_F(BpCondition, MasksApplyToBothSides) {
    struct Case {
        const char* condition;
        int word8300;
        int fires;
    } cases[] = {
        {"{LSB}@8300 == 12", 0x3412, 1},
        {"{LSB}@8300 == 12", 0x1234, 0},
        {"{MSB}@8300 == 3400", 0x3412, 1},
        {"{0FF0}@8300 == 0120", 0x3129, 1},
        {"{0FF0 @8300 == 0120", 0x3129, 1},  // "}" may be missing
        {"@8300", 0x0001, 1},                // no operator: not zero
        {"@8300", 0x0000, 0},
        {"@8300 = 1", 0x0001, 0},            // no such operator
        {"@8300 == 1 trailing text", 0x0001, 1},
    };
    for (const Case& c : cases) {
        m.SetWord(0x8300, c.word8300);
        EXPECT_EQ(Fires(c.condition), c.fires) << c.condition << " with " << c.word8300;
    }
}

TEST_F(BpCondition, ByteMaskOnVdpMemory) {
    m.vdp[0x0800] = 0x41;
    EXPECT_EQ(Fires("{BYTE}V0800 == 4100"), 1);
    // The byte at 0800 is compared as the high half of a word, 4100. The mask also strips the
    // right side, so 41 becomes 0 and matches only when the byte itself is 0, as the last check
    // shows.
    EXPECT_EQ(Fires("{BYTE}V0800 == 41"), 0);
    m.vdp[0x0800] = 0x00;
    EXPECT_EQ(Fires("{BYTE}V0800 == 41"), 1);
}

// A sign written before the right operand selects the signed compare. With R2 = FFFF, "R2 < +1"
// compares -1 with 1 and fires, while "R2 < 1" compares 65535 with 1 and does not.
TEST_F(BpCondition, SignedCompareOnlyWithSignedRightOperand) {
    struct Case {
        const char* condition;
        int r2;
        int fires;
    } cases[] = {
        {"R2 >= -1", 0xFFFF, 1}, {"R2 >= -1", 0x0001, 1}, {"R2 >= -1", 0x8000, 0},
        {"R2 >= 1", 0xFFFF, 1},  {"R2 >= 1", 0x0000, 0},  {"R2 < +1", 0xFFFF, 1},
        {"R2 < 1", 0xFFFF, 0},   {"R2 <= 7FFF", 0x8000, 0}, {"R2 > 7FFF", 0x8000, 1},
        {"R2 != 5", 0x0005, 0},
    };
    for (const Case& c : cases) {
        m.SetRegister(2, c.r2);
        EXPECT_EQ(Fires(c.condition), c.fires) << c.condition << " with " << c.r2;
    }
}

TEST_F(BpCondition, UnarySignsAndRegisterOperands) {
    m.SetRegister(0, 0);
    m.SetRegister(15, 0x1234);
    m.SetRegister(1, 0xBEEF);
    m.pc = 0xA000;
    m.st = 0x2000;
    m.gromAddress = 0x6011;
    m.vdpStatus = 0x80;
    m.vdpAddress = 0x0123;
    m.vdpRegisters[7] = 0xF5;
    // Negative numbers wrap to 16 bits: -4111 is 10000 - 4111 = BEEF, the value in R1. R1 and R15
    // hold different values, so taking "R15" for R1 would show.
    const char* firing[] = {"~R0 == FFFF", "-1 == FFFF",    "R15 == 1234", "R1 == BEEF",
                            "PC == A000",  "ST == 2000",    "WS == 8300",  "GA == 6011",
                            "VS == 80",    "VA == 123",     "VR7 == F5",   "R1 == -4111"};
    for (const char* c : firing) EXPECT_EQ(Fires(c), 1) << c;
}

TEST_F(BpCondition, AddressFormsPagesAndDevices) {
    m.SetWord(0x8300, 0xA000);
    m.SetWord(0xA000, 0x1234);
    m.SetWord(0xA004, 0x5678);
    m.SetRegister(1, 4);
    EXPECT_EQ(Fires("*8300 == A000"), 1);  // the operand of "*" is the address
    EXPECT_EQ(Fires("@A000(R1) == 5678"), 1);
    EXPECT_EQ(Fires("A000(R1) == A004"), 1);  // a plain number is a literal
    // Two reads in a row: @8300 gives A000, and the star then reads the word at A000, 1234.
    EXPECT_EQ(Fires("*@8300 == 1234"), 1);

    // These rows check the request that reaches the machine, not whether the condition holds. The
    // expected fields are space, address, count, device and page, with -1 for no page. Inside
    // brackets, *@8300 yields A000, the word at 8300, and not 1234 as it does as an operand.
    struct Case {
        const char* condition;
        CBpTestMachine::Read read;
    } cases[] = {
        {"3:A000 == 0", {0, 0xA000, 2, 0, 3}},
        {"@4000[1300] == AA55", {0, 0x4000, 2, 0x1300, -1}},
        {"@6000[CARTRIDGE]", {0, 0x6000, 2, 9, -1}},
        {"G9804:0030 == 0", {2, 0x0030, 2, 0, 0x9804}},
        {"V0800[*@8300] == 0", {1, 0x0800, 2, 0xA000, -1}},
        // In GROM the block read takes the GROM device number: the cartridge port is 3.
        {"G9800:6000[CARTRIDGE] == 0", {2, 0x6000, 2, 3, 0x9800}},
        {"G0010[1700] == 0", {2, 0x0010, 2, 0x1700, -1}},
    };
    for (const Case& c : cases) {
        // Cleared so that a condition that reads nothing fails the assertion instead of passing on
        // the previous row's request.
        m.reads.clear();
        Fires(c.condition);
        ASSERT_FALSE(m.reads.empty()) << c.condition;
        // The last request is the operand itself; reads needed to work out a bracketed device come
        // before it.
        const auto& r = m.reads.back();
        EXPECT_EQ(r.space, c.read.space) << c.condition;
        EXPECT_EQ(r.address, c.read.address) << c.condition;
        EXPECT_EQ(r.count, 2) << c.condition;
        EXPECT_EQ(r.device, c.read.device) << c.condition;
        EXPECT_EQ(r.page, c.read.page) << c.condition;
    }
}

// A CRU address is twice its bit number, and the first bit becomes the lowest. Input bits 0 and 3
// give 1 + 8 = 9; output bit 1 gives 2. A remote breakpoint sees 0 for the same output bits.
TEST_F(BpCondition, CruBits) {
    m.cruIn[0x1300 / 2] = 1;
    m.cruIn[0x1300 / 2 + 3] = 1;
    m.cruOut[0x1300 / 2 + 1] = 1;
    EXPECT_EQ(Fires("U1300 == 9"), 1);
    EXPECT_EQ(Fires("W1300 == 2"), 1);
    EXPECT_EQ(Fires("W1300 == 0", CBp::tRemotePc), 1);
}

TEST_F(BpCondition, RemoteBreakpointHasNoVdpAddressOrRegisters) {
    m.vdpAddress = 0;
    EXPECT_EQ(Fires("VA == 0", CBp::tPc), 1);
    // The address is 0, yet comparing it with 0 does not fire, so the operand counts as failed and
    // not as zero.
    EXPECT_EQ(Fires("VA == 0", CBp::tRemotePc), 0);
    EXPECT_EQ(Fires("VR1 == 0", CBp::tRemotePc), 0);
}

TEST_F(BpCondition, FailedReadsNeverFire) {
    m.failReads = true;
    // Memory is all zero, so this would fire if a failed read were taken as 0. R0 fails as well
    // because workspace registers are read through device memory.
    EXPECT_EQ(Fires("@8300 == 0"), 0);
    EXPECT_EQ(Fires("R0 == 0"), 0);
    EXPECT_EQ(Fires("1 == @8300"), 0);
    EXPECT_EQ(Fires("@8300[SAMS"), 0);  // unclosed qualifier
    m.failReads = false;
    m.reads.clear();
    // SAMS has number 4, below the first GROM device number, so the condition fails before any
    // read is requested.
    EXPECT_EQ(Fires("G6000[SAMS] == 0"), 0);  // a device without GROM
    EXPECT_TRUE(m.reads.empty());
    CBp bp = MakeBp(CBp::tPc, "PC == 0");
    EXPECT_EQ(bp.Test(0, 0, nullptr), 0);  // no machine to read
    EXPECT_EQ(Fires(""), 1);
}

TEST_F(BpCondition, DeepNestingFromADamagedListDoesNotFire) {
    m.SetWord(0x0000, 0x0000);
    // Address 0 holds 0, so each star reads 0 again and eight levels still compare equal. At
    // 200000 levels the result is 0 although the comparison would hold, so depth is bounded; the
    // test leaves the exact limit open.
    EXPECT_EQ(Fires(std::string(8, '*') + "0 == 0"), 1);
    EXPECT_EQ(Fires(std::string(200000, '*') + "0 == 0"), 0);
    EXPECT_EQ(Fires(std::string(200000, '(') + "0 == 0"), 0);
}

TEST_F(BpCondition, OldFollowsTheLastComparison) {
    // One breakpoint is kept through the whole sequence because OLD lives in it. The third test
    // compares 8 with 7, fires and stores 8, so the fourth finds no change.
    CBp bp = MakeBp(CBp::tPc, "R1 != OLD");
    m.SetRegister(1, 7);
    bp.Test(0, 1, &m);  // entering the breakpoint primes OLD
    EXPECT_EQ(bp.m_oldValue, 7);
    EXPECT_EQ(bp.Test(0, 0, &m), 0);
    m.SetRegister(1, 8);
    EXPECT_EQ(bp.Test(0, 0, &m), 1);
    EXPECT_EQ(bp.Test(0, 0, &m), 0);

    // The "not zero" form leaves the old value alone.
    CBp plain = MakeBp(CBp::tPc, "R1");
    plain.m_oldValue = 0x55;
    EXPECT_EQ(plain.Test(0, 0, &m), 1);
    EXPECT_EQ(plain.m_oldValue, 0x55);
}

TEST_F(BpCondition, EvaluateOnTextWithoutPadding) {
    m.SetRegister(1, 0x4321);
    m.vdpRegisters[3] = 0x0E;
    CBp bp = MakeBp(CBp::tPc);
    struct Case {
        const char* text;
        int value;
        std::size_t end;
    } cases[] = {{"R1", 0x4321, 2}, {"VR3", 0x0E, 3}, {"-1", 0xFFFF, 2}, {"~", 0xFFFF, 1},
                 {"VR", 0, 1},      {"R", 0, 0},       {"", 0, 0}};
    // The position is left just behind the text that was used. A missing operand counts as 0, so
    // "~" alone gives FFFF, and "R" without a number uses up nothing.
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(bp.Evaluate(c.text, pos, &m), c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

// All digits are consumed but only the low 16 bits are kept, so 12345 gives 2345 and ends at 5. A
// lone marker is skipped and yields 0.
TEST(BpParseHex, OptionalMarkerAndBothCases) {
    struct Case {
        const char* text;
        std::size_t start;
        int value;
        std::size_t end;
    } cases[] = {{">a0F1 x", 0, 0xA0F1, 5}, {"12345", 0, 0x2345, 5}, {"xyz", 0, 0, 0},
                 {"ab", 2, 0, 2},           {">", 0, 0, 1}};
    for (const Case& c : cases) {
        std::size_t pos = c.start;
        EXPECT_EQ(CBp::ParseHex(c.text, pos), c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

TEST(BpSerialize, RecordLayoutAndRoundTrip) {
    CBp bp = MakeBp(CBp::tGrom, "G@6000 == 1");
    bp.m_key = 0x3FF06000;
    bp.m_readEnable = 0;
    bp.m_counting = 1;
    bp.m_counter = -2;
    bp.m_size = 0x10;
    bp.m_oldValue = 0xABCD;
    bp.m_savedWord = 0x1111;
    plat::CArchive out;
    bp.Serialize(out);
    // Numbers are stored low byte first and the condition follows a one-byte length, here 11. The
    // two enables differ in value so that swapping them would show. Changing the order or a width
    // makes lists already saved unreadable.
    const std::vector<std::uint8_t> expected = {
        0x00, 0x60, 0xF0, 0x3F,  // key
        1, 0, 0, 0,              // active
        1, 0, 0, 0,              // write enable
        0, 0, 0, 0,              // read enable
        1, 0, 0, 0,              // counting
        0x10, 0, 0, 0,           // size
        0xFE, 0xFF, 0xFF, 0xFF,  // counter
        4, 0, 0, 0,              // type
        0xCD, 0xAB,              // old value
        11, 'G', '@', '6', '0', '0', '0', ' ', '=', '=', ' ', '1'};
    EXPECT_EQ(out.Data(), expected);

    plat::CArchive in(out.Data());
    CBp back;
    back.Serialize(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(back.m_key, bp.m_key);
    EXPECT_EQ(back.m_type, bp.m_type);
    EXPECT_EQ(back.m_counter, -2);
    EXPECT_EQ(back.m_condition, bp.m_condition);
    EXPECT_EQ(back.m_savedWord, 0);  // not stored
}

TEST(BpAssign, KeepsTheSavedWord) {
    CBp existing = MakeBp(CBp::tRemotePc);
    existing.m_savedWord = 0x0460;
    CBp loaded = MakeBp(CBp::tRemotePc, "R0 == 1");
    loaded.m_key = 0xA000;
    loaded.m_savedWord = 0;
    // Assignment copies the other fields but leaves the target's own saved word, so the 0 in the
    // loaded breakpoint must not replace 0460.
    existing = loaded;
    EXPECT_EQ(existing.m_savedWord, 0x0460);
    EXPECT_EQ(existing.m_condition, "R0 == 1");
    EXPECT_EQ(existing.m_key, 0xA000u);
}

}  // namespace
