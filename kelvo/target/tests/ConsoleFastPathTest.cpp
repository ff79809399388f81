// The processor reaches the console's ROM and scratch pad through a path settled at the
// start of each instruction.  Whatever the application changes straight in a device
// between two instructions must still count from the next one on.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "kelvo/target/Bp.h"
#include "kelvo/target/Mem32kCard.h"
#include "kelvo/target/tests/RecordingHooks.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/UserPrompt.h"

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

// Hit counting through recording hooks; with general, the CPU breakpoints on as well (an
// empty map), which takes the general path instead of the fast one.
struct Counting {
    Counting(CSimulator& sim, bool general) : sim(sim) {
        ctx.m_pHooks = &hooks;
        ctx.m_hitCounting = true;
        ctx.m_cpuBps = general;
        sim.SetContext(&ctx);
    }
    ~Counting() { sim.SetContext(nullptr); }
    std::vector<std::string> Counts() const {
        std::vector<std::string> lines;
        for (const std::string& line : hooks.calls)
            if (line.rfind("count ", 0) == 0) lines.push_back(line);
        return lines;
    }
    CSimulator& sim;
    RecordingHooks hooks;
    CDebugContext ctx;
};

// The hit counters alone take the fast path; with the CPU breakpoints also on (an empty
// map), the general one.  Both must count the same accesses in the same order.
TEST(ConsoleFastPath, CountersAloneCountWhatTheGeneralPathCounts) {
    auto counts = [](bool general) {
        Machine m;
        //   0104  0581        INC  R1
        //   0106  C801 8320   MOV  R1,@>8320
        //   010A  10FA        JMP  >0100
        m.Put(0x0104, {0x0581, 0xC801, 0x8320, 0x10FA});
        Counting counting(m.S(), general);
        for (int i = 0; i < 8; ++i) m.Step();
        return counting.Counts();
    };
    const std::vector<std::string> alone = counts(false);
    EXPECT_EQ(alone.size(), 28u);  // two rounds of 5 + 3 + 5 + 1 accesses
    EXPECT_EQ(alone, counts(true));
}

}  // namespace

namespace {

// The plain 32K card joins the fast path while nothing else can answer its areas.
//   A000  0581        INC  R1           (workspace >8300)
//   A002  C801 A200   MOV  R1,@>A200
//   A006  C0A0 A200   MOV  @>A200,R2
//   A00A  A802 2002   A    R2,@>2002
//   A00E  10F8        JMP  >A000
struct Expansion : TestMachine {
    Expansion() {
        Put(0xA000, {0x0581, 0xC801, 0xA200, 0xC0A0, 0xA200, 0xA802, 0x2002, 0x10F8});
        Start(0xA000, 0x8300);
    }
    CCard& Card() { return *S().m_mem32k; }
};

struct ExpansionRun {
    std::vector<std::string> counts;
    std::int64_t cycles = 0;
    std::uint16_t r2 = 0, at2002 = 0;
    int image = 0;
    std::uint32_t offset = 0;
};

// general: through the general path (see Counting).
ExpansionRun RunExpansion(bool general, const std::function<void(Expansion&)>& change = nullptr) {
    Expansion m;
    ExpansionRun run;
    {
        Counting counting(m.S(), general);
        for (int i = 0; i < 10; ++i) {
            if (i == 5 && change) change(m);
            m.Step();
        }
        run.counts = counting.Counts();
    }
    run.cycles = m.S().m_cycles;
    run.r2 = m.R(2);
    run.at2002 = m.Word(0x2002);
    run.image = m.Card().m_image;
    run.offset = m.Card().m_offset;
    return run;
}

void ExpectSame(const ExpansionRun& a, const ExpansionRun& b) {
    EXPECT_EQ(a.counts, b.counts);
    EXPECT_EQ(a.cycles, b.cycles);
    EXPECT_EQ(a.r2, b.r2);
    EXPECT_EQ(a.at2002, b.at2002);
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(a.offset, b.offset);
}

TEST(ExpansionFastPath, ValuesCyclesCountsAndDecodingAsTheGeneralPath) {
    const ExpansionRun fast = RunExpansion(false);
    ExpectSame(fast, RunExpansion(true));
    EXPECT_EQ(fast.counts.size(), 38u);  // two rounds of 3 + 5 + 5 + 5 + 1 accesses
    EXPECT_EQ(fast.at2002, 1 + 2);
    EXPECT_EQ(fast.offset, 0x0002u);     // the last access: the write at >2002
}

TEST(ExpansionFastPath, ChangesBetweenInstructionsCountAtTheNext) {
    const struct {
        const char* what;
        std::function<void(Expansion&)> change;
    } cases[] = {
        {"access time", [](Expansion& m) { m.Card().m_accessTime = 600; }},
        {"wait-state switch moved onto a set bit",
         [](Expansion& m) {
             m.S().m_console->m_cruOut |= 1u << 8;
             m.S().m_console->m_waitStateAddress[2] = 0x0410;
         }},
        {"image cut short", [](Expansion& m) { m.Card().m_images[0].m_size = 0x2100; }},
        {"image made ROM", [](Expansion& m) { m.Card().m_images[0].m_type = CChip::rom; }},
        {"card switched off", [](Expansion& m) { m.Card().m_switchedOn = 0; }},
        {"SAMS switched on", [](Expansion& m) { m.S().m_sams->m_switchedOn = 1; }},
        {"card swapped for another plain one holding other data at >2002",
         [](Expansion& m) {
             auto card = std::make_unique<CMem32kCard>();
             card->Init(6, "MEM32K", 0x2000, 2, "", 0x8000, CChip::ram, "", 0, CChip::rom);
             std::copy_n(m.Card().m_images[0].Bytes(), 0x8000, card->m_images[0].Bytes());
             card->m_images[0].Bytes()[0x0002] ^= 0x44;  // >2002
             m.S().InstallDevice(CSimulator::slotMem32k, std::move(card));
         }},
    };
    plat::ScriptedPrompt prompt;  // the conflict boxes of two cards answering
    plat::PromptGuard guard{prompt};
    const ExpansionRun unchanged = RunExpansion(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExpansionRun fast = RunExpansion(false, c.change);
        ExpectSame(fast, RunExpansion(true, c.change));
        EXPECT_FALSE(fast.cycles == unchanged.cycles && fast.at2002 == unchanged.at2002 &&
                     fast.r2 == unchanged.r2)
            << "the change made no difference";
    }
}

}  // namespace

