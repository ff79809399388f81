#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/Disasm9900.h"
#include "kelvo/engine/TraceSetup.h"
#include "kelvo/target/Tms9901Card.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// The window system as the application sees it, with "AGAIN" queued for the test to fire.
class FakeShell : public CAppShell {
public:
    void UpdateAllDocuments(bool all) override { (all ? allUpdates : screenUpdates)++; }
    void PostAgain(unsigned token, int delayMs) override { posted.push_back({token, delayMs}); }
    bool RunTraceSetup(CTraceSetup& data) override {
        if (!setupAnswer) return false;
        data.m_sizeText = setupSize;
        data.m_checks.fill(1);
        return true;
    }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }

    struct Post {
        unsigned token;
        int delay;
    };
    int allUpdates = 0, screenUpdates = 0;
    std::deque<Post> posted;
    std::vector<std::string> urls;
    bool setupAnswer = true;
    std::string setupSize = "20";
};

// INC R0 at >0100, INC R0 at >0102, JMP >0100 at >0104 (source beside the words).
const std::vector<std::uint16_t> kLoop = {0x0580, 0x0580, 0x10FD};

class DebuggerAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetClock(&clock);
        plat::SetKeys(&keys);
        app.SetShell(&shell);
        app.InitInstance(m.folder.Path());
        app.m_options.m_statistics = 1;
        m.Put(0x0100, kLoop);
        m.Start(0x0100, 0x8300);
    }
    void TearDown() override {
        plat::SetClock(nullptr);
        plat::SetKeys(nullptr);
    }
    CBp* AddPcBp(int address) {
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tPc;
        bp->m_key = 0xFFF00000u | static_cast<std::uint32_t>(address);
        bp->m_size = 1;
        bp->m_active = 1;
        return app.m_bpMaps[0].Add(std::move(bp));
    }
    // Fires the queued "AGAIN", letting its delay pass on the clock.
    bool FireAgain() {
        if (shell.posted.empty()) return false;
        FakeShell::Post p = shell.posted.front();
        shell.posted.pop_front();
        clock.AdvanceMs(static_cast<std::uint64_t>(p.delay));
        app.AgainDue(p.token);
        return true;
    }
    std::string Log(const char* name) {
        app.m_traceLog.Flush();
        app.m_patchLog.Flush();
        std::vector<std::uint8_t> bytes;
        plat::ReadWholeFile(m.folder.Path() / name, bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    TestMachine m;
    plat::FakeClock clock;
    plat::KeyTable keys;
    FakeShell shell;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    CDebuggerApp app{m.S()};
};

TEST_F(DebuggerAppTest, StartUpCreatesTheLogsInTheStartFolder) {
    EXPECT_TRUE(std::filesystem::exists(m.folder.Path() / "Trace.txt"));
    EXPECT_TRUE(std::filesystem::exists(m.folder.Path() / "Patch.txt"));
    EXPECT_EQ(app.m_traceLog.m_maxSize, 65536u);
    EXPECT_EQ(app.m_traceLog.m_circular, 1);
    EXPECT_EQ(app.m_traceLog.m_on, 0);
    EXPECT_EQ(app.m_patchLog.m_circular, 0);
    EXPECT_EQ(app.m_patchLog.m_on, 1);
    for (int s : {tsPatches, tsGplPatches, tsPatchNew, tsPatchOld, tsGplPatchNew, tsGplPatchOld,
                  tsManualChanges, tsOldValues, tsMemoryEdit})
        EXPECT_EQ(app.m_patchLog.Switch(s), 1) << s;
    EXPECT_EQ(app.m_patchLog.Switch(tsInstructions), 0);
    EXPECT_EQ(app.m_workspacePath, m.folder.Path() / "Workspace.wrk");
    EXPECT_EQ(app.m_system, 1u);
    EXPECT_EQ(app.m_obeyBreakpoints, 1);
}

TEST_F(DebuggerAppTest, StepExecutesOneInstructionAndWritesItsTraceLine) {
    app.m_traceLog.m_on = 1;
    app.m_traceLog.SetSwitch(tsInstructions, 1);
    app.OnCommand(cmd::Step);
    EXPECT_EQ(m.S().m_pc, 0x0102);
    EXPECT_EQ(m.R(0), 1);
    EXPECT_EQ(shell.allUpdates, 1);
    EXPECT_NE(Log("Trace.txt").find(">0100"), std::string::npos);

    // The toggle refreshes the windows, which show no system now; neither system: nothing
    // runs, windows refresh.
    app.OnCommand(cmd::SetupSimulation);
    EXPECT_EQ(shell.allUpdates, 2);
    app.OnCommand(cmd::Step);
    EXPECT_EQ(m.S().m_pc, 0x0102);
    EXPECT_EQ(shell.allUpdates, 3);
}

TEST_F(DebuggerAppTest, TheLogFileIsCurrentAfterEveryCommand) {
    app.m_traceLog.m_on = 1;
    app.m_traceLog.SetSwitch(tsInstructions, 1);
    app.OnCommand(cmd::Step);
    // Read past the log object, as an editor or another program would.
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(m.folder.Path() / "Trace.txt", bytes));
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(">0100"), std::string::npos);
}

