// The Execute commands on the remote console, against a link that records the frames and
// answers the fetches.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/TraceSetup.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Clock.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

class QuietShell : public CAppShell {
public:
    void UpdateAllDocuments(bool) override { ++updates; }
    void PostAgain(unsigned token, int) override {
        ++agains;
        lastToken = token;
    }
    bool RunTraceSetup(CTraceSetup&) override { return false; }
    void OpenUrl(const std::string&) override {}
    int updates = 0, agains = 0;
    unsigned lastToken = 0;
};

class RemoteCommands : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetClock(&clock);
        plat::SetKeys(&keys);
        app.SetShell(&shell);
        app.InitInstance(m.folder.Path());
        app.m_options.m_statistics = 0;
        remote.SetLink(&link);
        remote.m_hookWorkspace = 0xA180;
        // The scripted console gives no state: the registers are the test's.
        remote.AssumeStateRead();
        remote.SetRegisters(0x8300, 0x6000, 0);
        app.SetRemote(&remote);
        app.OnCommand(cmd::SetupRemote);
        app.OnCommand(cmd::SetupSimulation);
        remote.AssumeStateRead();
        m.Start(0x0100, 0x8300);
        link.sent.clear();
    }
    void TearDown() override {
        plat::SetClock(nullptr);
        plat::SetKeys(nullptr);
    }
    // One fetch of 10 bytes whose first word is the opcode.
    void Fetch(int opcode) {
        link.ReplyWords({opcode, 0, 0, 0, 0});
    }
    TestMachine m;
    plat::FakeClock clock;
    plat::KeyTable keys;
    QuietShell shell;
    CDebuggerApp app{m.S()};
    CRecordingLink link;
    CRemoteSystem remote;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};

TEST_F(RemoteCommands, StepActsOnTheRemoteConsoleOnly) {
    Fetch(0x1002);  // JMP +2
    app.OnCommand(cmd::Step);
    EXPECT_EQ(remote.m_pc, 0x6006);
    EXPECT_EQ(m.S().m_pc, 0x0100);
    EXPECT_EQ(remote.m_instructions, 1u);
}

TEST_F(RemoteCommands, JogStepsTheConsoleItsCountAndABreakpointStopsIt) {
    app.m_options.m_jogRemote = 3;
    for (int i = 0; i < 3; ++i) Fetch(0x10FF);  // JMP $
    app.OnCommand(cmd::Jog);
    EXPECT_EQ(remote.m_instructions, 3u);
    EXPECT_EQ(shell.agains, 1);

    // A breakpoint under the PC ends the walk before anything runs.
    CBp bp;
    bp.m_type = CBp::tRemotePc;
    bp.m_active = 1;
    bp.m_savedWord = 0x10FF;
    remote.m_breakpoints[0x6000] = &bp;
    Fetch(remote.BreakWord());
    const int before = shell.agains;
    app.OnCommand(cmd::Walk);
    EXPECT_EQ(shell.agains, before);
    EXPECT_EQ(app.m_pStopBp, &bp);
    remote.m_breakpoints.clear();

    // With statistics on, the stop says how many remote instructions ran.
    app.m_options.m_statistics = 1;
    app.m_options.m_jogRemote = 2;
    Fetch(0x10FF);
    Fetch(0x10FF);
    app.OnCommand(cmd::Jog);
    keys.Press(plat::vk::Escape);
    Fetch(0x10FF);
    app.AgainDue(shell.lastToken);
    keys.Release(plat::vk::Escape);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_NE(prompt.asked.back().text.find("remote instructions"), std::string::npos);
}

TEST_F(RemoteCommands, RunWaitsForTheConsoleAndSaysWhenItDoesNotAnswer) {
    // HookXop and Resume go out; the state read gets no answer.
    app.OnCommand(cmd::Run);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Remote system not answering.\nWhen it does, do Execute->RTWP");
}

TEST_F(RemoteCommands, SkipResetAndRtwpOnTheConsole) {
    link.ReplyWords({0xC820});  // MOV @,@: three words
    app.OnCommand(cmd::Skip);
    EXPECT_EQ(remote.m_pc, 0x6006);

    link.ReplyWords({0x83E0, 0x0024});
    app.OnCommand(cmd::ResetSoft);
    EXPECT_EQ(remote.m_wp, 0x83E0);
    EXPECT_EQ(remote.m_pc, 0x0024);

    link.ReplyWords({0x8300, 0x6010, 0x2000});
    app.OnCommand(cmd::ForceRtwp);
    EXPECT_EQ(remote.m_wp, 0x8300);
    EXPECT_EQ(remote.m_pc, 0x6010);
    EXPECT_EQ(remote.m_st, 0x2000);
}