namespace {

// CPU breakpoints of known addresses leave the fast path only for the accesses of those
// addresses: the breakpoint tests, the counts, the cycles and the decoding are those of
// the general path (taken here with the trace on as well).
TEST(ExpansionFastPath, BreakpointsOfKnownAddressesTestOnlyTheirAccesses) {
    std::array<std::uint64_t, 0x10000 / 64> bits{};
    for (std::uint32_t a : {0xA200u, 0x8304u}) bits[a >> 6] |= 1ull << (a & 63);
    struct Outcome {
        std::vector<std::string> lines;
        std::vector<int> stops;  // the steps after which a breakpoint had fired
        ExpansionRun run;
    };
    auto runWith = [&](bool general) {
        Expansion m;
        RecordingHooks hooks;
        CBp fired;
        hooks.fireCpu = &fired;
        CDebugContext ctx;
        ctx.m_pHooks = &hooks;
        ctx.m_hitCounting = true;
        ctx.m_cpuBps = true;
        ctx.m_cpuBpAddresses = bits.data();
        ctx.m_traceOn = general;
        m.S().SetContext(&ctx);
        Outcome o;
        for (int i = 0; i < 10; ++i) {
            m.Step();
            if (ctx.m_pStopBp) o.stops.push_back(i);
            ctx.m_pStopBp = nullptr;
        }
        m.S().SetContext(nullptr);
        for (const std::string& line : hooks.calls)
            if (line.rfind("mem ", 0) != 0) o.lines.push_back(line);
        o.run.cycles = m.S().m_cycles;
        o.run.r2 = m.R(2);
        o.run.image = m.Card().m_image;
        o.run.offset = m.Card().m_offset;
        return o;
    };
    const Outcome fast = runWith(false);
    const Outcome general = runWith(true);
    EXPECT_EQ(fast.lines, general.lines);
    EXPECT_EQ(fast.stops, general.stops);
    EXPECT_EQ(fast.run.cycles, general.run.cycles);
    EXPECT_EQ(fast.run.r2, general.run.r2);
    EXPECT_EQ(fast.run.image, general.run.image);
    EXPECT_EQ(fast.run.offset, general.run.offset);
    // Twice: MOV R1,@>A200 (>A200 read and written), MOV @>A200,R2 (>A200 read, R2 at
    // >8304 read and written), A R2,@>2002 (R2 read).
    EXPECT_EQ(fast.stops, (std::vector<int>{1, 2, 3, 6, 7, 8}));
    int tests = 0;
    for (const std::string& line : fast.lines) tests += line.rfind("test cpu ", 0) == 0;
    EXPECT_EQ(tests, 12);
}

// Each edge of the 32K card's four 8 KB blocks and the addresses just outside them: the
// fast path finds the RAM by block, and must read, write, time, count and leave the
// decoding there as the general path does.  The program runs in the 32K, the console ROM
// or the scratch pad (the program's words test the regions in another order):
//   pppp  C060 xxxx   MOV  @xxxx,R1
//   pppp  0581        INC  R1
//   pppp  C801 xxxx   MOV  R1,@xxxx
//   pppp  0460 pppp   B    @pppp
TEST(ExpansionFastPath, EveryBlockEdgeAsTheGeneralPath) {
    static constexpr std::uint16_t kEdges[] = {0x1FFE, 0x2000, 0x3FFE, 0x4000, 0x9FF0, 0xA000, 0xBFFE,
                                               0xC000, 0xDFFE, 0xE000, 0xFFFE};
    static constexpr std::uint16_t kPrograms[] = {0xA100, 0x0100, 0x8320};
    auto run = [](std::uint16_t at, std::uint16_t program, bool general) {
        Expansion m;
        m.Put(program, {0xC060, at, 0x0581, 0xC801, at, 0x0460, program});
        m.Start(program, 0x8300);
        std::vector<std::string> lines;
        Counting counting(m.S(), general);
        for (int i = 0; i < 8; ++i) {
            const std::int64_t cycles = m.Step();
            lines.push_back(std::to_string(i) + ": cycles " + std::to_string(cycles) + " r1 " +
                            std::to_string(m.R(1)) + " 32k " + std::to_string(m.Card().m_image) + '/' +
                            std::to_string(m.Card().m_offset) + " dirty " +
                            std::to_string(m.Card().m_images[0].m_dirty));
        }
        const std::vector<std::string> counts = counting.Counts();
        lines.insert(lines.end(), counts.begin(), counts.end());
        lines.push_back("at " + std::to_string(m.Word(at)));
        return lines;
    };
    for (const std::uint16_t program : kPrograms)
        for (const std::uint16_t at : kEdges) {
            SCOPED_TRACE(std::to_string(at) + " from " + std::to_string(program));
            const std::vector<std::string> fast = run(at, program, false);
            EXPECT_EQ(fast, run(at, program, true));
            EXPECT_EQ(fast.size(), 8u + 32u + 1u);  // two rounds of 5 + 3 + 5 + 3 accesses
        }
}

}  // namespace

