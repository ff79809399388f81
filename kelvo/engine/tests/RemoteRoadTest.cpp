// The remote road in the internal contact mode, where the simulated console runs the hook
// routine and is the remote console: no command works from registers never read, no wait
// on the link lasts for ever, and no remote read runs the simulated program when the hook
// is not what it runs.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/TraceSetup.h"
#include "kelvo/engine/tests/HookConsole.h"
#include "kelvo/target/Rs232Card.h"
#include "platform/Clock.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

class StatusShell : public CAppShell {
public:
    void UpdateAllDocuments(bool) override {}
    void PostAgain(unsigned, int) override {}
    bool RunTraceSetup(CTraceSetup&) override { return false; }
    void OpenUrl(const std::string&) override {}
    void ShowStatus(const std::string& text) override { status = text; }
    std::string status;
};

// Stands in for the user interface during a wait: counts its breaths, lets wall time pass
// and asks the link to stop at a given breath, as Escape or a click would.
class UserDuringWait : public CLinkIdle {
public:
    UserDuringWait(CPioLink& link, plat::FakeClock& clock) : m_link(link), m_clock(clock) {}
    void Idle() override {
        ++calls;
        m_clock.AdvanceMs(100);
        if (calls == stopAt) m_link.AskStop();
    }
    void LongWait(bool on) override { (on ? toldOn : toldOff) += 1; }
    int calls = 0, stopAt = 0, toldOn = 0, toldOff = 0;

private:
    CPioLink& m_link;
    plat::FakeClock& m_clock;
};

constexpr int kProgram = 0xB000;

class RemoteRoad : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetClock(&clock);
        plat::SetKeys(&keys);
        m.AddRam();
        app.SetShell(&shell);
        app.InitInstance(m.folder.Path());
        app.m_options.m_statistics = 0;
        StartHookConsole(m, remote);
        // As OK on the Options sheet leaves it: the default time-out 0, no limit.
        app.m_options.m_contact = CPioLink::contactInternal;
        app.SetRemote(&remote);
        app.ApplyRemoteOptions();
        ASSERT_EQ(remote.Link().m_timeout, 0);
    }
    void TearDown() override {
        remote.m_link.SetIdle(nullptr);
        plat::SetClock(nullptr);
        plat::SetKeys(nullptr);
    }
    // Setup > System > "Remote TI-99/4A" alone.
    void SelectRemoteOnly() {
        app.OnCommand(cmd::SetupRemote);
        app.OnCommand(cmd::SetupSimulation);
        ASSERT_TRUE(app.RemoteSelected());
        ASSERT_EQ(app.m_system & 1u, 0u);
    }
    // The console's memory as a 64K image: its RAM (scratch pad and 32K expansion) and its
    // ROM; the memory-mapped ports and the card space are left out (zeros).
    ByteString Memory() {
        ByteString all(0x10000, 0);
        for (auto [from, to] : {std::pair{0x0000, 0x2000}, std::pair{0x2000, 0x4000}, std::pair{0x8300, 0x8400},
                                std::pair{0xA000, 0x10000}}) {
            ByteString part;
            if (m.S().ReadDeviceMemory(part, spaceCpu, from, to - from, 0, -1) == to - from)
                std::copy(part.begin(), part.end(), all.begin() + from);
        }
        return all;
    }
    // Console memory that a step may change: the step buffer below the re-entry point and
    // the hook's own workspace.
    static bool StepMayChange(int a) {
        return (a >= kHookLocation && a < kHookLocation + 6) || (a >= kHookWorkspace && a < kHookWorkspace + 32);
    }
    void ExpectSameOutsideStepBuffer(const ByteString& before, const ByteString& after) {
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t a = 0; a < before.size(); ++a)
            if (!StepMayChange(static_cast<int>(a)) && before[a] != after[a]) {
                ADD_FAILURE() << "console memory changed at >" << std::hex << a;
                return;
            }
    }
    bool Told(const std::string& text) {
        for (const auto& a : prompt.asked)
            if (a.text == text) return true;
        return false;
    }
    // The simulated processor leaves the hook for a loop of its own (JMP $), as a Run of
    // the simulation would take it.
    void SimulationRunsAProgram() {
        m.Put(kProgram, {0x10FF});
        m.S().m_pc = kProgram;
    }

    TestMachine m;
    plat::FakeClock clock;
    plat::KeyTable keys;
    StatusShell shell;
    CDebuggerApp app{m.S()};
    CRemoteSystem remote;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};

// The first Step after selecting the remote asks the console where its program is: the
// STOP loop the loader's start left it in (JMP $ at >A004), not a PC of 0.
TEST_F(RemoteRoad, FirstStepReadsTheStateAndChangesNoConsoleMemory) {
    SelectRemoteOnly();
    const ByteString before = Memory();
    app.OnCommand(cmd::Step);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(remote.m_pc, kHookLocation + 4);
    EXPECT_EQ(remote.m_instructions, 1u);
    ExpectSameOutsideStepBuffer(before, Memory());
    // The step buffer too: a jump is carried out on the PC side.
    const ByteString after = Memory();
    for (int a = kHookLocation; a < kHookLocation + 6; ++a) EXPECT_EQ(after[a], before[a]) << a;
}