TEST_F(DebuggerAppTest, RunStopsAtAPcBreakpointBeforeItsInstruction) {
    AddPcBp(0x0100);  // where the run starts: the first instruction still runs
    app.OnCommand(cmd::Run);
    int slices = 0;
    while (FireAgain()) ++slices;
    EXPECT_EQ(m.S().m_pc, 0x0100);
    EXPECT_EQ(m.S().m_instructionCount, 3u);
    EXPECT_EQ(m.R(0), 2);
    EXPECT_EQ(slices, 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("Stopped at breakpoint\n3 simulated instructions\n Real time: 0 msec \n"
                                         "Emulated time: 0.",
                                         0),
              0u)
        << prompt.asked[0].text;
    EXPECT_EQ(app.m_pStopBp, app.m_bpMaps[0].Find(0xFFF00100u));
    EXPECT_EQ(shell.allUpdates, 1);
}

TEST_F(DebuggerAppTest, EscapeStopsARunBetweenSlicesAndAStaleAgainDoesNothing) {
    app.OnCommand(cmd::Run);
    ASSERT_EQ(shell.posted.size(), 1u);  // throttled: the run waits for real time
    EXPECT_GT(shell.posted.front().delay, 0);
    FakeShell::Post stale = shell.posted.front();
    FireAgain();
    keys.Press(plat::vk::Escape);
    keys.Release(plat::vk::Escape);
    EXPECT_TRUE(FireAgain());
    EXPECT_FALSE(app.RunPending());
    EXPECT_TRUE(shell.posted.empty());
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("Stopped by user\n", 0), 0u);
    std::uint16_t pc = m.S().m_pc;
    app.AgainDue(stale.token);
    EXPECT_EQ(m.S().m_pc, pc);
}

TEST_F(DebuggerAppTest, OneRunTokenWhateverTheUserStartsBetweenSlices) {
    app.OnCommand(cmd::Run);
    app.OnCommand(cmd::Run);
    app.OnCommand(cmd::Walk);
    EXPECT_EQ(shell.posted.size(), 1u);
    EXPECT_TRUE(app.RunPending());
}

TEST_F(DebuggerAppTest, ThrottleKeepsARunAtConsoleSpeedOverASimulatedSecond) {
    app.OnCommand(cmd::Run);
    const std::uint64_t start = clock.NowMs();
    auto emulatedMs = [&] { return m.S().m_cycles * 333 / 1000000; };
    while (emulatedMs() < 1000 && FireAgain()) {
    }
    std::uint64_t real = clock.NowMs() - start;
    EXPECT_GE(emulatedMs(), 1000);
    EXPECT_NEAR(static_cast<double>(real), static_cast<double>(emulatedMs()), 30.0);
}

TEST_F(DebuggerAppTest, WalkRefreshesAfterEachInstructionAndWaitsTheWalkDelay) {
    app.OnCommand(cmd::Walk);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(shell.posted.size(), 1u);
        EXPECT_EQ(shell.posted.front().delay, 333);
        FireAgain();
    }
    EXPECT_EQ(m.S().m_instructionCount, 3u);
    EXPECT_EQ(shell.allUpdates, 3);
    EXPECT_EQ(shell.screenUpdates, 0);
}

TEST_F(DebuggerAppTest, JogRefreshesEveryJogCount) {
    app.OnCommand(cmd::Jog);
    EXPECT_EQ(m.S().m_instructionCount, 6000u);
    EXPECT_EQ(shell.allUpdates, 1);
    FireAgain();
    EXPECT_EQ(m.S().m_instructionCount, 12000u);
    EXPECT_EQ(shell.allUpdates, 2);
}

