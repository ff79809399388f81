// The processor reaches the console's ROM and scratch pad through a path settled at the
// start of each instruction.  Whatever the application changes straight in a device
// between two instructions must still count from the next one on.
#include <functional>

#include <gtest/gtest.h>

#include "kelvo/target/tests/RecordingHooks.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

//   0100  C060 0200   MOV @>0200,R1      (workspace >8300)
constexpr std::uint16_t kMov[] = {0xC060, 0x0200};

void PutEeprom(CConsoleCard& console, int bank, std::uint16_t value) {
    std::uint8_t* bytes = console.m_images[3].Bytes() + 0x2000 * bank;
    bytes[0x0100] = kMov[0] >> 8;
    bytes[0x0101] = kMov[0] & 0xFF;
    bytes[0x0102] = kMov[1] >> 8;
    bytes[0x0103] = kMov[1] & 0xFF;
    bytes[0x0200] = static_cast<std::uint8_t>(value >> 8);
    bytes[0x0201] = static_cast<std::uint8_t>(value);
}

// A machine running MOV @>0200,R1 from console ROM, where >0200 holds >1111, the
// EEPROM's banks >2222 and >3333.
struct Machine : TestMachine {
    Machine() {
        Put(0x0100, {kMov[0], kMov[1]});
        Put(0x0200, {0x1111});
        PutEeprom(Console(), 0, 0x2222);
        PutEeprom(Console(), 1, 0x3333);
        Start(0x0100, 0x8300);
    }
    CConsoleCard& Console() { return *S().m_console; }
    std::int64_t Again() {
        S().m_pc = 0x0100;
        return Step();
    }
};

struct ValueCase {
    const char* what;
    std::function<void(Machine&)> before;  // before the first instruction
    std::function<void(Machine&)> change;  // between the two instructions
    std::function<void(Machine&)> after;   // before R1 is read back
    std::uint16_t r1;                      // R1 after the second
};

TEST(ConsoleFastPath, DeviceChangesBetweenInstructionsCountAtTheNext) {
    auto eeprom = [](Machine& m) {
        m.Console().m_dip[1] = 0;
        m.Console().m_dip[2] = 1;
    };
    const ValueCase cases[] = {
        {"nothing changed", nullptr, nullptr, nullptr, 0x1111},
        {"ROM off, EEPROM on", nullptr, eeprom, nullptr, 0x2222},
        {"second page bit set in the TMS9901's output word", eeprom,
         [](Machine& m) { m.S().m_tms9901->m_cruOut |= 1u << 26; }, nullptr, 0x3333},
        {"second page switch moved to a console output bit", eeprom,
         [](Machine& m) {
             m.Console().m_cruOut |= 1u << 8;
             m.Console().m_secondPageAddress = 0x0410;
         },
         nullptr, 0x3333},
        {"ROM image cut short", nullptr, [](Machine& m) { m.Console().m_images[1].m_size = 0x0200; }, nullptr,
         0xFFFF},
        {"scratch pad made read-only", nullptr,
         [](Machine& m) {
             m.SetR(1, 0x5555);
             m.Console().m_images[2].m_type = CChip::rom;
         },
         nullptr, 0x5555},
        {"scratch pad switched off", nullptr,
         [](Machine& m) {
             m.SetR(1, 0x5555);
             m.Console().m_dip[0] = 0;
         },
         [](Machine& m) { m.Console().m_dip[0] = 1; }, 0x5555},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        if (c.before) c.before(m);
        m.Step();
        if (c.change) c.change(m);
        m.Again();
        if (c.after) c.after(m);
        EXPECT_EQ(m.R(1), c.r1);
    }
}

TEST(ConsoleFastPath, SecondPageBitReadsAsTheEepromBankAtOnce) {
    Machine m;
    m.Console().m_dip[1] = 0;
    m.Console().m_dip[2] = 1;
    m.Step();
    EXPECT_EQ(m.Console().m_eepromBank, 0);
    m.S().WriteCru(0x0034, 1, 1, 1);
    m.Again();
    EXPECT_EQ(m.R(1), 0x3333);
    EXPECT_EQ(m.Console().m_eepromBank, 1);
    m.S().m_tms9901->m_cruOut &= ~(1u << 26);
    m.Again();
    EXPECT_EQ(m.R(1), 0x2222);
    EXPECT_EQ(m.Console().m_eepromBank, 0);

    // With the ROM on the bank is not used, but it still follows the switch.
    Machine rom;
    rom.Step();
    rom.S().m_tms9901->m_cruOut |= 1u << 26;
    rom.Again();
    EXPECT_EQ(rom.R(1), 0x1111);
    EXPECT_EQ(rom.Console().m_eepromBank, 1);
}

TEST(ConsoleFastPath, CyclesFollowAccessTimeAndClockPeriodChanges) {
    struct Case {
        const char* what;
        std::function<void(CConsoleCard&)> set;
    };
    const Case cases[] = {
        {"access time", [](CConsoleCard& k) { k.m_accessTime = 900; }},
        {"clock period", [](CConsoleCard& k) { k.m_accessTime = 900, k.m_clockPeriod = 250; }},
        {"clock period from the high-speed switch", [](CConsoleCard& k) { k.m_clockPeriod = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine fromStart;
        c.set(fromStart.Console());
        fromStart.Step();
        const std::int64_t expected = fromStart.Again();

        Machine changed;
        changed.Step();
        c.set(changed.Console());
        EXPECT_EQ(changed.Again(), expected);
    }
}

TEST(ConsoleFastPath, InstrumentsSwitchedOnBetweenInstructionsSeeTheNext) {
    Machine m;
    RecordingHooks hooks;
    CDebugContext ctx;
    ctx.m_pHooks = &hooks;
    m.S().SetContext(&ctx);
    m.Step();
    EXPECT_TRUE(hooks.calls.empty());
    ctx.m_hitCounting = true;
    m.Again();
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"count cpu 0100 r 0100", "count cpu 0102 r 0100",
                                                     "count cpu 0200 r 0100", "count cpu 8302 r 0100",
                                                     "count cpu 8302 w 0100"}));
    ctx.m_obeyBreakpoints = 0;
    hooks.calls.clear();
    m.Again();
    EXPECT_TRUE(hooks.calls.empty());
    m.S().SetContext(nullptr);
}

}  // namespace

namespace {

// The hit counters alone take the fast path; with another instrument on, the general
// one.  Both must count the same accesses in the same order.
TEST(ConsoleFastPath, CountersAloneCountWhatTheGeneralPathCounts) {
    auto counts = [](bool withPatchLog) {
        Machine m;
        //   0104  0581        INC  R1
        //   0106  C801 8320   MOV  R1,@>8320
        //   010A  10FA        JMP  >0100
        m.Put(0x0104, {0x0581, 0xC801, 0x8320, 0x10FA});
        RecordingHooks hooks;
        CDebugContext ctx;
        ctx.m_pHooks = &hooks;
        ctx.m_hitCounting = true;
        ctx.m_patchOn = withPatchLog;
        m.S().SetContext(&ctx);
        for (int i = 0; i < 8; ++i) m.Step();
        m.S().SetContext(nullptr);
        std::vector<std::string> lines;
        for (const std::string& line : hooks.calls)
            if (line.rfind("count ", 0) == 0) lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> alone = counts(false);
    EXPECT_EQ(alone.size(), 28u);  // two rounds of 5 + 3 + 5 + 1 accesses
    EXPECT_EQ(alone, counts(true));
}

}  // namespace
