// The bus: wait states, device orders and conflicts, and what reaches the instruments.
#include <gtest/gtest.h>

#include "kelvo/target/tests/RecordingHooks.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/UserPrompt.h"

namespace {

// Checks how the simulator's bus times memory accesses, lets several devices answer one address,
// and reports accesses to the hooks. The table of wait cases runs twice: on a fresh machine for
// each row, then on a single machine whose settings change between accesses. The Bus fixture
// connects a machine to a debug context, recording hooks and a scripted prompt, and its tests
// compare the recorded lines and the prompt's texts with what an access should cause. An access
// counts as timed when the caller passes a cycle counter; with a null pointer it leaves nothing in
// the hooks.
struct WaitCase {
    const char* what;
    int address;
    int write;
    int switches;    // bit n-1: "Wait state #n off"
    int accessTime;  // of the RAM at >A000 (and the console when testing the 16-bit region)
    int cycles;
};

// The switches do not simply save cycles. At access time 70 a port read drops from 6 to 5 with
// switch 1 and to 4 with switch 2, while switch 3 brings RAM down to 2 but leaves the port at 6.
// At 1000, switch 2 shortens a write from 9 to 6 but lengthens a read from 8 to 11, and adding
// switch 4 costs a write 3 more (6 to 9, 9 to 12, 10 to 13).
const WaitCase kWaitCases[] = {
    {"ROM fetch", 0x0100, 0, 0, 70, 2},
    {"scratch pad read", 0x8300, 0, 0, 70, 2},
    {"scratch pad write", 0x8300, 1, 0, 70, 2},
    {"8-bit read", 0xA000, 0, 0, 70, 6},
    {"8-bit write", 0xA000, 1, 0, 70, 6},
    {"port write", 0x8C00, 1, 0, 70, 6},
    {"port read ws2", 0x8800, 0, 2, 70, 4},
    {"port read ws1", 0x8800, 0, 1, 70, 5},
    {"port read ignores ws3", 0x8800, 0, 4, 70, 6},
    {"8-bit write ws3", 0xA000, 1, 4, 70, 2},
    {"8-bit read ws3", 0xA000, 0, 4, 70, 2},
    {"slow 8-bit read", 0xA000, 0, 0, 1000, 8},
    {"slow 8-bit write", 0xA000, 1, 0, 1000, 9},
    {"slow read ws2+ws4", 0xA000, 0, 2 | 8, 1000, 11},
    {"slow write ws2+ws4", 0xA000, 1, 2 | 8, 1000, 9},
    {"slow read ws2", 0xA000, 0, 2, 1000, 11},
    {"slow write ws2", 0xA000, 1, 2, 1000, 6},
    {"slow read ws1+ws4", 0xA000, 0, 1 | 8, 1000, 8},
    {"slow write ws1+ws4", 0xA000, 1, 1 | 8, 1000, 13},
    {"slow read ws1", 0xA000, 0, 1, 1000, 8},
    {"slow write ws1", 0xA000, 1, 1, 1000, 10},
    {"slow read ws4", 0xA000, 0, 8, 1000, 8},
    {"slow write ws4", 0xA000, 1, 8, 1000, 12},
    {"slow 16-bit read", 0x0100, 0, 0, 1000, 3},
    {"slow 16-bit write", 0x8300, 1, 0, 1000, 5},
};

class WaitStates : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitStates, CyclesOfOneAccess) {
    const WaitCase& c = GetParam();
    TestMachine m;
    m.AddRam()->m_accessTime = c.accessTime;
    m.S().m_console->m_accessTime = c.accessTime;
    // CRU bits lie two addresses apart, so switches 10 (2 | 8) writes 0, 1, 0, 1 to >0400, >0402,
    // >0404 and >0406.
    for (int n = 0; n < 4; ++n) m.S().WriteCru(0x0400 + 2 * n, (c.switches >> n) & 1, 1, 1);
    int cycles = 0;
    if (c.write) m.S().WriteMemory(c.address, 0, &cycles);
    else m.S().ReadMemory(c.address, &cycles);
    EXPECT_EQ(cycles, c.cycles) << c.what;
}