TEST_F(DebuggerAppTest, RunToHereStopsAtItsAddressEvenWhileBreakpointsAreIgnored) {
    AddPcBp(0x0102);  // ignored: no stop, no line
    app.OnCommand(cmd::ObeyBreakpoints);
    EXPECT_EQ(app.m_obeyBreakpoints, 0);
    m.Put(0x0104, {0x0580, 0x0580, 0x10FF});  // INC R0, INC R0, JMP $
    app.RunToHere(0x0108, false);
    while (FireAgain()) {
    }
    EXPECT_EQ(m.S().m_pc, 0x0108);
    EXPECT_EQ(m.R(0), 4);
    EXPECT_TRUE(prompt.asked.empty());  // no statistics at the temporary breakpoint
    EXPECT_EQ(app.m_pTempBp, nullptr);
    EXPECT_EQ(app.m_pStopBp, nullptr);
    EXPECT_EQ(app.m_bpMaps[0].Breakpoints().size(), 1u);
}

TEST_F(DebuggerAppTest, StatisticsTextOfTheRunLoop) {
    EXPECT_EQ(CDebuggerApp::StatisticsText("Stopped by user\n7 simulated instructions\n", 12,
                                           333ull * 1500000),
              "Stopped by user\n7 simulated instructions\n Real time: 12 msec \n"
              "Emulated time: 499.500000 msec");
}

TEST_F(DebuggerAppTest, ForcedJumpsSkipsAndReturns) {
    struct Case {
        const char* name;
        int command;
        std::vector<std::uint16_t> words;
        std::uint16_t pc;
    } cases[] = {
        {"JMP $", cmd::ForceJump, {0x10FF}, 0x0100},
        {"JMP $+8", cmd::ForceJump, {0x1303}, 0x0108},
        {"SBO is no jump", cmd::ForceJump, {0x1D00}, 0x0100},
        {"Skip LI", cmd::Skip, {0x0200, 0x1234}, 0x0104},
        {"Skip MOV @,@", cmd::Skip, {0xC820, 0x1234, 0x5678}, 0x0106},
        {"Skip INC", cmd::Skip, {0x0580}, 0x0102},
    };
    for (const Case& c : cases) {
        m.Put(0x0100, c.words);
        m.Start(0x0100, 0x8300);
        app.OnCommand(c.command);
        EXPECT_EQ(m.S().m_pc, c.pc) << c.name;
    }
}

TEST_F(DebuggerAppTest, RtwpTakesTheOldWorkspaceAndExitIsrUses83C0) {
    m.Start(0x0100, 0x83E0);
    m.Put(0x83E0 + 0x1A, {0x83C0, 0x0900, 0x2000});
    app.OnCommand(cmd::ForceRtwp);
    EXPECT_EQ(m.S().m_wp, 0x83C0);
    EXPECT_EQ(m.S().m_pc, 0x0900);
    EXPECT_EQ(m.S().m_st, 0x2000);

    m.Start(0x0100, 0x8300);
    m.Put(0x83C0 + 0x1A, {0x8320, 0x0A00, 0x1000});
    app.OnCommand(cmd::ExitIsr);
    EXPECT_EQ(m.S().m_wp, 0x8320);
    EXPECT_EQ(m.S().m_pc, 0x0A00);
    EXPECT_EQ(m.S().m_st, 0x1000);
}

TEST_F(DebuggerAppTest, RtncPopsTheGplSubroutineStack) {
    m.Put(0x83FA, {0x9800});
    m.Put(0x8372, {0x7E80});
    m.Put(0x8380, {0x0456});
    app.OnCommand(cmd::GplRtnc);
    EXPECT_EQ(m.Word(0x8372), 0x7E7E);
    EXPECT_EQ(m.S().GetGromAddress(nullptr, nullptr, -1), 0x0456);
}

TEST_F(DebuggerAppTest, GplStepRunsToTheInterpretersFetchAndEndsWithoutIt) {
    m.Put(0x83FA, {0x9800});
    m.Put(0x0070, {0x0580, 0x0580, 0x0580, 0x0580, 0x10FF});  // INC R0 x4, then >0078: JMP $
    m.Start(0x0070, 0x8300);
    app.OnCommand(cmd::GplStep);
    EXPECT_EQ(m.S().m_pc, 0x0078);
    EXPECT_EQ(m.R(0), 4);
    // At the fetch point a step runs at least one instruction; JMP $ never leaves it, so
    // the step ends at its limit.
    app.m_gplStepLimit = 50;
    m.Start(0x0100, 0x8300);
    m.Put(0x0100, {0x10FF});
    app.OnCommand(cmd::GplStep);
    EXPECT_EQ(m.S().m_pc, 0x0100);
    EXPECT_EQ(shell.allUpdates, 2);
}