namespace {

// The fast path sets down what its accesses leave besides the bytes (the EEPROM bank a ROM
// read selects, the dirty flags of the images written, the decoding of the console and the
// 32K card) once the instruction is done.  Between instructions the bank is moved by hand
// as the Devices page moves it and the flags cleared as saving the images clears them:
// after every instruction all of it must be what the general path leaves.
//   A00E  0460 0100   B    @>0100        (the 32K loop goes on in console ROM)
//   0100  C060 0200   MOV  @>0200,R1
//   0104  0460 A000   B    @>A000
std::vector<std::string> RunLeftovers(bool general) {
    Expansion m;
    m.Put(0xA00E, {0x0460, 0x0100});
    m.Put(0x0100, {0xC060, 0x0200, 0x0460, 0xA000});
    CConsoleCard& console = *m.S().m_console;
    std::vector<std::string> lines;
    Counting counting(m.S(), general);
    // The CPU breakpoints on with no address marked: the general path without the tests,
    // whose device look moves the console's page.
    const std::array<std::uint64_t, 0x10000 / 64> noAddresses{};
    counting.ctx.m_cpuBpAddresses = noAddresses.data();
    for (int i = 0; i < 30; ++i) {
        console.m_eepromBank = i % 3 == 0 ? 1 : 0;
        console.m_images[2].m_dirty = 0;
        m.Card().m_images[0].m_dirty = i % 2;
        m.Step();
        lines.push_back(std::to_string(i) + ": bank " + std::to_string(console.m_eepromBank) + " pad dirty " +
                        std::to_string(console.m_images[2].m_dirty) + " 32k dirty " +
                        std::to_string(m.Card().m_images[0].m_dirty) + " console " + std::to_string(console.m_image) +
                        '/' + std::to_string(console.m_offset) + '/' + std::to_string(console.m_page) + '/' +
                        std::to_string(console.m_gromPort) + " 32k " + std::to_string(m.Card().m_image) + '/' +
                        std::to_string(m.Card().m_offset));
    }
    return lines;
}

TEST(ConsoleFastPath, BankDirtyFlagsAndDecodingAfterEachInstructionAsTheGeneralPath) {
    const std::vector<std::string> fast = RunLeftovers(false);
    const std::vector<std::string> general = RunLeftovers(true);
    ASSERT_EQ(fast.size(), general.size());
    for (std::size_t i = 0; i < fast.size(); ++i) EXPECT_EQ(fast[i], general[i]);
    // The run touches each case: a ROM read resets the bank moved by hand, an instruction
    // in the 32K leaves it; the scratch pad and the 32K are written.
    EXPECT_EQ(fast[3].rfind("3: bank 1 ", 0), 0u) << fast[3];  // A R2,@>2002
    EXPECT_EQ(fast[6].rfind("6: bank 0 ", 0), 0u) << fast[6];  // B @>A000, read in ROM
    bool padWritten = false, ramWritten = false;
    for (std::size_t i = 0; i < fast.size(); i += 2) {  // the 32K's flag cleared before
        padWritten |= fast[i].find("pad dirty 1") != std::string::npos;
        ramWritten |= fast[i].find("32k dirty 1 ") != std::string::npos;
    }
    EXPECT_TRUE(padWritten && ramWritten);
}

}  // namespace