// Each row becomes a test of its own with a new machine, so no kept cycles pass from one row to
// the next.
INSTANTIATE_TEST_SUITE_P(Bus, WaitStates, ::testing::ValuesIn(kWaitCases));

// The cycles of one access are kept between accesses: every change of the switches or
// access times, made through the simulator or straight to the console's CRU bits, must
// show at the next access of one and the same machine.
TEST(WaitStatesKept, FollowEveryChangeFromAccessToAccess) {
    TestMachine m;
    CCard* ram = m.AddRam();
    CConsoleCard& console = *m.S().m_console;
    const std::size_t n = std::size(kWaitCases);
    // With 25 rows the last pass takes rows 0, 2 .. 24 and then 1, 3 .. 23; it covers them all
    // only because the count is odd. The backward pass reaches row i at step 49 - i, which has the
    // other parity than step i, so each row gets its switches by both of the routes below.
    for (std::size_t step = 0; step < 3 * n; ++step) {
        // Forwards, backwards, then every other case, so each case follows others.
        const std::size_t i = step < n ? step : step < 2 * n ? 2 * n - 1 - step : (2 * step) % n;
        const WaitCase& c = kWaitCases[i];
        ram->m_accessTime = c.accessTime;
        console.m_accessTime = c.accessTime;
        if (step % 2) {
            console.m_cruOut = (console.m_cruOut & ~0xFu) | static_cast<std::uint32_t>(c.switches);
        } else {
            for (int b = 0; b < 4; ++b) m.S().WriteCru(0x0400 + 2 * b, (c.switches >> b) & 1, 1, 1);
            ASSERT_EQ(console.m_cruOut & 0xFu, static_cast<std::uint32_t>(c.switches)) << c.what;
        }
        for (int again = 0; again < 2; ++again) {
            int cycles = 0;
            if (c.write) m.S().WriteMemory(c.address, 0, &cycles);
            else m.S().ReadMemory(c.address, &cycles);
            EXPECT_EQ(cycles, c.cycles) << c.what << " at step " << step;
        }
    }
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = AllOn(hooks);
        m.S().SetContext(&ctx);
        m.Start(0x0100, 0x8300);
        // This address and the -1 for the GPL address end up as "0100 -1" in the recorded lines,
        // as most tests here run no instruction that would set them.
        m.S().m_instructionAddress = 0x0100;
        m.S().m_gplAddress = -1;
    }
    // Members are destroyed in reverse order, so ctx goes before m; the machine must let go of the
    // pointer while the context still exists.
    void TearDown() override { m.S().SetContext(nullptr); }

    TestMachine m;
    RecordingHooks hooks;
    CDebugContext ctx;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};

TEST_F(Bus, TwoDevicesAnsweringOneAddressAreAConflict) {
    m.AddRam();
    auto* second = static_cast<TestRamCard*>(m.S().InstallDevice(CSimulator::slotSams, std::make_unique<TestRamCard>()));
    second->m_id = 4;
    // Offset >2000 of the image answers at >A000, and the first byte is the high half of the word:
    // >5A followed by 0 reads as >5A00.
    second->m_images[0].Bytes()[0x2000] = 0x5A;
    int cycles = 0;
    // The last device of the order (SAMS after 32K) gives the value.
    EXPECT_EQ(m.S().ReadMemory(0xA000, &cycles), 0x5A00u);
    EXPECT_TRUE(hooks.Has("conflict 2 mem A000 r 0100 -1"));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "2 devices answered memory read at address A000");

    // A write conflict is logged but shown only when its option asks for it.
    m.S().WriteMemory(0xA002, 0x1234, &cycles);
    EXPECT_TRUE(hooks.Has("conflict 2 mem A002 w 0100 -1"));
    EXPECT_EQ(prompt.asked.size(), 1u);
    ctx.m_reportWriteConflicts = 1;
    // The two options are now swapped to show that each governs its own direction: the next write
    // asks, the read after it does not.
    ctx.m_reportReadConflicts = 0;
    m.S().WriteMemory(0xA002, 0x1234, &cycles);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text, "2 devices answered memory write at address A002");
    m.S().ReadMemory(0xA000, &cycles);
    EXPECT_EQ(prompt.asked.size(), 2u);

    // Looks of the debugger never conflict; a switched-off device does not answer.
    hooks.calls.clear();
    m.S().ReadMemory(0xA000, nullptr);
    EXPECT_TRUE(hooks.calls.empty());
    second->m_switchedOn = 0;
    m.S().ReadMemory(0xA000, &cycles);
    EXPECT_FALSE(hooks.Has("conflict 2 mem A000 r 0100 -1"));
}