TEST_F(DebuggerAppTest, FmtInterpreterRanges) {
    struct Case {
        int wp, pc, r6, r11;
        bool in;
    } cases[] = {
        {0x83E0, 0x04DE, 0, 0, true},       {0x83E0, 0x05A0, 0, 0, true},
        {0x83E0, 0x05A2, 0, 0, false},      {0x83C0, 0x0500, 0, 0, false},
        {0x83E0, 0x05B8, 0x04E0, 0, true},  {0x83E0, 0x08D4, 0, 0x05A0, true},
        {0x83E0, 0x0778, 0, 0, false},      {0x83E0, 0x082B, 0x04E0, 0, false},
    };
    for (const Case& c : cases) {
        m.Start(c.pc, c.wp);
        m.SetR(6, static_cast<std::uint16_t>(c.r6));
        m.SetR(11, static_cast<std::uint16_t>(c.r11));
        EXPECT_EQ(app.IsInFmtInterpreter() != 0, c.in) << std::hex << c.pc;
        kelvo::CCmdUI on, off;
        app.OnUpdateCommand(cmd::FmtOn, on);
        app.OnUpdateCommand(cmd::FmtOff, off);
        EXPECT_EQ(on.enabled, !c.in);
        EXPECT_EQ(off.enabled, c.in);
    }
}

TEST_F(DebuggerAppTest, TraceSetupGoesBackToTheLogOnOkOnly) {
    app.OnCommand(cmd::TraceSetupPatches);
    EXPECT_EQ(app.m_patchLog.m_maxSize, 32768u);
    EXPECT_EQ(app.m_patchLog.Switch(tsCpuRead), 1);
    EXPECT_EQ(app.m_traceLog.Switch(tsCpuRead), 0);

    shell.setupAnswer = false;
    shell.setupSize = "40";
    app.OnCommand(cmd::TraceSetupExecution);
    EXPECT_EQ(app.m_traceLog.m_maxSize, 65536u);
    EXPECT_EQ(app.m_traceLog.Switch(tsCpuRead), 0);
}

// The bus writes access lines only for a log that takes them: the switches the dialog
// turns on count from the next step, with the log on since before the dialog.
TEST_F(DebuggerAppTest, AccessLinesTurnedOnInTraceSetupReachTheNextStep) {
    app.OnCommand(cmd::TraceExecution);
    app.OnCommand(cmd::Step);  // INC R0: no access switch on yet
    EXPECT_EQ(Log("Trace.txt").find("@>8300"), std::string::npos);
    app.OnCommand(cmd::TraceSetupExecution);
    app.OnCommand(cmd::Step);
    EXPECT_NE(Log("Trace.txt").find("@>8300w"), std::string::npos);
}

TEST_F(DebuggerAppTest, HelpRemembersWindowIdsOnce) {
    std::string base = "file://" + m.folder.Path().generic_string();
    app.WinHelp(0);  // nothing remembered: nothing opens
    app.WinHelp(0x20000 + 129);
    app.WinHelp(0x20000 + 129);
    app.WinHelp(0x20000 + 129);
    app.WinHelp(0);  // right after a remembered window's help
    app.WinHelp(182);
    app.WinHelp(182);
    app.WinHelp(131);
    EXPECT_EQ(shell.urls, (std::vector<std::string>{
                              base + "/RegistersWnd.htm", base + "/RegistersWnd.htm",
                              base + "/Kelvo.htm", base + "/TraceSetupDlg.htm",
                              base + "/TraceSetupDlg.htm", base + "/Kelvo.htm"}));
}

// Help > Help Topics opens the index at once; the program's own pages stand in for the
// simulation folder's where it has none.
TEST_F(DebuggerAppTest, HelpTopicsOpensTheIndexAndOwnPagesFillIn) {
    const std::filesystem::path own = m.folder.Path() / "help";
    std::filesystem::create_directories(own);
    for (const char* page : {"Kelvo.htm", "RegistersWnd.htm"})
        ASSERT_TRUE(plat::WriteFileAtomic(own / page, std::vector<std::uint8_t>{'x'}));
    ASSERT_TRUE(plat::WriteFileAtomic(m.folder.Path() / "RegistersWnd.htm", std::vector<std::uint8_t>{'y'}));
    app.m_helpFolder = own;
    const std::string sim = "file://" + m.folder.Path().generic_string();
    const std::string mine = "file://" + own.generic_string();
    app.OnCommand(cmd::HelpFinder);
    app.WinHelp(0x20000 + 129);
    app.WinHelp(182);
    EXPECT_EQ(shell.urls, (std::vector<std::string>{mine + "/Kelvo.htm", sim + "/RegistersWnd.htm",
                                                    sim + "/TraceSetupDlg.htm"}));
}