TEST_F(RemoteCommands, ForcedJumpTakesOnlyJumpsOnTheConsole) {
    struct Case {
        int opcode;
        int pc;
    } cases[] = {
        {0x1003, 0x6008},  // JMP +3
        {0x13FE, 0x5FFE},  // JEQ -2, taken whatever EQ says
        {0x10FF, 0x6000},  // JMP $
        {0x1CFF, 0x6000},  // JOP $, the last jump opcode
        {0x1D00, 0x6000},  // SBO is no jump
        {0x0FFF, 0x6000},  // just below the jumps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        remote.SetRegisters(0x8300, 0x6000, 0);
        link.ReplyWords({c.opcode});
        app.OnCommand(cmd::ForceJump);
        EXPECT_EQ(remote.m_pc, c.pc);
        EXPECT_EQ(remote.m_wp, 0x8300);
        EXPECT_EQ(m.S().m_pc, 0x0100);
    }
    // A console that does not answer keeps its PC.
    remote.SetRegisters(0x8300, 0x6000, 0);
    app.OnCommand(cmd::ForceJump);
    EXPECT_EQ(remote.m_pc, 0x6000);
}

// After a stop at a breakpoint the console holds the breakpoint's XOP at the PC; Skip and
// JMP act on the instruction it replaced, and a forced RTWP takes R14 as it stands.
TEST_F(RemoteCommands, SkipJumpAndRtwpSeeThroughABreakpoint) {
    CBp bp;
    bp.m_type = CBp::tRemotePc;
    bp.m_active = 1;
    remote.m_breakpoints[0x6000] = &bp;

    bp.m_savedWord = 0xC820;  // MOV @,@: three words
    link.ReplyWords({remote.BreakWord()});
    app.OnCommand(cmd::Skip);
    EXPECT_EQ(remote.m_pc, 0x6006);

    remote.SetRegisters(0x8300, 0x6000, 0);
    bp.m_savedWord = 0x1003;  // JMP +3
    link.ReplyWords({remote.BreakWord()});
    app.OnCommand(cmd::ForceJump);
    EXPECT_EQ(remote.m_pc, 0x6008);

    // Another XOP under no breakpoint is itself: one word.
    remote.SetRegisters(0x8300, 0x6002, 0);
    link.ReplyWords({remote.BreakWord()});
    app.OnCommand(cmd::Skip);
    EXPECT_EQ(remote.m_pc, 0x6004);

    remote.m_breakpoints.clear();
    remote.m_breakpoints[0x600E] = &bp;
    link.ReplyWords({0x8300, 0x6010, 0x2000});
    app.OnCommand(cmd::ForceRtwp);
    EXPECT_EQ(remote.m_pc, 0x6010) << "a forced RTWP is no breakpoint stop";
    link.ReplyWords({0x8300, 0x6010, 0x2000});
    app.OnCommand(cmd::ExitIsr);
    EXPECT_EQ(remote.m_pc, 0x6010);
    remote.m_breakpoints.clear();
}

TEST_F(RemoteCommands, ForcedReturnTakesR11OfTheConsole) {
    link.ReplyWords({0x6042});
    const int updates = shell.updates;
    app.OnCommand(cmd::ForceRt);
    EXPECT_EQ(remote.m_pc, 0x6042);
    EXPECT_EQ(remote.m_wp, 0x8300);
    EXPECT_EQ(m.S().m_pc, 0x0100);
    EXPECT_EQ(shell.updates, updates + 1);

    // No answer: the PC stays rather than taking a garbage word.
    app.OnCommand(cmd::ForceRt);
    EXPECT_EQ(remote.m_pc, 0x6042);
}

TEST_F(RemoteCommands, OptionsReachTheLinkWithoutOpeningIt) {
    app.m_options.m_contact = 0;
    app.m_options.m_pcPort = 1;
    app.m_options.m_handshakeIn = 1;
    app.m_options.m_handshakeOut = 0;
    app.m_options.m_timeout = 500;
    app.m_options.m_breakpointXop = 2;
    app.ApplyRemoteOptions();
    EXPECT_EQ(remote.m_link.m_contact, 0);
    EXPECT_EQ(remote.m_link.m_port, 0x278);
    EXPECT_EQ(remote.m_link.m_hsInLine, 0x04);
    EXPECT_EQ(remote.m_link.m_hsOutLine, 0x40);
    EXPECT_EQ(remote.m_link.m_timeout, 500);
    EXPECT_EQ(remote.m_link.m_opened, 0);
    EXPECT_EQ(remote.BreakWord(), 0x2C80);
}

}  // namespace