TEST_F(Bus, CruConflictsAndAddresses) {
    auto* card = m.S().InstallDevice(CSimulator::slotSams, std::make_unique<TestRamCard>());
    card->m_cruBase = 0x0400;  // on the console's base
    ctx.m_reportWriteConflicts = 1;
    m.SetR(12, 0x0400);
    EXPECT_EQ(m.S().CruOut(1, 1, 1), 2);
    EXPECT_TRUE(hooks.Has("conflict 2 cru 0402 w 0100 -1"));
    m.S().CruIn(1, 1);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, "2 devices answered CRU write at address 0402");
    EXPECT_EQ(prompt.asked[1].text, "2 devices answered CRU read at address 0402");

    // Displacements are signed bytes, doubled: >FF at >1300 is >12FE, >7F is >13FE.
    hooks.calls.clear();
    m.SetR(12, 0x1300);
    m.S().CruOut(0xFF, 1, 1);
    m.S().CruOut(0x7F, 0, 1);
    EXPECT_TRUE(hooks.Has("cru 12FE out 1/1 at 0100 -1 prev 0"));
    EXPECT_TRUE(hooks.Has("cru 13FE out 0/1 at 0100 -1 prev 0"));
}

TEST_F(Bus, CruOutputLogsThePreviousBits) {
    m.SetR(12, 0x0400);
    m.S().WriteCru(0x0400, 0x5, 4, 1);
    m.S().CruOut(0, 0xA, 4);
    EXPECT_TRUE(hooks.Has("cru 0400 out A/4 at 0100 -1 prev 5"));
    EXPECT_TRUE(hooks.Has("count cru 0400 out A/4"));
    EXPECT_TRUE(hooks.Has("test cru 0400 w"));
    EXPECT_EQ(m.S().CruIn(0, 4), 0);  // input bits were never set
    // The previous value of an input is 0 although the outputs at this address now hold >A, so the
    // two are kept apart.
    EXPECT_TRUE(hooks.Has("cru 0400 in 0/4 at 0100 -1 prev 0"));
}

TEST_F(Bus, MemoryAccessesReachLogCountAndBreakpointsOnlyWhenTimedAndObeyed) {
    int cycles = 0;
    m.Put(0x8320, {0x1111});
    // Set by hand because no instruction runs here; ExecuteInstruction records it itself, as the
    // last test shows.
    m.S().m_previousValue = 0x1111;
    m.S().WriteMemory(0x8320, 0x2222, &cycles);
    // The whole list is compared, so the order matters too: log, count, then breakpoint test, each
    // exactly once.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{
                               "mem 8320 w 2222 prev 1111 at 0100 -1",
                               "count cpu 8320 w 0100",
                               "test cpu 8320 dev 8 page 0 w pc 0100",
                           }));
    hooks.calls.clear();
    m.S().ReadMemory(0x8320, nullptr);
    m.S().WriteMemory(0x8320, 0x3333, nullptr);
    EXPECT_TRUE(hooks.calls.empty());

    // Breakpoints ignored: memory is silent, the CRU is still logged, counted and tested.
    ctx.m_obeyBreakpoints = 0;
    m.S().ReadMemory(0x8320, &cycles);
    EXPECT_TRUE(hooks.calls.empty());
    m.SetR(12, 0x0400);
    m.S().CruOut(0, 1, 1);
    EXPECT_EQ(hooks.calls.size(), 3u);
    ctx.m_obeyBreakpoints = 1;

    // Each instrument has its own switch.
    hooks.calls.clear();
    ctx.m_traceOn = false;
    ctx.m_cpuBps = false;
    m.S().ReadMemory(0x8320, &cycles);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"count cpu 8320 r 0100"}));
}