// The commands that open a Qt dialog or sheet are the shell's (KelvoAppTest sees them
// enabled there): the application object neither runs nor enables them, so no command
// has two handlers.
TEST_F(DebuggerAppTest, CommandsWithQtDialogsAreLeftToTheShell) {
    kelvo::CCmdUI ui;
    for (int id : {cmd::Devices, cmd::Options, cmd::LoadMemory, cmd::DumpMemory, cmd::DisassembleMemory,
                   cmd::Branch}) {
        EXPECT_FALSE(app.OnUpdateCommand(id, ui)) << id;
        EXPECT_FALSE(app.OnCommand(id)) << id;
    }
    EXPECT_TRUE(app.OnUpdateCommand(cmd::Step, ui));
    EXPECT_TRUE(app.OnUpdateCommand(cmd::OpenWorkspace, ui));
    EXPECT_TRUE(app.OnUpdateCommand(cmd::SaveWorkspaceAs, ui));
    EXPECT_TRUE(app.OnUpdateCommand(cmd::CruMap, ui));
    EXPECT_TRUE(app.OnUpdateCommand(cmd::SetupRemote, ui));
}

}  // namespace

namespace {

// A stand-in for the console's GPL interpreter: at its fetch point >0078 it reads the
// next GROM byte through the port whose base the console keeps at >83FA, so the GPL
// address advances by one per GPL instruction.
//   0078 MOVB @>9800,R1 / 007C JMP >0078
TEST_F(DebuggerAppTest, GplStepPassesOverBreakpointsAndCountsItsLimitExactly) {
    // A write breakpoint on R0 fires at every INC R0: the step still runs to the fetch.
    auto bp = std::make_unique<CBp>();
    bp->m_type = CBp::tCpuMemory;
    bp->m_key = 0xFFF00000u | 0x8300;
    bp->m_size = 1;
    bp->m_active = 1;
    bp->m_writeEnable = 1;
    app.m_bpMaps[2].Add(std::move(bp));
    app.m_traceLog.m_on = 1;
    app.m_traceLog.SetSwitch(tsInstructions, 1);
    m.Put(0x83FA, {0x9800});
    m.Put(0x0070, {0x0580, 0x0580, 0x0580, 0x0580, 0x10FF});  // INC R0 x4, then >0078: JMP $
    m.Start(0x0070, 0x8300);
    m.S().m_instructionCount = 0;
    app.OnCommand(cmd::GplStep);
    EXPECT_EQ(m.S().m_pc, 0x0078);
    EXPECT_EQ(m.R(0), 4);
    EXPECT_EQ(m.S().m_instructionCount, 4u);
    const std::string log = Log("Trace.txt");
    for (const char* pc : {">0070", ">0072", ">0074", ">0076"}) EXPECT_NE(log.find(pc), std::string::npos) << pc;
    EXPECT_EQ(log.find(">0078"), std::string::npos);
    app.m_gplStepLimit = 37;
    m.Start(0x0100, 0x8300);
    m.Put(0x0100, {0x10FF});
    app.OnCommand(cmd::GplStep);
    EXPECT_EQ(m.S().m_instructionCount, 4u + 37u);
}

// A console ROM without TI's GPL interpreter (the demo's): the program never comes to the
// fetch points, and every GPL command that runs says so in words, once, instead of
// running on or stopping "by user".
TEST_F(DebuggerAppTest, GplCommandsWithoutAnInterpreterSaySo) {
    app.m_gplStepLimit = 50;
    for (int id : {cmd::GplStep, cmd::GplRun, cmd::GplWalk, cmd::GplJog}) {
        prompt.asked.clear();
        m.Start(0x0100, 0x8300);
        app.OnCommand(id);
        for (int i = 0; i < 100 && FireAgain(); ++i) {
        }
        EXPECT_FALSE(app.RunPending()) << id;
        ASSERT_EQ(prompt.asked.size(), 1u) << id;
        EXPECT_EQ(prompt.asked[0].text.rfind("No GPL interpreter found: the processor ran 50 instructions", 0), 0u)
            << prompt.asked[0].text;
        EXPECT_NE(prompt.asked[0].text.find("the demo console ROM has none"), std::string::npos);
        EXPECT_EQ(app.LastStopText(), "No GPL interpreter found") << id;
        EXPECT_NE(m.S().m_pc, 0x0078) << id;
    }
}

class GplFixture : public DebuggerAppTest {
protected:
    void SetUp() override {
        DebuggerAppTest::SetUp();
        m.Put(0x0078, {0xD060, 0x9800, 0x10FD});
        m.Put(0x83FA, {0x9800});
        m.S().SetGromAddress(0x0010, -1);
        m.Start(0x0078, 0x8300);
    }
};

TEST_F(GplFixture, GplRunToHereStopsAtTheGplAddress) {
    app.RunToHere(0x0015, true);
    while (FireAgain()) {
    }
    EXPECT_EQ(m.S().GetGromAddress(nullptr, nullptr, -1), 0x0015);
    EXPECT_EQ(m.S().m_gplInstructionCount, 5u);
    EXPECT_EQ(m.S().m_pc, 0x0078);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_TRUE(app.m_bpMaps[1].IsEmpty());
}

TEST_F(GplFixture, GplRunStoppedByAMemoryBreakpointSaysSo) {
    auto bp = std::make_unique<CBp>();
    bp->m_type = CBp::tCpuMemory;
    bp->m_key = 0xFFF00000u | 0x8302;  // R1, written by the MOVB
    bp->m_size = 1;
    bp->m_active = 1;
    bp->m_writeEnable = 1;
    app.m_bpMaps[2].Add(std::move(bp));
    app.OnCommand(cmd::GplRun);
    while (FireAgain()) {
    }
    // The access stops the run inside its first GPL instruction, before it is counted.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("Stopped at breakpoint\n0 GPL instructions\n", 0), 0u)
        << prompt.asked[0].text;
}

TEST_F(GplFixture, GplSkipAndBranchMoveTheGromAddress) {
    // RTN (>00) is one byte; a BR (>45 >12) at >0123 takes its branch.
    ByteString code = {0x00, 0x45, 0x12};
    m.S().WriteDeviceMemory(code, spaceGrom, 0x0122, 3, 0, -1);
    m.S().SetGromAddress(0x0122, -1);
    app.OnCommand(cmd::GplSkip);
    EXPECT_EQ(m.S().GetGromAddress(nullptr, nullptr, -1), 0x0123);
    app.OnCommand(cmd::GplBranch);
    EXPECT_EQ(m.S().GetGromAddress(nullptr, nullptr, -1), 0x0512);
    // Anything but BR and BS stays where it is.
    m.S().SetGromAddress(0x0122, -1);
    app.OnCommand(cmd::GplBranch);
    EXPECT_EQ(m.S().GetGromAddress(nullptr, nullptr, -1), 0x0122);
}

TEST_F(GplFixture, GplJogRunsTheSimulationWhateverTheSelection) {
    app.OnCommand(cmd::SetupSimulation);
    ASSERT_EQ(app.m_system, 0u);
    app.OnCommand(cmd::GplJog);
    EXPECT_EQ(m.S().m_gplInstructionCount, 1000u);
    EXPECT_EQ(m.S().GetGromAddress(nullptr, nullptr, -1), 0x0010 + 1000);
    app.OnCommand(cmd::GplStep);  // the other GPL commands need the simulation selected
    EXPECT_EQ(m.S().GetGromAddress(nullptr, nullptr, -1), 0x0010 + 1000);
}

}  // namespace