// Reselecting the remote, or another contact mode, forgets what was read: the console
// may be another one, or its program may have moved meanwhile.
TEST_F(RemoteRoad, SelectingTheRemoteAgainReadsTheStateAgain) {
    SelectRemoteOnly();
    ASSERT_EQ(remote.KnowState(), 1);
    remote.m_pc = 0x0000;  // what a stale state would step from
    app.OnCommand(cmd::SetupRemote);
    app.OnCommand(cmd::SetupRemote);
    app.OnCommand(cmd::Step);
    EXPECT_EQ(remote.m_pc, kHookLocation + 4);

    remote.m_pc = 0x0000;
    app.m_options.m_contact = CPioLink::contactEmulator;
    app.ApplyRemoteOptions();
    app.m_options.m_contact = CPioLink::contactInternal;
    app.ApplyRemoteOptions();
    EXPECT_FALSE(remote.StateKnown());
}

// With the hook stopped (the simulated processor runs another program) every command
// that needs the console fails at once with the message, and neither the console's
// memory nor the simulation's state changes.
TEST_F(RemoteRoad, CommandsOnAStoppedHookEndAtOnceWithTheMessage) {
    SelectRemoteOnly();
    SimulationRunsAProgram();
    const ByteString before = Memory();
    const std::int64_t cycles = m.S().m_cycles;
    for (int id : {cmd::Step, cmd::Skip, cmd::Run, cmd::Walk, cmd::Jog, cmd::ForceRtwp, cmd::ForceJump}) {
        prompt.asked.clear();
        app.OnCommand(id);
        EXPECT_TRUE(Told("Remote system not answering")) << id;
        EXPECT_EQ(m.S().m_pc, kProgram) << id;
        EXPECT_EQ(m.S().m_cycles, cycles) << id;
    }
    EXPECT_EQ(before, Memory());
}

// The hook present but not answering (the console program's STOP loop inside the
// routine's area, say): the wait ends within its bound of simulated time even with no
// time-out at all.
TEST_F(RemoteRoad, AHookThatDoesNotAnswerEndsWithinABoundOfSimulatedTime) {
    SelectRemoteOnly();
    m.S().m_pc = kHookLocation + 4;  // JMP $ of the STOP loop
    const std::int64_t start = m.S().m_timeNs;
    app.OnCommand(cmd::Step);
    EXPECT_TRUE(Told("Remote system not answering"));
    EXPECT_LT(m.S().m_timeNs - start, 1'000'000'000);
}

// A read through the link while the simulation runs something else: no instruction, no
// change of the PIO lines; with the hook running it answers.
TEST_F(RemoteRoad, ARemoteReadNeverRunsTheSimulatedProgram) {
    SimulationRunsAProgram();
    auto* card = dynamic_cast<CRS232Card*>(m.S().m_rs232);
    ASSERT_NE(card, nullptr);
    int d0 = 0, out0 = 0, spare0 = 0, in0 = 0;
    card->GetPioLines(d0, out0, spare0, &in0);
    const std::int64_t cycles = m.S().m_cycles;
    const std::uint16_t r0 = m.R(0);
    ByteString bytes;
    EXPECT_LE(remote.ReadBlock(bytes, spaceCpu, 0xA000, 16, 0, -1), 0);
    EXPECT_EQ(remote.ReadWord(0x8300, -1), -1);
    EXPECT_EQ(remote.ReadMonitorState(1), 0);
    EXPECT_EQ(m.S().m_cycles, cycles);
    EXPECT_EQ(m.S().m_pc, kProgram);
    EXPECT_EQ(m.R(0), r0);
    int d = 0, out = 0, spare = 0, in = 0;
    card->GetPioLines(d, out, spare, &in);
    EXPECT_EQ(in, in0);
    EXPECT_EQ(out, out0);
}

// Waits that are meant to be long (a console run free until a breakpoint) end by one
// press of Escape or one click, seen by the user interface during the wait; the user was
// told after half a second what Kelvo waits for.
TEST_F(RemoteRoad, AStopDuringTheWaitForARunningConsoleEndsTheRun) {
    SelectRemoteOnly();
    m.Put(0x0044, {0xFFD8, 0xFFF8});  // XOP 1, the breakpoint's, with a handler in RAM
    m.Put(kProgram, {0x10FF});        // the console program: JMP $, never a breakpoint
    ASSERT_EQ(remote.SetRegisters(0xB100, kProgram, 0), 1);
    UserDuringWait user(remote.Link(), clock);
    user.stopAt = 8;
    remote.Link().SetIdle(&user);
    app.OnCommand(cmd::Run);
    EXPECT_EQ(user.calls, 8);
    EXPECT_TRUE(Told("Remote system not answering.\nWhen it does, do Execute->RTWP"));
    EXPECT_EQ(user.toldOn, 1);
    EXPECT_EQ(user.toldOff, 1);
    EXPECT_FALSE(remote.Link().Waiting());
    EXPECT_EQ(m.S().m_pc, kProgram);
}

// In the internal mode with both systems selected, the commands act on the remote side
// only: the simulated processor stays in the hook and keeps answering.
TEST_F(RemoteRoad, BothSelectedInTheInternalModeChangeTheRemoteSideOnly) {
    app.OnCommand(cmd::SetupRemote);
    ASSERT_EQ(app.m_system, 3u);
    EXPECT_FALSE(app.SimulationActs());
    EXPECT_NE(shell.status.find("remote side only"), std::string::npos) << shell.status;
    app.OnCommand(cmd::Step);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(remote.m_pc, kHookLocation + 4);
    app.OnCommand(cmd::Step);
    EXPECT_EQ(remote.m_instructions, 2u);
    EXPECT_TRUE(remote.Link().SimulationRunsHook());
    EXPECT_EQ(remote.SetRegisters(-1, kHookLocation + 4, -1), 1);
    app.OnCommand(cmd::Skip);
    EXPECT_EQ(remote.m_pc, kHookLocation + 6);
    EXPECT_TRUE(remote.Link().SimulationRunsHook());
}

}  // namespace