TEST_F(Bus, PortsThatNobodyReadsCountACpuAccessOnly) {
    for (int address : {0x8400, 0x8C00, 0x9000, 0x9400, 0x9C00}) {
        hooks.calls.clear();
        int cycles = 0;
        EXPECT_EQ(m.S().ReadMemory(address, &cycles), 0u);
        char line[40];
        std::snprintf(line, sizeof line, "count cpu %04X r 0100", address);
        // The whole list must be the one count line, so the read is neither logged nor tested
        // against breakpoints, and no conflict is reported.
        EXPECT_EQ(hooks.calls, std::vector<std::string>{line}) << std::hex << address;
    }
}

TEST_F(Bus, AFiringBreakpointIsLeftForTheRunLoopAfterTheWrite) {
    // A distinct non-null address is enough, since the test only stores and compares this pointer
    // and never looks behind it.
    CBp* const bp = reinterpret_cast<CBp*>(&hooks);
    hooks.fireCpu = bp;
    // Called when the breakpoint is tested; finding >BEEF there shows that the word was stored
    // first, so a stop shows memory after the write.
    hooks.peek = [](void* machine) { return static_cast<TestMachine*>(machine)->Word(0x8320); };
    hooks.peekArg = &m;
    int cycles = 0;
    m.S().WriteMemory(0x8320, 0xBEEF, &cycles);
    EXPECT_EQ(ctx.m_pStopBp, bp);
    ASSERT_EQ(hooks.seenAtTest.size(), 1u);
    EXPECT_EQ(hooks.seenAtTest[0], 0xBEEF);
    hooks.fireCpu = nullptr;
    m.S().ReadMemory(0x8320, &cycles);
    EXPECT_EQ(ctx.m_pStopBp, bp);  // the bus never clears it

    // CRU breakpoints fire whatever the other maps hold.
    ctx.m_pStopBp = nullptr;
    ctx.m_vdpBps = ctx.m_cpuBps = ctx.m_gromBps = false;
    hooks.fireCru = bp;
    m.SetR(12, 0x0400);
    m.S().CruOut(0, 1, 1);
    EXPECT_EQ(ctx.m_pStopBp, bp);
}

TEST_F(Bus, InstructionsRecordTheirAddressAndPreviousValueForTheTrace) {
    m.Put(0x0100, {0xC801, 0x8320});  // MOV R1,@>8320
    m.Put(0x8320, {0x4444});
    m.SetR(1, 0x5555);
    ctx.m_hitCounting = ctx.m_cpuBps = false;
    m.S().ExecuteInstruction();
    // With counting and breakpoints off, only the trace remains. MOV fetches its opcode, reads R1
    // at >8300 + 2, fetches the address word at >0102, then reads the destination before writing
    // it; that read supplies the previous value 4444. All five lines carry 0100, the start of the
    // instruction, though its second word lies at >0102.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{
                               "mem 0100 r C801 prev 0000 at 0100 -1",
                               "mem 8302 r 5555 prev 0000 at 0100 -1",
                               "mem 0102 r 8320 prev 0000 at 0100 -1",
                               "mem 8320 r 4444 prev 0000 at 0100 -1",
                               "mem 8320 w 5555 prev 4444 at 0100 -1",
                           }));
}

}  // namespace