namespace {

TEST_F(DebuggerAppTest, InterruptLineSwitchesToggleAndRefreshNothing) {
    ASSERT_NE(m.S().m_vdp, nullptr);
    ASSERT_NE(m.S().m_tms9901, nullptr);
    struct Case {
        int command;
        std::function<bool()> on;
    } cases[] = {
        {cmd::VdpInterrupt, [&] { return m.S().m_vdp->m_interruptPending != 0; }},
        {cmd::PeBoxInterrupt, [&] { return (m.S().m_tms9901->m_cruIn & 2u) == 0; }},
        {cmd::TimerInterrupt, [&] { return m.S().m_tms9901->m_timerExpiries != 0; }},
    };
    for (const Case& c : cases) {
        bool before = c.on();
        app.OnCommand(c.command);
        EXPECT_NE(c.on(), before) << c.command;
        kelvo::CCmdUI ui;
        app.OnUpdateCommand(c.command, ui);
        EXPECT_EQ(ui.checked, c.on()) << c.command;
        app.OnCommand(c.command);
        EXPECT_EQ(c.on(), before) << c.command;
    }
    EXPECT_EQ(m.S().m_tms9901->m_forcedPeInterrupt, 0u);
    EXPECT_EQ(shell.allUpdates, 0);
}

}  // namespace

