/*
 * Drives the TMS9901 card directly through its CRU reads and writes, without a simulator, and
 * checks its registers after each step. CRU addresses are twice the bit number, and the side
 * argument picks the output latches (1) or the input pins (0). Bit 0 selects between interrupt
 * mode and clock mode, which changes what the other bits mean, so the order of writes matters in
 * the timer tests. Key presses go into a shared key table that the chip scans when a row is read.
 * The last tests call the keyboard translation by itself, where a set bit means a pressed key, the
 * opposite of the level read through the CRU.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "kelvo/target/Tms9901Card.h"
#include "platform/KeyState.h"

namespace {

class Tms9901Test : public ::testing::Test {
protected:
    // The key table is registered by pointer and belongs to the fixture, so TearDown has to
    // withdraw it before the fixture is destroyed.
    void SetUp() override { plat::SetKeys(&keys); }
    void TearDown() override { plat::SetKeys(nullptr); }

    int Write(int cru, int value, int bits = 1, int side = 1) {
        return chip.CruWrite(cru, value, bits, side);
    }
    // The value starts at -1 and the return code is checked here, so an access the chip does not
    // answer fails the test at once.
    int Read(int cru, int bits = 1, int side = 0) {
        int value = -1;
        EXPECT_EQ(chip.CruRead(cru, value, bits, side), 1);
        return value;
    }
    // Rows 0-7 of a keyboard column as STCR reads them: 0 where a key is down.
    int Rows(int column) {
        // Bits 18 to 20 select the column and bits 3 to 10 return its rows. The column must be
        // written first, because the read scans the column selected at that moment.
        Write(0x0024, column, 3);
        return Read(0x0006, 8);
    }
    // Clock mode with the given start value, then back to interrupt mode.
    void StartTimer(int count) {
        // Bit 0 enters clock mode and bits 1 to 14 take the count, so a count of 2 is written as
        // 5. Fifteen bits stop short of bit 15, where a 0 in clock mode would reset the chip. The
        // second write leaves clock mode, which loads the decrementer.
        Write(0x0000, 1 + count * 2, 15);
        Write(0x0000, 0);
    }
    void Run(long cycles) {
        // Fourteen is no divisor of 64, so decrementer steps fall inside a tick and the prescaler
        // has to carry the remainder. The second argument is the same time in nanoseconds, at 333
        // a cycle.
        for (; cycles >= 14; cycles -= 14) chip.Tick(14, 14 * 333);
        if (cycles) chip.Tick(static_cast<int>(cycles), cycles * 333);
    }

    plat::KeyTable keys;
    C9901Card chip;
};

// Kinds 1 and 3 clear everything the chip resets, kind 4 does the same but keeps the clock
// register, and kinds 0 and 2 change nothing. The decrementer, read register and prescaler survive
// all five. Each field is preset to a value unlike its reset value, so that a field left alone can
// be told from one that was reset.
TEST_F(Tms9901Test, ResetKinds) {
    struct Case {
        int kind;
        bool resets;
        bool clearsClock;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, false}, {3, true, true}, {4, true, false}};
    for (const Case& c : cases) {
        chip.m_cruOut = 0x12345679;
        chip.m_cruIn = 0;
        chip.m_clockRegister = 0x0100;
        chip.m_pinDirections = 5;
        chip.m_interrupt = 1;
        chip.m_timerExpiries = 1;
        chip.m_decrementer = 0x0033;
        chip.m_readRegister = 0x0044;
        chip.m_prescaler = 7;
        chip.Reset(c.kind);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(chip.m_cruOut, c.resets ? 0u : 0x12345679u);
        // Input bits 1 to 12 come up high, which is the inactive level of the interrupt lines.
        EXPECT_EQ(chip.m_cruIn, c.resets ? 0xF8031FFEu : 0u);
        EXPECT_EQ(chip.m_pinDirections, c.resets ? 0 : 5);
        EXPECT_EQ(chip.m_interrupt, c.resets ? 0u : 1u);
        EXPECT_EQ(chip.m_timerExpiries, c.resets ? 0u : 1u);
        EXPECT_EQ(chip.m_clockRegister, c.clearsClock ? 0 : 0x0100);
        EXPECT_EQ(chip.m_decrementer, 0x0033);
        EXPECT_EQ(chip.m_readRegister, 0x0044);
        EXPECT_EQ(chip.m_prescaler, 7u);
    }
}

// The address is taken modulo >40 and halved: >0044 leaves >04, bit 2, as does >03C4, and >03FE
// leaves >3E, bit 31.
TEST_F(Tms9901Test, BitsRepeatEveryFortyHexBelowFourHundred) {
    EXPECT_EQ(Write(0x0044, 1), 1);  // bit 2
    EXPECT_EQ(Read(0x0004, 1, 1), 1);
    EXPECT_EQ(Read(0x03C4, 1, 1), 1);
    EXPECT_EQ(Write(0x03FE, 1), 1);  // bit 31 = P15
    EXPECT_EQ(chip.m_cruOut >> 31, 1u);
    int value = 0;
    // From >0400 on the chip returns 0, meaning it did not answer, so the address is free for
    // another card.
    EXPECT_EQ(chip.CruWrite(0x0400, 1, 1, 1), 0);
    EXPECT_EQ(chip.CruRead(0x0400, value, 1, 0), 0);
    // The switched-on word and CRU base play no part.
    chip.m_switchedOn = 0;
    chip.m_cruBase = 0x1300;
    EXPECT_EQ(Write(0x0002, 1), 1);
}

TEST_F(Tms9901Test, MultiBitAccessIsRightAligned) {
    // Binary 101 put down from bit 1 sets bits 1 and 3, hence >A in the full word; reading three
    // bits from the same address shifts it back to 5.
    EXPECT_EQ(Write(0x0002, 0x5, 3), 1);  // mask bits 1 and 3
    EXPECT_EQ(chip.m_cruOut, 0x0000000Au);
    EXPECT_EQ(Read(0x0000, 16, 1), 0x000A);
    EXPECT_EQ(Read(0x0002, 3, 1), 0x5);
    // Output pins read back on the input side.
    Write(0x0030, 0xA5, 8);  // P8 to P15
    EXPECT_EQ(Read(0x0030, 8, 0), 0xA5);
    // Writing a pin makes it an output whatever the value: >A5 has four zero bits, yet all of P8
    // to P15 are marked.
    EXPECT_EQ(chip.m_pinDirections, 0xFF00);
}

// The fctn key and the alpha-lock line share row 4, so either one pulls it to 0. With P5 low the
// bit reads 0 whether or not the key is down, and the key can be told apart only while P5 is high.
TEST_F(Tms9901Test, AlphaLockReadsEngagedWhileP5IsLow) {
    struct Case {
        int p5;
        bool altDown;
        int expected;  // TB >000E: row 4 of column 0 (fctn), and the alpha-lock line
    } cases[] = {{1, false, 1}, {1, true, 0}, {0, false, 0}, {0, true, 0}};
    for (const Case& c : cases) {
        keys.Clear();
        if (c.altDown) keys.Press(plat::vk::Menu);
        Write(0x0024, 0, 3);
        Write(0x002A, c.p5);
        EXPECT_EQ(Read(0x000E), c.expected) << "P5 " << c.p5 << " alt " << c.altDown;
    }
}

TEST_F(Tms9901Test, ScriptedKeyReachesTheRowOfItsColumn) {
    struct Case {
        int key;
        int column, row;
    } cases[] = {
        {'A', 5, 5},  {'L', 1, 1},  {'0', 5, 3},  {'X', 1, 7},  {plat::vk::OemPlus, 0, 0},
        {103, 3, 3},  // numeric pad 7
        {plat::vk::Space, 0, 1}, {plat::vk::Return, 0, 2}, {plat::vk::Control, 0, 6},
        {plat::vk::Shift, 0, 5},
    };
    Write(0x002A, 1);  // P5 high: alpha lock off the rows
    for (const Case& c : cases) {
        keys.Clear();
        keys.Press(c.key);
        // All eight columns are read, so a key that also showed up in a wrong column would fail.
        // For A, column 5 reads >DF (row 5 low) and the others read >FF.
        for (int column = 0; column < 8; ++column) {
            int expected = column == c.column ? (0xFF & ~(1 << c.row)) : 0xFF;
            EXPECT_EQ(Rows(column), expected) << "key " << c.key << " column " << column;
        }
    }
    keys.Clear();
    EXPECT_EQ(Rows(5), 0xFF);
}

TEST_F(Tms9901Test, RowsAreOnlyScannedWhenReadFromARowBit) {
    Write(0x002A, 1);
    Write(0x0024, 5, 3);
    keys.Press('A');
    EXPECT_EQ(Read(0x0030, 8), Read(0x0030, 8));  // pins: no scan
    // The key is already down, so a 0 here proves that the pin reads did not scan the keyboard.
    EXPECT_EQ(chip.m_keyboard[5], 0);
    EXPECT_EQ(Read(0x0010), 0);  // bit 8 = row 5
    EXPECT_EQ(chip.m_keyboard[5], 1 << 5);
    keys.Release('A');
    // The access covers row bits but starts at bit 0, and the starting bit decides whether to
    // scan. The released key therefore still reads as down.
    EXPECT_EQ(Read(0x0000, 16) & (1 << 8), 0);  // from bit 0: the rows keep their values
}

// Timer ----------------------------------------------------------------------------------------

TEST_F(Tms9901Test, LoadingClockRegisterEntersClockModeAndStartsOnLeaving) {
    // The largest 14-bit count, with bit 0 set. The decrementer stays at 0 until clock mode is
    // left; m_clockWritten remembers that a new count is waiting.
    Write(0x0000, 0x0001 + 0x3FFF * 2, 15);
    EXPECT_TRUE(chip.ClockMode());
    EXPECT_EQ(chip.m_clockRegister, 0x3FFF);
    EXPECT_EQ(chip.m_clockWritten, 1u);
    EXPECT_EQ(chip.m_decrementer, 0);
    Write(0x0000, 0);
    EXPECT_FALSE(chip.ClockMode());
    EXPECT_EQ(chip.m_decrementer, 0x3FFF);
    EXPECT_EQ(chip.m_clockWritten, 0u);
}

TEST_F(Tms9901Test, TimerExpiresAfterCountTimesSixtyFourCyclesAndInterruptsOnce) {
    Write(0x0006, 1);  // timer interrupt enabled
    StartTimer(0x3FFF);
    // One cycle short of the expiry: the decrementer has made all but its last step and stands at
    // 1. The next cycle brings it to 0, counts the expiry and reloads the count.
    Run(64L * 0x3FFF - 1);
    EXPECT_EQ(chip.m_timerExpiries, 0u);
    EXPECT_EQ(chip.UpdateInterrupt(0), 0);
    EXPECT_EQ(chip.m_decrementer, 1);
    Run(1);
    EXPECT_EQ(chip.m_timerExpiries, 1u);
    EXPECT_EQ(chip.m_decrementer, 0x3FFF);
    EXPECT_EQ(chip.UpdateInterrupt(0), 1);
    EXPECT_EQ(chip.UpdateInterrupt(0), 1);  // held until acknowledged

    // A second expiry without acknowledgement no longer asserts it.
    Run(64L * 0x3FFF);
    EXPECT_EQ(chip.m_timerExpiries, 2u);
    EXPECT_EQ(chip.UpdateInterrupt(0), 0);
}

// Acknowledging is a matter of writing bit 3 at all, so both values must clear the count,
// including the 1 that keeps the interrupt enabled.
TEST_F(Tms9901Test, WritingMaskBitThreeAcknowledges) {
    for (int value : {1, 0}) {
        Write(0x0006, 1);
        // This writes 5, whose bit 3 is 0, but in clock mode that bit belongs to the count. The
        // mask bit set above survives, as the interrupt after 2 * 64 = 128 cycles shows.
        StartTimer(2);
        Run(128);
        ASSERT_EQ(chip.UpdateInterrupt(0), 1);
        Write(0x0006, value);  // SBO 3 or SBZ 3
        EXPECT_EQ(chip.m_timerExpiries, 0u) << value;
        EXPECT_EQ(chip.UpdateInterrupt(0), 0) << value;
    }
    // Bits next to it leave the count alone.
    Write(0x0006, 1);
    Run(128);
    // One bit is written, so the second 1 of the value must not spill into bit 3; the next write
    // starts just above it, at bit 4.
    Write(0x0004, 3, 1);
    Write(0x0008, 0, 4);
    EXPECT_EQ(chip.m_timerExpiries, 1u);
}

// Expiries are counted with or without the mask bit; the mask matters when the interrupt is worked
// out.
TEST_F(Tms9901Test, TimerWithoutMaskBitCountsButDoesNotInterrupt) {
    StartTimer(4);
    Run(64 * 4);
    EXPECT_EQ(chip.m_timerExpiries, 1u);
    EXPECT_EQ(chip.UpdateInterrupt(0), 0);
}

TEST_F(Tms9901Test, ExpiryCarriesOverLargeSteps) {
    StartTimer(10);
    chip.Tick(64 * 13 + 5, 0);  // 13 steps: 10 to expire, 3 into the next round
    EXPECT_EQ(chip.m_decrementer, 7);
    // 64 * 13 + 5 cycles leave 5 over, which stay in the prescaler for the next tick. Outside
    // clock mode the read register follows the decrementer.
    EXPECT_EQ(chip.m_prescaler, 5u);
    EXPECT_EQ(chip.m_readRegister, 7);
    // A clock register of 0 stops the decrementer at the expiry.
    chip.m_clockRegister = 0;
    chip.Tick(64 * 7, 0);
    EXPECT_EQ(chip.m_decrementer, 0);
    EXPECT_EQ(chip.m_timerExpiries, 2u);
    // A hundred more steps add no expiry: with nothing to reload, the decrementer rests at 0.
    chip.Tick(6400, 0);
    EXPECT_EQ(chip.m_timerExpiries, 2u);
}

TEST_F(Tms9901Test, ClockModeReadsRegistersAndNothingAbove) {
    StartTimer(0x0100);
    Run(64 * 0x10);
    Write(0x0000, 1);  // clock mode latches the decrementer
    EXPECT_EQ(chip.m_readRegister, 0x00F0);
    Run(64 * 0x10);
    // The decrementer keeps running in clock mode while the read register holds >F0, so a program
    // reads a steady value.
    EXPECT_EQ(chip.m_decrementer, 0x00E0);
    // Bit 15 is high because no interrupt is pending, bits 1 to 14 hold the latched count and bit
    // 0 the mode: >8000 + >1E0 + 1 = >81E1. The output side gives the clock register instead,
    // >201.
    EXPECT_EQ(Read(0x0000, 16, 0), 0x8000 + 0x00F0 * 2 + 1);
    EXPECT_EQ(Read(0x0000, 16, 1), 0x0100 * 2 + 1);
    EXPECT_EQ(Read(0x0020, 16, 0), 0);
    EXPECT_EQ(Read(0x0020, 16, 1), 0);
    // Input side: the read register and decrementer take the bits; bit 15 written 0 raises
    // the interrupt flag, 1 lowers it.
    Write(0x0002, 0x0055, 14, 0);
    EXPECT_EQ(chip.m_readRegister, 0x0055);
    EXPECT_EQ(chip.m_decrementer, 0x0055);
    Write(0x001E, 0, 1, 0);
    EXPECT_EQ(chip.m_interrupt, 1u);
    EXPECT_EQ(Read(0x001E, 1, 0), 0);
    Write(0x001E, 1, 1, 0);
    EXPECT_EQ(chip.m_interrupt, 0u);
}

// The 1 written to bit 15 first has no effect; the 0 resets. The values afterwards are those of
// reset kind 4, with the clock register kept and the chip back in interrupt mode.
TEST_F(Tms9901Test, ZeroToBitFifteenInClockModeResetsButKeepsClockRegister) {
    Write(0x0020, 0xFFFF, 16);  // pins out
    Write(0x0000, 1 + 0x1234 * 2, 15);
    Write(0x001E, 1);
    EXPECT_TRUE(chip.ClockMode());
    Write(0x001E, 0);
    EXPECT_FALSE(chip.ClockMode());
    EXPECT_EQ(chip.m_cruOut, 0u);
    EXPECT_EQ(chip.m_cruIn, 0xF8031FFEu);
    EXPECT_EQ(chip.m_pinDirections, 0);
    EXPECT_EQ(chip.m_clockRegister, 0x1234);
}

// Interrupt lines --------------------------------------------------------------------------------

TEST_F(Tms9901Test, InterruptNeedsAnEnabledAssertedLine) {
    struct Case {
        int mask;  // output bits 1-15
        int lines;
        int forced;
        int expected;
    } cases[] = {
        {0x0004, 2, 0, 1}, {0x0000, 2, 0, 0}, {0x0002, 2, 0, 0},
        {0x0002, 1, 0, 1}, {0x0002, 0, 1, 1}, {0x0004, 0, 1, 0}, {0x0006, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Write(0x0002, c.mask >> 1, 15);
        chip.m_forcedPeInterrupt = static_cast<std::uint32_t>(c.forced);
        EXPECT_EQ(chip.UpdateInterrupt(c.lines), c.expected)
            << "mask " << c.mask << " lines " << c.lines << " forced " << c.forced;
        EXPECT_EQ(chip.m_interrupt, static_cast<std::uint32_t>(c.expected));
        // The lines show active low on input bits 1 and 2.
        EXPECT_EQ(Read(0x0002, 2), ((c.lines | c.forced) & 1 ? 0 : 1) | (c.lines & 2 ? 0 : 2));
    }
}

TEST_F(Tms9901Test, RunningTimerLeavesLineThreeOutOfTheMask) {
    Write(0x0006, 1);
    chip.m_cruIn &= ~0x8u;  // INT3 low, as a key on row 0 pulls it
    // With no timer running, bit 3 is an ordinary interrupt line and its low level interrupts.
    // Once the timer starts, the same low level is ignored and, with no expiry yet, nothing is
    // requested.
    EXPECT_EQ(chip.UpdateInterrupt(0), 1);
    StartTimer(100);
    EXPECT_EQ(chip.UpdateInterrupt(0), 0);
}

// These pins are reachable under two bit numbers that add up to 38, such as 7 and 31. A write to
// either on the input side must move both, so the pairs are tried from both ends and with both
// levels.
TEST_F(Tms9901Test, InputSideWritesTheSharedPinsAsOne) {
    struct Case {
        int bit, partner;
    } cases[] = {{7, 31}, {8, 30}, {11, 27}, {15, 23}, {23, 15}, {31, 7}};
    for (const Case& c : cases) {
        Write(c.bit * 2, 0, 1, 0);
        EXPECT_EQ((chip.m_cruIn >> c.bit) & 1, 0u) << c.bit;
        EXPECT_EQ((chip.m_cruIn >> c.partner) & 1, 0u) << c.bit;
        Write(c.bit * 2, 1, 1, 0);
        EXPECT_EQ((chip.m_cruIn >> c.bit) & 1, 1u) << c.bit;
        EXPECT_EQ((chip.m_cruIn >> c.partner) & 1, 1u) << c.bit;
    }
    // Pins without a partner stay single.
    Write(0x0020, 0, 1, 0);
    EXPECT_EQ(chip.m_cruIn & 0x00010000u, 0u);
    EXPECT_EQ(chip.m_cruIn & 0x80000080u, 0x80000080u);
    // The output side keeps them apart.
    Write(0x003E, 0, 1, 1);
    EXPECT_EQ((chip.m_cruIn >> 7) & 1, 1u);
}

// PC keyboard ----------------------------------------------------------------------------------

struct Ti {
    // Both count from 0; in the scanned matrix the column is the index and the row is the bit, so
    // {5, 5} is >20 in entry 5.
    int column, row;
};

TEST(ScanPcKeyboard, EverySingleKeyLandsOnItsColumnAndRow) {
    // The console's matrix written out key by key, as the keyboard's wiring has it.
    struct Case {
        int pcKey;
        Ti ti;
    } cases[] = {
        {187, {0, 0}}, {32, {0, 1}}, {13, {0, 2}}, {18, {0, 4}}, {16, {0, 5}}, {17, {0, 6}},
        {190, {1, 0}}, {'L', {1, 1}}, {'O', {1, 2}}, {'9', {1, 3}}, {'2', {1, 4}},
        {'S', {1, 5}}, {'W', {1, 6}}, {'X', {1, 7}},
        {188, {2, 0}}, {'K', {2, 1}}, {'I', {2, 2}}, {'8', {2, 3}}, {'3', {2, 4}},
        {'D', {2, 5}}, {'E', {2, 6}}, {'C', {2, 7}},
        {'M', {3, 0}}, {'J', {3, 1}}, {'U', {3, 2}}, {'7', {3, 3}}, {'4', {3, 4}},
        {'F', {3, 5}}, {'R', {3, 6}}, {'V', {3, 7}},
        {'N', {4, 0}}, {'H', {4, 1}}, {'Y', {4, 2}}, {'6', {4, 3}}, {'5', {4, 4}},
        {'G', {4, 5}}, {'T', {4, 6}}, {'B', {4, 7}},
        {111, {5, 0}}, {186, {5, 1}}, {'P', {5, 2}}, {'0', {5, 3}}, {'1', {5, 4}},
        {'A', {5, 5}}, {'Q', {5, 6}}, {'Z', {5, 7}},
    };
    for (const Case& c : cases) {
        plat::KeyTable keys;
        keys.Press(c.pcKey);
        // Left unset on purpose of the comparison: the scan has to fill all eight columns, and
        // comparing whole arrays also catches a stray extra key.
        std::array<std::uint8_t, 8> matrix;
        ScanPcKeyboard(keys, matrix);
        std::array<std::uint8_t, 8> expected{};
        expected[c.ti.column] = static_cast<std::uint8_t>(1 << c.ti.row);
        EXPECT_EQ(matrix, expected) << "PC key " << c.pcKey;
    }
}

// Keys are translated by the character they give on a PC, so one PC key can need fctn or shift
// plus another console key. Shift with [ drops the console's shift: column 0 holds >10 for fctn
// without >20 for shift, and column 3 holds >20. Shift with / or minus keeps it.
TEST(ScanPcKeyboard, CombinationsAndTheShiftRule) {
    const Ti fctn{0, 4}, shift{0, 5};
    struct Case {
        const char* what;
        std::initializer_list<int> pcKeys;
        std::initializer_list<Ti> tiKeys;
    } cases[] = {
        {"shift [ gives a left brace", {16, 219}, {fctn, {3, 5}}},
        {"[ alone", {219}, {fctn, {3, 6}}},
        {"shift / keeps the TI shift", {16, 191}, {shift, fctn, {2, 2}}},
        {"/ alone", {191}, {{5, 0}}},
        {"backspace", {8}, {fctn, {1, 5}}},
        {"left", {37}, {fctn, {1, 5}}},
        {"up right down", {38, 39, 40}, {fctn, {2, 6}, {2, 5}, {1, 7}}},
        {"insert delete", {45, 46}, {fctn, {1, 4}, {5, 4}}},
        {"pad *", {106}, {shift, {2, 3}}},
        {"pad + and = +", {107, 187}, {{0, 0}}},
        {"minus", {189}, {shift, {5, 0}}},
        {"shift minus", {16, 109}, {shift, fctn, {3, 2}}},
        {"period and comma", {110, 188}, {{1, 0}, {2, 0}}},
        {"semicolon and pad /", {186, 111}, {{5, 1}, {5, 0}}},
        {"grave", {192}, {fctn, {2, 7}}},
        {"shift grave", {16, 192}, {fctn, {1, 6}}},
        {"shift backslash", {16, 220}, {fctn, {5, 5}}},
        {"shift ]", {16, 221}, {fctn, {4, 5}}},
        {"shift quote", {16, 222}, {fctn, {5, 2}}},
        {"quote", {222}, {fctn, {1, 2}}},
        {"pad digits", {96, 105}, {{5, 3}, {1, 3}}},
        {"alt ctrl", {18, 17}, {fctn, {0, 6}}},
        {"unmapped keys", {0x70, 0x14}, {}},
    };
    for (const Case& c : cases) {
        plat::KeyTable keys;
        for (int k : c.pcKeys) keys.Press(k);
        std::array<std::uint8_t, 8> matrix;
        // Starts with every key down, so a column the scan fails to clear shows up as a mismatch.
        matrix.fill(0xFF);
        ScanPcKeyboard(keys, matrix);
        std::array<std::uint8_t, 8> expected{};
        // Keys of one column are merged, and two PC keys for the same console key, such as pad +
        // and =, leave a single bit.
        for (const Ti& t : c.tiKeys) expected[t.column] |= static_cast<std::uint8_t>(1 << t.row);
        EXPECT_EQ(matrix, expected) << c.what;
    }
}

}  // namespace