namespace {

TEST_F(DebuggerAppTest, TheOptionsNotationReachesTheDisassembler) {
    int extra = 0;
    EXPECT_EQ(DisassembleTms9900(0x045B, 0, 0, 0x0100, extra, false).rfind("B", 0), 0u);
    app.m_options.m_useRt = 1;
    app.ApplyNotation();
    EXPECT_EQ(DisassembleTms9900(0x045B, 0, 0, 0x0100, extra, false).rfind("RT", 0), 0u);
}

}  // namespace

namespace {

TEST_F(GplFixture, GplStepEndsAtTheFmtFetchInsideTheFmtInterpreter) {
    // 04E0 INC R0 / 04E2 INC R0 / 04E4 INC R0 / 04E6 JMP $, with the interpreter's WP.
    m.Put(0x04E0, {0x0580, 0x0580, 0x0580, 0x10FF});
    m.Start(0x04E0, 0x83E0);
    app.OnCommand(cmd::GplStep);
    EXPECT_EQ(m.S().m_pc, 0x04E6);
    EXPECT_EQ(m.R(0), 3);
    kelvo::CCmdUI on, off;
    app.OnUpdateCommand(cmd::FmtOn, on);
    app.OnUpdateCommand(cmd::FmtOff, off);
    EXPECT_FALSE(on.enabled);
    EXPECT_TRUE(off.enabled);
    app.OnCommand(cmd::FmtOff);
    EXPECT_EQ(m.S().m_pc, 0x05B4);
    m.SetR(9, 0x0010);
    m.Start(0x04E6, 0x83E0);
    kelvo::CCmdUI inc, dec;
    app.OnUpdateCommand(cmd::FmtLoopInc, inc);
    app.OnUpdateCommand(cmd::FmtLoopDec, dec);
    EXPECT_FALSE(inc.enabled);  // R9 at >0010
    EXPECT_TRUE(dec.enabled);
    app.OnCommand(cmd::FmtLoopDec);
    EXPECT_EQ(m.R(9), 0x000F);
}

}  // namespace

namespace {

TEST_F(DebuggerAppTest, ASecondRunToHereReplacesThePendingOnesBreakpoint) {
    // The loop never reaches >0200, so the first run is still going when the second starts.
    app.RunToHere(0x0200, false);
    ASSERT_TRUE(app.RunPending());
    app.RunToHere(0x0104, false);
    while (FireAgain()) {
    }
    EXPECT_EQ(m.S().m_pc, 0x0104);
    EXPECT_TRUE(app.m_bpMaps[0].IsEmpty());
    EXPECT_EQ(app.m_pTempBp, nullptr);
}

}  // namespace

namespace {

// A clock on which every reading takes a millisecond, so that GPL slices pause inside
// their instructions after a few processor instructions.
class TickingClock : public plat::Clock {
public:
    std::uint64_t NowMs() const override { return ++m_ms; }
    std::uint64_t SteadyUs() const override { return m_ms * 1000; }

private:
    mutable std::uint64_t m_ms = 1'700'000'000'000ull;
};

class SlowGplFixture : public GplFixture {
protected:
    void SetUp() override {
        GplFixture::SetUp();
        plat::SetClock(&ticking);
    }
    // Fires "AGAIN" until a full refresh comes from the loop or the run ends.
    int SlicesUntilRefresh(int refreshes) {
        int slices = 0;
        while (shell.allUpdates < refreshes && slices < 10000 && FireAgain()) ++slices;
        return slices;
    }
    TickingClock ticking;
};

TEST_F(SlowGplFixture, GplJogSlowerThanASliceStillRefreshesAfterItsCount) {
    app.OnCommand(cmd::GplJog);
    ASSERT_TRUE(app.RunPending());
    const int before = shell.allUpdates;  // the command's own refresh
    EXPECT_GT(SlicesUntilRefresh(before + 1), 1);
    EXPECT_EQ(shell.allUpdates, before + 1);
    EXPECT_EQ(m.S().m_gplInstructionCount, 1000u);
    EXPECT_EQ(m.S().GetGromAddress(nullptr, nullptr, -1), 0x0010 + 1000);
}

}  // namespace

namespace {

TEST_F(SlowGplFixture, AnAccessBreakpointStopsAGplJogWhicheverSliceItFiresIn) {
    auto made = std::make_unique<CBp>();
    made->m_type = CBp::tCpuMemory;
    made->m_key = 0xFFF00000u | 0x8302;  // R1, read and written by every MOVB of the fixture
    made->m_size = 1;
    made->m_active = 1;
    made->m_readEnable = 1;
    made->m_writeEnable = 1;
    made->m_counting = 1;
    CBp* bp = app.m_bpMaps[2].Add(std::move(made));
    // The n-th access fires; for some n the slice pauses right after that instruction.
    for (int n = 1; n <= 60; ++n) {
        m.Start(0x0078, 0x8300);
        m.S().SetGromAddress(0x0010, -1);
        bp->m_counter = -n;
        prompt.asked.clear();
        app.OnCommand(cmd::GplJog);  // a jog's slices pause inside GPL instructions only
        int slices = 0;
        while (slices < 100 && FireAgain()) ++slices;
        ASSERT_EQ(prompt.asked.size(), 1u) << n;
        EXPECT_EQ(prompt.asked[0].text.rfind("Stopped at breakpoint\n", 0), 0u) << n;
        EXPECT_EQ(app.m_pStopBp, bp) << n;
    }
}

}  // namespace

namespace {

TEST_F(DebuggerAppTest, ACountingPcBreakpointWritesALinePerPassUntilItFires) {
    // INC R0 / INC R0 / JMP >0100; the breakpoint at >0102 fires on its third pass.
    struct Case {
        const char* name;
        bool obey;
        int bpLines;
        bool fires;
    } cases[] = {
        {"obeyed", true, 2, true},
        {"ignored: passed over without test and without line", false, 0, false},
    };
    for (const Case& c : cases) {
        app.m_bpMaps[0].RemoveAll();
        app.m_traceLog.Clear();
        app.m_traceLog.m_on = 1;
        app.m_traceLog.SetSwitch(tsBpCounting, 1);
        app.m_obeyBreakpoints = c.obey ? 1 : 0;
        m.Start(0x0100, 0x8300);
        m.SetR(0, 0);
        prompt.asked.clear();
        CBp* bp = AddPcBp(0x0102);
        bp->m_counting = 1;
        bp->m_counter = -3;
        app.OnCommand(cmd::Jog);  // 6000 instructions unless the breakpoint fires
        std::string log = Log("Trace.txt");
        int lines = 0;
        for (std::size_t at = log.find("BP t"); at != std::string::npos; at = log.find("BP t", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.bpLines) << c.name;
        if (c.fires) {
            EXPECT_EQ(m.S().m_pc, 0x0102) << c.name;
            EXPECT_EQ(m.R(0), 5) << c.name;
            EXPECT_EQ(m.S().m_instructionCount, 7u) << c.name;
            EXPECT_EQ(app.m_pStopBp, bp) << c.name;
            EXPECT_FALSE(app.RunPending()) << c.name;
        } else {
            EXPECT_EQ(m.S().m_instructionCount, 6000u) << c.name;
            EXPECT_TRUE(app.RunPending()) << c.name;
            keys.Press(plat::vk::Escape);
            keys.Release(plat::vk::Escape);
            while (FireAgain()) {
            }
        }
    }
}

}  // namespace

namespace {

TEST_F(DebuggerAppTest, AgainChosenByAClickResumesTheStoppedRunWithoutStoppingAtOnce) {
    app.OnCommand(cmd::Walk);
    keys.Press(plat::vk::LButton);  // a click in a window stops the walk
    keys.Release(plat::vk::LButton);
    while (FireAgain()) {
    }
    ASSERT_FALSE(app.RunPending());
    const std::uint32_t done = m.S().m_instructionCount;
    prompt.asked.clear();
    keys.Press(plat::vk::LButton);  // the click on Execute > "AGAIN"
    keys.Release(plat::vk::LButton);
    app.OnCommand(cmd::Again);
    EXPECT_TRUE(app.RunPending());
    EXPECT_TRUE(prompt.asked.empty());
    FireAgain();
    EXPECT_EQ(m.S().m_instructionCount, done + 2);  // still walking, counters kept
    EXPECT_TRUE(app.RunPending());
}

}  // namespace
