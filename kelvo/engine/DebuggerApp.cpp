#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/FmtRule.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/Disasm9900.h"
#include "kelvo/engine/RemoteOptions.h"
#include "kelvo/engine/TraceSetup.h"
#include "kelvo/engine/DisasmGpl.h"
#include "kelvo/engine/OptionsPages.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/Tms9901Card.h"
#include "kelvo/target/VdpCard.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <cstdio>

namespace {

struct HelpRow {
    int id;
    const char* page;
    bool remembered;
};

constexpr HelpRow kHelpPages[] = {
    {129, "/RegistersWnd.htm", true},   {130, "/MemoryWnd.htm", true},
    {132, "/DisassWnd.htm", true},      {133, "/BreakpointWnd.htm", true},
    {134, "/WatchWnd.htm", true},       {135, "/ScreenWnd.htm", true},
    {136, "/TraceWnd.htm", true},       {137, "/GplWnd.htm", true},
    {139, "/BreakpointDlg.htm", false}, {145, "/CruPage.htm", true},
    {152, "/Tms9901Page.htm", false},   {154, "/LoadDlg.htm", false},
    {158, "/WatchDlg.htm", false},      {162, "/CruSetupDlg.htm", false},
    {165, "/IdePage.htm", false},       {166, "/RS232Page.htm", false},
    {168, "/GramKartePage.htm", false}, {169, "/RamdiskPage.htm", false},
    {174, "/VdpPage.htm", false},       {179, "/TraceFilterDlg.htm", false},
    {180, "/BranchDlg.htm", false},     {182, "/TraceSetupDlg.htm", false},
    {185, "/TraceFindDlg.htm", false},  {188, "/CopyFindDlg.htm", false},
    {190, "/DumpDlg.htm", false},       {204, "/Mem32kPage.htm", false},
    {205, "/HitmapWnd.htm", true},      {206, "/pCodePage.htm", false},
    {209, "/SamsPage.htm", false},      {212, "/ConsolePage.htm", false},
    {213, "/WidgetPage.htm", false},    {214, "/UsbsmPage.htm", false},
    {224, "/OptionsDlg.htm", false},    {225, "/OptionsDlg.htm", false},
    {226, "/OptionsDlg.htm", false},    {227, "/OptionsDlg.htm", false},
    {228, "/OptionsDlg.htm", false},    {229, "/OptionsDlg.htm", false},
    {232, "/DisassDlg.htm", false},     {244, "/MonitorDlg.htm", false},
    {246, "/UsbdcPage.htm", false},     {248, "/BusWnd.htm", true},
    // The Register bits dialog of the device pages (template 200).
    {200, "/RegisterBitsDlg.htm", false},
};

}  // namespace

// Commands of the application and their update handlers.  The commands that open a Qt
// dialog or sheet are not here: Setup > "Devices..." belongs to the shell (CKelvoShell),
// "Options...", File > "Load memory...", "Dump memory...", "Disassemble memory..." and
// Execute > "Branch..." to CMemoryCommands; the frame asks those targets before this
// one, so each command has one handler.
const CDebuggerApp::CommandEntry CDebuggerApp::kCommands[] = {
    {cmd::Step, &CDebuggerApp::OnStep, nullptr},
    {cmd::Walk, &CDebuggerApp::OnWalk, nullptr},
    {cmd::Jog, &CDebuggerApp::OnJog, nullptr},
    {cmd::Run, &CDebuggerApp::OnRun, nullptr},
    {cmd::Skip, &CDebuggerApp::OnSkip, nullptr},
    {cmd::ResetSoft, &CDebuggerApp::OnResetSoft, nullptr},
    {cmd::ResetConsole, &CDebuggerApp::OnResetConsole, nullptr},
    {cmd::ResetPeBox, &CDebuggerApp::OnResetPeBox, nullptr},
    {cmd::ResetBoth, &CDebuggerApp::OnResetBoth, nullptr},
    {cmd::VdpInterrupt, &CDebuggerApp::OnVdpInterrupt, &CDebuggerApp::OnUpdateVdpInterrupt},
    {cmd::PeBoxInterrupt, &CDebuggerApp::OnPeBoxInterrupt, &CDebuggerApp::OnUpdatePeBoxInterrupt},
    {cmd::TimerInterrupt, &CDebuggerApp::OnTimerInterrupt, &CDebuggerApp::OnUpdateTimerInterrupt},
    {cmd::CallIsr, &CDebuggerApp::OnCallIsr, nullptr},
    {cmd::ExitIsr, &CDebuggerApp::OnExitIsr, nullptr},
    {cmd::TriggerNmi, &CDebuggerApp::OnTriggerNmi, nullptr},
    {cmd::ForceJump, &CDebuggerApp::OnForceJump, nullptr},
    {cmd::ForceRt, &CDebuggerApp::OnForceRt, nullptr},
    {cmd::ForceRtwp, &CDebuggerApp::OnForceRtwp, nullptr},
    {cmd::ObeyBreakpoints, &CDebuggerApp::OnObeyBreakpoints, &CDebuggerApp::OnUpdateObeyBreakpoints},
    {cmd::Again, &CDebuggerApp::OnAgainCommand, nullptr},
    {cmd::GplStep, &CDebuggerApp::OnGplStep, nullptr},
    {cmd::GplWalk, &CDebuggerApp::OnGplWalk, nullptr},
    {cmd::GplJog, &CDebuggerApp::OnGplJog, nullptr},
    {cmd::GplRun, &CDebuggerApp::OnGplRun, nullptr},
    {cmd::GplSkip, &CDebuggerApp::OnGplSkip, nullptr},
    {cmd::GplRtnc, &CDebuggerApp::OnGplRtnc, nullptr},
    {cmd::GplBranch, &CDebuggerApp::OnGplBranch, nullptr},
    {cmd::FmtOn, &CDebuggerApp::OnFmtOn, &CDebuggerApp::OnUpdateFmtOn},
    {cmd::FmtOff, &CDebuggerApp::OnFmtOff, &CDebuggerApp::OnUpdateFmtOff},
    {cmd::FmtLoopInc, &CDebuggerApp::OnFmtLoopInc, &CDebuggerApp::OnUpdateFmtLoopInc},
    {cmd::FmtLoopDec, &CDebuggerApp::OnFmtLoopDec, &CDebuggerApp::OnUpdateFmtLoopDec},
    {cmd::TraceExecution, &CDebuggerApp::OnTraceExecution, &CDebuggerApp::OnUpdateTraceExecution},
    {cmd::TracePatches, &CDebuggerApp::OnTracePatches, &CDebuggerApp::OnUpdateTracePatches},
    {cmd::Hits, &CDebuggerApp::OnHits, &CDebuggerApp::OnUpdateHits},
    {cmd::TraceSetupExecution, &CDebuggerApp::OnTraceSetupExecution, nullptr},
    {cmd::TraceSetupPatches, &CDebuggerApp::OnTraceSetupPatches, nullptr},
    {cmd::WipeExecution, &CDebuggerApp::OnWipeExecution, nullptr},
    {cmd::WipePatches, &CDebuggerApp::OnWipePatches, nullptr},
    {cmd::WipeHits, &CDebuggerApp::OnWipeHits, nullptr},
    {cmd::SetupSimulation, &CDebuggerApp::OnSimulation, &CDebuggerApp::OnUpdateSimulation},
    {cmd::SetupRemote, &CDebuggerApp::OnRemote, &CDebuggerApp::OnUpdateRemote},
    {cmd::HelpFinder, &CDebuggerApp::OnHelpFinder, nullptr},
    {cmd::OpenWorkspace, &CDebuggerApp::OnOpenWorkspace, nullptr},
    {cmd::SaveWorkspaceAs, &CDebuggerApp::OnSaveWorkspaceAs, nullptr},
    {cmd::CruMap, &CDebuggerApp::OnCruMap, nullptr},
};

CDebuggerApp::CDebuggerApp(CSimulator& sim)
    : m_sim(sim), m_machine(sim), m_hooks(m_traceLog, m_patchLog, m_hitCounts, m_bpMaps, &m_machine) {
    m_hooks.Sync(m_context);
    m_sim.SetContext(&m_context);
    m_previousTranslators = SetTranslators(&m_translators);
    ApplyNotation();
    for (CTraceLog* log : {&m_traceLog, &m_patchLog}) {
        log->SetSource(&m_machine);
        log->SetDisassemblers(
            [](int op, int w2, int w3, int address, int& extra, int names) {
                return DisassembleTms9900(op, w2, w3, address, extra, names != 0);
            },
            [](const std::vector<std::uint8_t>& bytes, int address, int& length, int& fmt, int names) {
                return DisassembleGpl(bytes, address, length, fmt, names != 0);
            });
    }
}

CDebuggerApp::~CDebuggerApp() {
    if (&TheTranslators() == &m_translators) SetTranslators(m_previousTranslators);
    m_sim.SetContext(nullptr);
    m_traceLog.Close();
    m_patchLog.Close();
}

void CDebuggerApp::InitInstance(const std::filesystem::path& startFolder) {
    m_system = 1;
    m_obeyBreakpoints = 1;
    m_loadingWorkspace = 0;
    m_simulationFolder = startFolder;
    m_workingFolder = startFolder;
    m_workspacePath = startFolder / "Workspace.wrk";
    m_traceLog.Open((startFolder / "Trace.txt").string(), 65536, 1);
    m_patchLog.Open((startFolder / "Patch.txt").string(), 65536, 0);
    m_patchLog.m_on = 1;
    for (int s : {tsPatches, tsGplPatches, tsPatchNew, tsPatchOld, tsGplPatchNew, tsGplPatchOld,
                  tsManualChanges, tsOldValues, tsMemoryEdit})
        m_patchLog.SetSwitch(s, 1);
    m_traceLog.m_on = 0;
    SyncContext();
}

bool CDebuggerApp::OnCommand(int id) {
    for (const CommandEntry& c : kCommands)
        if (c.id == id) {
            SyncContext();
            // Escape or a click that ended a wait of an earlier command ended that one.
            if (m_pRemote) m_pRemote->Link().ClearStop();
            (this->*c.handler)();
            if (ChangesConsoleState(id) && !RunPending()) TakeRemoteLines();
            FlushLogs();
            return true;
        }
    return false;
}

bool CDebuggerApp::OnUpdateCommand(int id, kelvo::CCmdUI& ui) {
    for (const CommandEntry& c : kCommands)
        if (c.id == id) {
            if (c.update) (this->*c.update)(ui);
            return true;
        }
    return false;
}

void CDebuggerApp::UpdateAllDocuments(bool all) {
    if (m_shell) m_shell->UpdateAllDocuments(all);
}

// --- helpers ------------------------------------------------------------------------

namespace {
constexpr const char* kNotAnswering = "Remote system not answering";
constexpr const char* kNotAnsweringRtwp = "Remote system not answering.\nWhen it does, do Execute->RTWP";
}  // namespace

void CDebuggerApp::SyncContext() {
    m_hooks.Sync(m_context);
    m_context.m_reportReadConflicts = m_options.m_readConflicts;
    m_context.m_reportWriteConflicts = m_options.m_writeConflicts;
}

std::uint16_t CDebuggerApp::Word(int address) {
    return static_cast<std::uint16_t>(m_sim.ReadMemory(address & 0xFFFF, nullptr));
}

void CDebuggerApp::SetWord(int address, std::uint16_t value) {
    m_sim.WriteMemory(address & 0xFFFF, value, nullptr);
}

// Inline: the run loops call it before every instruction.
inline void CDebuggerApp::TracePc() { m_traceLog.LogInstruction(m_sim.m_pc); }

std::int64_t CDebuggerApp::Now() const { return static_cast<std::int64_t>(plat::TheClock().NowMs()); }

bool CDebuggerApp::StopRequested() {
    plat::KeyState& keys = plat::Keys();
    bool escape = keys.TakePressed(plat::vk::Escape) || keys.IsDown(plat::vk::Escape);
    bool click = keys.TakePressed(plat::vk::LButton);
    return escape || click;
}

void CDebuggerApp::ClearStopKeys() {
    // The click or key that chose the command must not stop the run it starts.
    plat::Keys().TakePressed(plat::vk::Escape);
    plat::Keys().TakePressed(plat::vk::LButton);
}

void CDebuggerApp::ScheduleAgain(int delayMs) {
    // One run token: whatever starts a slice while "AGAIN" is already due, the run goes on
    // through that one.
    if (m_againPending) return;
    m_againPending = true;
    if (m_shell) m_shell->PostAgain(m_againToken, std::max(0, delayMs));
}

void CDebuggerApp::EndRun() {
    m_againPending = false;
    ++m_againToken;
}

void CDebuggerApp::AgainDue(unsigned token) {
    if (!m_againPending || token != m_againToken) return;
    m_againPending = false;
    SyncContext();
    OnAgain();
}

int CDebuggerApp::ClockPeriodAtEntry() { return m_sim.ClockPeriod(); }

bool CDebuggerApp::ScreenChanged() {
    if (m_screenChanged) return m_screenChanged();
    return m_sim.m_vdp && m_sim.m_vdp->m_screenChanged != 0;
}

int CDebuggerApp::GromAddress() { return m_sim.GetGromAddress(nullptr, nullptr, -1); }

// AtGplFetch's addresses as PC stops of CSimulator::Execute.
const std::uint64_t* CDebuggerApp::GplFetchStops() {
    static const std::array<std::uint64_t, 0x10000 / 64> stops = [] {
        std::array<std::uint64_t, 0x10000 / 64> bits{};
        for (std::uint32_t a : {0x0078u, 0x04E6u}) bits[a >> 6] |= 1ull << (a & 63);
        return bits;
    }();
    return stops.data();
}

bool CDebuggerApp::AtGplFetch() const { return m_sim.m_pc == 0x0078 || m_sim.m_pc == 0x04E6; }

void CDebuggerApp::TellNoGplInterpreter() {
    char text[320];
    std::snprintf(text, sizeof text,
                  "No GPL interpreter found: the processor ran %d instructions without coming to "
                  "the GPL interpreter's fetch point (>0078 or >04E6).\n"
                  "GPL stepping and running need TI's GPL interpreter in the console ROM; "
                  "the demo console ROM has none.",
                  m_gplStepLimit);
    m_lastStopText = "No GPL interpreter found";
    plat::Prompt().Tell(text, "Kelvo", plat::PromptIcon::Information);
}

void CDebuggerApp::ResetRunCounters() {
    m_runStart = Now();
    m_sim.m_cycles = 0;
    m_sim.m_instructionCount = 0;
}

namespace {

// The run loops' own lookups: while breakpoints are ignored only the temporary breakpoint
// counts, and it is tested without a line for the others.
CBp* SearchKeys(CBreakpointMap& map, const std::uint32_t* keys, int n, bool obey, CBp* temp,
                CBpMachine* machine, CTraceLog& trace, CTraceLog* patch, int pc, int gpl) {
    for (int i = 0; i < n; ++i) {
        CBp* bp = map.Find(keys[i]);
        if (!bp) continue;
        if (!obey && bp != temp) continue;
        if (bp->Test(0, 0, machine)) return bp;
        trace.LogBreakpoint(*bp, pc, gpl);
        if (patch) patch->LogBreakpoint(*bp, pc, gpl);
    }
    return nullptr;
}

}  // namespace

CBp* CDebuggerApp::SearchPcBreakpoints(int pc) {
    if (!m_bpMaps[0].IsEmpty() && m_bpMaps[0].MayHold(static_cast<std::uint32_t>(pc) & 0xFFFE)) {
        int page = 0;
        int device = m_sim.DeviceAt(pc, nullptr, &page, -1);
        std::uint32_t keys[6];
        int n = CBreakpointMap::CpuKeys(keys, pc, device, page);
        if (CBp* bp = SearchKeys(m_bpMaps[0], keys, n, m_obeyBreakpoints != 0, m_pTempBp,
                                 &m_machine, m_traceLog, nullptr, pc, -1))
            return bp;
    }
    if (m_obeyBreakpoints && !m_bpMaps[6].IsEmpty()) {
        std::uint32_t keys[4];
        int n = CBreakpointMap::OpcodeKeys(keys, Word(pc));
        if (CBp* bp = SearchKeys(m_bpMaps[6], keys, n, true, m_pTempBp, &m_machine, m_traceLog,
                                 nullptr, pc, -1))
            return bp;
    }
    return nullptr;
}

CBp* CDebuggerApp::GplBreakpoints(int gplAddress, int pc) {
    int base = Word(kGplBase);
    int device = m_sim.DeviceAt(base, nullptr, nullptr, gplAddress);
    if (!m_bpMaps[1].IsEmpty()) {
        std::uint32_t keys[8];
        int n = CBreakpointMap::GromKeys(keys, gplAddress, base, device);
        if (CBp* bp = SearchKeys(m_bpMaps[1], keys, n, m_obeyBreakpoints != 0, m_pTempBp,
                                 &m_machine, m_traceLog, &m_patchLog, pc, gplAddress))
            return bp;
    }
    if (m_obeyBreakpoints && !m_bpMaps[7].IsEmpty()) {
        ByteString bytes;
        m_sim.ReadDeviceMemory(bytes, spaceGrom, gplAddress, 2, 0, -1);
        bytes.resize(2, 0);
        std::uint32_t keys[2];
        int n = CBreakpointMap::GplOpcodeKeys(keys, bytes[0], bytes[1], pc >= 0x04E0);
        if (CBp* bp = SearchKeys(m_bpMaps[7], keys, n, true, m_pTempBp, &m_machine, m_traceLog,
                                 &m_patchLog, pc, gplAddress))
            return bp;
    }
    return nullptr;
}

std::string CDebuggerApp::StatisticsText(const std::string& stopText, std::uint32_t realMs,
                                         std::uint64_t emulatedNs) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s Real time: %u msec \nEmulated time: %lu.%06lu msec",
                  stopText.c_str(), realMs, static_cast<unsigned long>(emulatedNs / 1000000),
                  static_cast<unsigned long>(emulatedNs % 1000000));
    return buf;
}

int CDebuggerApp::StopRun(CBp* found, bool gpl, int period) {
    if (m_shell) m_shell->FlushKeyboard();
    ClearStopKeys();
    EndRun();
    if (found) m_pStopBp = found;
    std::string text = m_pStopBp ? "Stopped at breakpoint\n" : "Stopped by user\n";
    bool atTemp = m_pTempBp && m_pStopBp == m_pTempBp;
    // The temporary breakpoint of "Run to here" ends with its run.
    if (m_pTempBp) {
        if (m_tempBpMap) m_tempBpMap->Remove(m_pTempBp);
        if (m_pStopBp == m_pTempBp) m_pStopBp = nullptr;
        m_pTempBp = nullptr;
        m_tempBpMap = nullptr;
    }
    m_lastStopText = text;
    UpdateAllDocuments(true);
    if (!gpl) TakeRemoteLines();
    if (m_remoteStepFailed) {
        // The steps left the word to the stop: said here whether or not the link has
        // been tried again since.
        m_remoteStepFailed = false;
        plat::Prompt().Tell(kNotAnswering, "Kelvo");
    }
    if (!m_options.m_statistics || atTemp) return 0;
    auto real = static_cast<std::uint32_t>(Now() - m_runStart);
    std::uint64_t emulated = static_cast<std::uint64_t>(period) * static_cast<std::uint64_t>(m_sim.m_cycles);
    char line[64];
    if (gpl) {
        std::snprintf(line, sizeof line, "%u GPL instructions\n", m_sim.m_gplInstructionCount);
        text += line;
    } else {
        if (RemoteSelected()) {
            if (m_runMode == 0) {
                // The console ran free beside the simulation: ask where it is now.
                const bool stopped = m_pRemote->ReadMonitorState(1) && m_pRemote->Rtwp(true);
                text += stopped ? "Breakpoint hit on remote system" : kNotAnsweringRtwp;
                if (!stopped) m_pRemote->Link().NoteStopTold();
            } else {
                std::snprintf(line, sizeof line, "%u remote instructions\n", m_pRemote->m_instructions);
                text += line;
            }
        }
        if (Simulation()) {
            std::snprintf(line, sizeof line, "%u simulated instructions\n", m_sim.m_instructionCount);
            text += line;
        }
    }
    m_lastStopText = StatisticsText(text, real, emulated);
    plat::Prompt().Tell(m_lastStopText, "Kelvo");
    return 0;
}

// --- run loops ------------------------------------------------------------------------

// How many instructions a run goes between looks at the keys and the clock: a look costs
// as much as several instructions, and a few thousand instructions take well under a
// millisecond, so neither Escape, a click nor the end of a 20 ms slice waits noticeably.
constexpr std::uint32_t kInstructionsPerLook = 1024;

std::uint32_t CDebuggerApp::ExecuteTested(std::uint32_t count, std::int64_t cycleLimit, CBp*& found) {
    CTraceLog* trace = m_traceLog.Wants(tsInstructions) ? &m_traceLog : nullptr;
    // The opcode breakpoints need the next instruction's word: the maps are asked after
    // every instruction then.  Otherwise only where the PC map may hold a breakpoint.
    const bool everyPc = m_obeyBreakpoints && !m_bpMaps[6].IsEmpty();
    const std::uint64_t* pcStops = m_bpMaps[0].IsEmpty() ? nullptr : m_bpMaps[0].LowBits();
    std::uint32_t done = 0;
    while (done < count) {
        const CSimulator::ExecuteResult r =
            m_sim.Execute(everyPc ? 1 : count - done, cycleLimit, everyPc ? nullptr : pcStops, trace);
        done += r.ran;
        if (r.why == CSimulator::executeBreakpoint) break;
        if (everyPc || r.why == CSimulator::executePc) {
            found = PcBreakpoints(m_sim.m_pc);
            if (found) break;
        }
        if (m_sim.m_cycles >= cycleLimit) break;
    }
    return done;
}

std::int64_t CDebuggerApp::ThrottleCycles(int period) {
    if (!m_options.m_slowDown || period <= 0) return INT64_MAX;
    // EndOfSlice's test, "the emulated milliseconds (a 32-bit count) are more than the real
    // ones", solved for the cycle count.
    const std::int64_t ran = Now() - m_runStart;
    if (ran < 0) return 0;
    if (ran >= 0xFFFFFFFFll) return INT64_MAX;
    return ((ran + 1) * 1000000 + period - 1) / period;
}

int CDebuggerApp::RunLoop(int mode) {
    if (mode != -1) {
        m_runMode = mode;
        m_remoteStepFailed = false;
    }
    mode = m_runMode;
    // A step that found the console silent does not end a walk or jog: each slice tries
    // it again, and Escape or a click ends the walk (they stop the link until the next
    // command, this does not undo that).
    if (m_pRemote) m_pRemote->Link().ClearSilent();
    CBp* found = nullptr;
    m_pStopBp = nullptr;
    m_sim.m_gplAddress = -2;
    const std::int64_t sliceStart = Now();
    const int period = ClockPeriodAtEntry();
    int jog = mode;
    for (;;) {
        if (found) break;
        // In a run the remote console runs free; walks and jog step it here.  A step that
        // fails on the link does not end the walk: Escape or a click does.
        const bool remoteSteps = mode != 0 && RemoteSelected();
        if (remoteSteps) {
            CBp* remoteBp = nullptr;
            m_traceLog.LogInstruction(m_pRemote->m_pc);
            // The run's stop tells that the console did not answer, once, not a message
            // box in the middle of a walk.
            if (!m_pRemote->Step(m_obeyBreakpoints ? &remoteBp : nullptr)) {
                m_remoteStepFailed = true;
                m_pRemote->Link().NoteStopTold();
            }
            if (remoteBp) {
                found = remoteBp;
                break;
            }
        }
        std::uint32_t ran = 1;
        if (Simulation()) {
            // A walk and the remote console's steps go one instruction at a time; a jog
            // to its count, a run to its next look or to where the throttle ends a slice.
            std::uint32_t count = kInstructionsPerLook;
            if (remoteSteps || mode == 1) count = 1;
            else if (mode != 0) count = static_cast<std::uint32_t>(std::clamp<int>(jog, 1, kInstructionsPerLook));
            ran = ExecuteTested(count, mode == 0 ? ThrottleCycles(period) : INT64_MAX, found);
            if (m_pStopBp || found) break;
        }
        if (StopRequested()) break;
        if (EndOfSlice(mode, jog, static_cast<int>(ran), sliceStart, period)) return 1;
    }
    return StopRun(found, false, period);
}

// After the instructions of a run, walk or jog: whether the slice ends here.  When it
// does, the windows are refreshed as the mode wants and "AGAIN" is scheduled.
bool CDebuggerApp::EndOfSlice(int mode, int& jog, int executed, std::int64_t sliceStart, int period) {
    if (mode == 0) {
        std::int64_t now = Now();
        bool sliceOver = now - sliceStart >= 20;
        int wait = 0;
        if (m_options.m_slowDown) {
            // Emulated milliseconds so far; the run never gets ahead of real time.
            auto target = static_cast<std::uint32_t>(
                static_cast<std::uint64_t>(period) * static_cast<std::uint64_t>(m_sim.m_cycles) / 1000000);
            std::int64_t ran = now - m_runStart;
            if (ran < target) {
                wait = static_cast<int>(target - ran);
                sliceOver = true;
            }
        }
        if (!sliceOver) return false;
        if (ScreenChanged()) UpdateAllDocuments(false);
        ScheduleAgain(wait);
        return true;
    }
    if (mode == 1) {
        UpdateAllDocuments(true);
        ScheduleAgain(static_cast<int>(sliceStart + m_options.m_walkDelay - Now()));
        return true;
    }
    jog -= executed;
    if (jog <= 0) {
        UpdateAllDocuments(true);
        ScheduleAgain(0);
        return true;
    }
    return false;
}

int CDebuggerApp::RunGpl(int mode) {
    const bool resumed = mode == -1;
    if (mode != -1) m_runMode = mode;
    mode = m_runMode;
    m_pStopBp = nullptr;
    CBp* found = nullptr;
    const std::int64_t sliceStart = Now();
    const int period = ClockPeriodAtEntry();
    // A slice that paused inside a GPL instruction hands its jog count on, so that a
    // jog slower than a slice still refreshes after its count.
    int jog = resumed && m_gplJogLeft > 0 ? m_gplJogLeft : mode;
    m_gplJogLeft = 0;
    if (!resumed) m_gplFetchWait = 0;
    bool stop = false;
    bool noInterpreter = false;
    while (!stop) {
        if (found) break;
        m_sim.m_gplAddress = GromAddress();
        m_traceLog.LogGplInstruction(m_sim.m_gplAddress, m_sim.m_pc);
        m_patchLog.LogGplInstruction(m_sim.m_gplAddress, m_sim.m_pc);
        do {
            TracePc();
            m_sim.ExecuteInstruction();
            if (StopRequested()) {
                stop = true;
                break;
            }
            if (++m_gplFetchWait > m_gplStepLimit && !AtGplFetch()) {
                stop = noInterpreter = true;
                break;
            }
            // Also a ROM that never returns to the interpreter lets the windows breathe.
            // At the fetch the instruction is over: the tail counts it and tests its
            // breakpoints before any pause, or the next slice would run past them.
            if (!AtGplFetch() && Now() - sliceStart >= 20) {
                // The next slice starts by clearing the stop breakpoint: one that the bus
                // has just set stops the run here rather than being lost.
                if (m_pStopBp) {
                    stop = true;
                    break;
                }
                if (ScreenChanged()) UpdateAllDocuments(false);
                m_gplJogLeft = jog;
                ScheduleAgain(0);
                return 1;
            }
        } while (!AtGplFetch());
        if (stop || m_pStopBp) break;
        m_gplFetchWait = 0;
        m_sim.m_gplInstructionCount += 1;
        found = GplBreakpoints(GromAddress(), m_sim.m_pc);
        if (found) break;
        if (StopRequested()) break;
        if (EndOfSlice(mode, jog, 1, sliceStart, period)) return 1;
    }
    if (noInterpreter) {
        // Not a stop by the user: the run ends with the reason, without its statistics.
        if (m_shell) m_shell->FlushKeyboard();
        ClearStopKeys();
        EndRun();
        UpdateAllDocuments(true);
        TellNoGplInterpreter();
        return 0;
    }
    return StopRun(found, true, period);
}

void CDebuggerApp::ApplyNotation() { ::ApplyNotation(m_options, m_translators.m_notation); }

void CDebuggerApp::RunToHere(int address, bool gpl) {
    // Any device and any page, or in GROM any device and any port.
    std::uint32_t key = gpl ? (static_cast<std::uint32_t>(address & 0xFFFF) | 0x30000000u | 0x0FF00000u)
                            : (static_cast<std::uint32_t>(address & 0xFFFE) | 0xFFF00000u);
    RunToHere(gpl ? 1 : 0, key);
}

void CDebuggerApp::RunToHere(int mapIndex, std::uint32_t key) {
    if (!Simulation() || (mapIndex != 0 && mapIndex != 1)) return;
    const bool gpl = mapIndex == 1;
    // A run to here that was still going belongs to a run that this one replaces; its
    // breakpoint must not stay behind as an ordinary one.
    if (m_pTempBp) {
        if (m_tempBpMap) m_tempBpMap->Remove(m_pTempBp);
        if (m_pStopBp == m_pTempBp) m_pStopBp = nullptr;
        m_pTempBp = nullptr;
        m_tempBpMap = nullptr;
    }
    CBreakpointMap& map = m_bpMaps[static_cast<std::size_t>(mapIndex)];
    CBp* bp = map.Find(key);
    if (!bp) {
        auto made = std::make_unique<CBp>();
        made->m_type = gpl ? CBp::tGplPc : CBp::tPc;
        made->m_key = key;
        made->m_size = 1;
        bp = map.Add(std::move(made));
        if (!bp) return;
        m_pTempBp = bp;
        m_tempBpMap = &map;
    }
    bp->m_active = 1;
    bp->m_condition.clear();
    bp->m_counting = 0;
    bp->m_counter = 0;
    SyncContext();
    if (gpl) {
        OnGplRun();
    } else {
        ResetRunCounters();
        ClearStopKeys();
        RunLoop(0);
    }
}

// --- Execute menu -------------------------------------------------------------------


bool CDebuggerApp::InternalRemote() const {
    // Only when the link reaches this very simulation is it the remote console.
    return RemoteSelected() && m_pRemote->Link().m_contact == CPioLink::contactInternal &&
           m_pRemote->Link().Simulator() == &m_sim;
}

bool CDebuggerApp::RemoteReady() {
    if (!RemoteSelected()) return true;
    if (m_pRemote->KnowState()) return true;
    TellNotAnswering();
    return false;
}

void CDebuggerApp::TellNotAnswering(const char* text) {
    if (m_pRemote) {
        CPioLink& link = m_pRemote->Link();
        // Once for each stop: the rest of a stopped command fails at once, without a word.
        if (link.Stopped() && !link.StopUntold()) return;
        link.NoteStopTold();
    }
    plat::Prompt().Tell(text ? text : kNotAnswering, "Kelvo");
}

void CDebuggerApp::NoteSelection() {
    if (m_shell && (m_system & 1) && InternalRemote())
        m_shell->ShowStatus("Internal RS232 simulation: the simulated console is the remote one; "
                            "Execute commands change the remote side only");
}

void CDebuggerApp::OnStep() {
    if (RemoteSelected()) {
        if (!RemoteReady()) return;
        // The remote PC's line takes its text from the simulated memory.
        m_traceLog.LogInstruction(m_pRemote->m_pc);
        // A step cut short leaves the simulation where it is: both stay in step.
        if (!m_pRemote->Step(nullptr)) {
            TellNotAnswering();
            UpdateAllDocuments(true);
            return;
        }
    }
    if (Simulation()) {
        m_sim.m_gplAddress = -1;
        m_sim.Execute(1, INT64_MAX, nullptr, &m_traceLog);  // its PC line first
    }
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnRun() {
    if (!RemoteReady()) return;
    ResetRunCounters();
    ClearStopKeys();
    if (RemoteSelected()) {
        m_pRemote->m_instructions = 0;
        m_pRemote->HookXop(-1);
        // A console that has not been let go cannot be awaited: the wait would last until
        // the user stops it.
        if (!m_pRemote->Resume()) {
            TellNotAnswering();
            UpdateAllDocuments(true);
            return;
        }
    }
    if (Simulation()) {
        RunLoop(0);
        return;
    }
    if (!RemoteSelected()) return;
    // The wait lets the windows breathe through the link's idle callback and ends by
    // the console's answer, by Escape or by a click, which reaches no window meanwhile.
    m_awaitingConsole = true;
    const int answered = m_pRemote->ReadMonitorState(0);
    m_awaitingConsole = false;
    ClearStopKeys();
    if (answered) {
        m_pRemote->Rtwp(true);
        char text[64];
        std::snprintf(text, sizeof text, "Breakpoint hit after %u msec", static_cast<unsigned>(Now() - m_runStart));
        plat::Prompt().Tell(text, "Kelvo");
    } else {
        TellNotAnswering(kNotAnsweringRtwp);
    }
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnWalk() {
    if (!RemoteReady()) return;
    ResetRunCounters();
    ClearStopKeys();
    RunLoop(1);
}

void CDebuggerApp::OnJog() {
    if (!RemoteReady()) return;
    ResetRunCounters();
    ClearStopKeys();
    RunLoop((m_system & 2) ? m_options.m_jogRemote : m_options.m_jogSimulation);
}

void CDebuggerApp::OnAgainCommand() {
    // Chosen from the menu or the keyboard, like the other run commands: the click on the
    // item must not stop the run it resumes.
    ClearStopKeys();
    OnAgain();
}

void CDebuggerApp::OnAgain() {
    if (m_sim.m_gplAddress == -2) RunLoop(-1);
    else RunGpl(-1);
    FlushLogs();
}

// The logs gather bus lines in memory; after each command and each run slice the files
// on disk are brought up to date, so a log opened outside Kelvo shows what happened.
void CDebuggerApp::FlushLogs() {
    m_traceLog.Flush();
    m_patchLog.Flush();
}

void CDebuggerApp::OnSkip() {
    if (!RemoteReady()) return;
    if (RemoteSelected()) {
        const int word = m_pRemote->ProgramWord(m_pRemote->m_pc);
        if (word >= 0) {
            int extra = 0;
            DisassembleTms9900(word, 0, 0, m_pRemote->m_pc, extra, false);
            m_pRemote->SetRegisters(-1, (m_pRemote->m_pc + 2 + 2 * extra) & 0xFFFF, -1);
        }
    }
    if (Simulation()) {
        int extra = 0;
        DisassembleTms9900(Word(m_sim.m_pc), 0, 0, m_sim.m_pc, extra, false);
        m_sim.m_pc = static_cast<std::uint16_t>(m_sim.m_pc + 2 + 2 * extra);
    }
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnResetSoft() {
    if (!RemoteReady()) return;
    if (RemoteSelected()) m_pRemote->LoadVector(0x0000);
    if (Simulation()) m_sim.Reset(0);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnResetConsole() {
    if (Simulation()) m_sim.Reset(1);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnResetPeBox() {
    if (Simulation()) m_sim.Reset(2);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnResetBoth() {
    if (Simulation()) m_sim.Reset(3);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnCallIsr() {
    if (!RemoteReady()) return;
    if (RemoteSelected()) m_pRemote->LoadVector(0x0004);
    if (Simulation()) m_sim.TakeInterrupt(1, 1);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnTriggerNmi() {
    if (!RemoteReady()) return;
    if (RemoteSelected()) m_pRemote->LoadVector(0xFFFC);
    if (Simulation()) m_sim.TakeInterrupt(-1, 0);
    UpdateAllDocuments(true);
}

// The interrupt-line switches act on the simulation only and refresh nothing.
void CDebuggerApp::OnVdpInterrupt() {
    if (!Simulation() || !m_sim.m_vdp) return;
    m_sim.m_vdp->m_interruptPending = m_sim.m_vdp->m_interruptPending == 0 ? 1 : 0;
}

void CDebuggerApp::OnPeBoxInterrupt() {
    if (!Simulation() || !m_sim.m_tms9901) return;
    C9901Card& t = *m_sim.m_tms9901;
    t.m_forcedPeInterrupt = t.m_forcedPeInterrupt == 0 ? 1 : 0;
    // INT1 is active low on the input word.
    if (t.m_forcedPeInterrupt) t.m_cruIn &= ~2u;
    else t.m_cruIn |= 2u;
}

void CDebuggerApp::OnTimerInterrupt() {
    if (!Simulation() || !m_sim.m_tms9901) return;
    m_sim.m_tms9901->m_timerExpiries = m_sim.m_tms9901->m_timerExpiries == 0 ? 1 : 0;
}

namespace {
// The console's TMS9901 inputs that the interrupt items show, in RemoteLine order.
constexpr int kRemoteLineCru[] = {0x0004, 0x0002, 0x0006};  // VDP, PE-Box, Timer
}  // namespace

// The commands after which the console's program stands elsewhere, as the Execute
// menu's interrupt marks see it.  Selecting the remote asks nothing by itself: a console
// that does not answer would hold the user at a check mark.
bool CDebuggerApp::ChangesConsoleState(int id) {
    switch (id) {
    case cmd::Step: case cmd::Run: case cmd::Skip: case cmd::ResetSoft: case cmd::CallIsr:
    case cmd::ExitIsr: case cmd::TriggerNmi: case cmd::ForceJump: case cmd::ForceRt:
    case cmd::ForceRtwp:
        return true;
    default:
        return false;
    }
}

// The interrupt marks are read with the console's state, never by the menu: a console
// that has stopped answering is not asked again in the same command.
void CDebuggerApp::TakeRemoteLines() {
    if (!RemoteSelected() || m_pRemote->Link().Stopped()) return;
    for (std::size_t i = 0; i < std::size(kRemoteLineCru); ++i) {
        const int level = m_pRemote->CruTest(kRemoteLineCru[i]);
        if (level >= 0) m_remoteLines[i] = level & 1;
    }
}

// With the console selected a mark is the raw level of its TMS9901 input as the last
// refresh read it: set means the line is not asserted, and a line never read shows it
// set too.  A menu never asks the console itself: a console that does not answer would
// keep every menu from opening.
bool CDebuggerApp::RemoteLineMark(RemoteLine line) const { return m_remoteLines[line] != 0; }

void CDebuggerApp::OnUpdateVdpInterrupt(kelvo::CCmdUI& ui) {
    if (RemoteSelected()) return ui.SetCheck(RemoteLineMark(lineVdp));
    ui.SetCheck(m_sim.m_vdp && m_sim.m_vdp->m_interruptPending != 0);
}

void CDebuggerApp::OnUpdatePeBoxInterrupt(kelvo::CCmdUI& ui) {
    if (RemoteSelected()) return ui.SetCheck(RemoteLineMark(linePeBox));
    ui.SetCheck(m_sim.m_tms9901 && (m_sim.m_tms9901->m_cruIn & 2u) == 0);
}

void CDebuggerApp::OnUpdateTimerInterrupt(kelvo::CCmdUI& ui) {
    if (RemoteSelected()) return ui.SetCheck(RemoteLineMark(lineTimer));
    ui.SetCheck(m_sim.m_tms9901 && m_sim.m_tms9901->m_timerExpiries != 0);
}

void CDebuggerApp::OnExitIsr() {
    if (!RemoteReady()) return;
    if (RemoteSelected()) m_pRemote->m_wp = 0x83C0;
    if (Simulation()) m_sim.m_wp = 0x83C0;
    OnForceRtwp();
}

void CDebuggerApp::OnForceJump() {
    if (!RemoteReady()) return;
    if (RemoteSelected()) {
        const int w = m_pRemote->ProgramWord(m_pRemote->m_pc);
        if (w >= 0x1000 && w <= 0x1CFF)
            m_pRemote->SetRegisters(-1, (m_pRemote->m_pc + 2 + 2 * static_cast<std::int8_t>(w & 0xFF)) & 0xFFFF, -1);
    }
    if (Simulation()) {
        std::uint16_t w = Word(m_sim.m_pc);
        if (w >= 0x1000 && w <= 0x1CFF)
            m_sim.m_pc = static_cast<std::uint16_t>(m_sim.m_pc + 2 + 2 * static_cast<std::int8_t>(w & 0xFF));
    }
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnForceRt() {
    if (!RemoteReady()) return;
    if (RemoteSelected()) {
        // A failed read must not land in the console's PC.
        const int r11 = m_pRemote->ReadWord((m_pRemote->m_wp + 0x16) & 0xFFFF, -1);
        if (r11 >= 0) m_pRemote->SetRegisters(-1, r11, -1);
    }
    if (Simulation()) m_sim.m_pc = Word(m_sim.m_wp + 0x16);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnForceRtwp() {
    if (!RemoteReady()) return;
    if (RemoteSelected()) m_pRemote->Rtwp();
    if (Simulation()) {
        std::uint16_t wp = Word(m_sim.m_wp + 0x1A);
        std::uint16_t pc = Word(m_sim.m_wp + 0x1C);
        std::uint16_t st = Word(m_sim.m_wp + 0x1E);
        m_sim.m_pc = pc;
        m_sim.m_st = st;
        m_sim.m_wp = wp;
    }
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnObeyBreakpoints() {
    m_obeyBreakpoints = m_obeyBreakpoints == 0 ? 1 : 0;
    SyncContext();
}

void CDebuggerApp::OnUpdateObeyBreakpoints(kelvo::CCmdUI& ui) { ui.SetCheck(m_obeyBreakpoints != 0); }

// --- GPL menu -----------------------------------------------------------------------

void CDebuggerApp::OnGplStep() {
    if (!Simulation()) return;
    m_sim.m_gplAddress = GromAddress();
    m_traceLog.LogGplInstruction(m_sim.m_gplAddress, m_sim.m_pc);
    m_patchLog.LogGplInstruction(m_sim.m_gplAddress, m_sim.m_pc);
    // Execute stops at the fetch points, and also after an instruction with a stop
    // breakpoint set, which a GPL step passes over.
    CTraceLog* trace = m_traceLog.Wants(tsInstructions) ? &m_traceLog : nullptr;
    int executed = 0;
    do {
        const auto left = static_cast<std::uint32_t>(std::max(1, m_gplStepLimit - executed));
        executed += static_cast<int>(m_sim.Execute(left, INT64_MAX, GplFetchStops(), trace).ran);
    } while (!AtGplFetch() && executed < m_gplStepLimit);
    UpdateAllDocuments(true);
    if (!AtGplFetch()) TellNoGplInterpreter();
}

void CDebuggerApp::OnGplRun() {
    if (!Simulation()) return;
    m_runStart = Now();
    m_sim.m_gplInstructionCount = 0;
    m_sim.m_cycles = 0;
    ClearStopKeys();
    RunGpl(0);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnGplWalk() {
    if (!Simulation()) return;
    m_runStart = Now();
    m_sim.m_gplInstructionCount = 0;
    m_sim.m_cycles = 0;
    ClearStopKeys();
    RunGpl(1);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnGplJog() {
    // GPL Jog runs the simulation whatever the selection.
    m_runStart = Now();
    m_sim.m_gplInstructionCount = 0;
    m_sim.m_cycles = 0;
    ClearStopKeys();
    RunGpl(1000);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnGplSkip() {
    if (!Simulation()) return;
    int fmt = IsInFmtInterpreter();
    int g = GromAddress();
    ByteString bytes;
    m_sim.ReadDeviceMemory(bytes, spaceGrom, g, 16, 0, -1);
    int length = 0;
    DisassembleGpl(bytes, g, length, fmt, false);
    m_sim.SetGromAddress((g + length) & 0xFFFF, -1);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnGplRtnc() {
    if (!Simulation()) return;
    std::uint16_t w = Word(0x8372);
    int s = w & 0xFF;
    std::uint16_t ret = Word(0x8300 + s);
    SetWord(0x8372, static_cast<std::uint16_t>((w & 0xFF00) | ((s - 2) & 0xFF)));
    m_sim.SetGromAddress(ret, -1);
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnGplBranch() {
    if (!Simulation()) return;
    int g = GromAddress();
    ByteString bytes;
    m_sim.ReadDeviceMemory(bytes, spaceGrom, g, 2, 0, -1);
    bytes.resize(2, 0);
    int o = bytes[0], n = bytes[1];
    // Only BR and BS branch; any other instruction leaves the GROM address alone.
    if (o >= 0x40 && o <= 0x7F) m_sim.SetGromAddress((g & 0xE000) + (o & 0x1F) * 0x100 + n, -1);
    UpdateAllDocuments(true);
}

int CDebuggerApp::IsInFmtInterpreter() {
    return ::IsInFmtInterpreter(m_sim.m_wp, m_sim.m_pc, [this](int a) { return static_cast<int>(Word(a)); }) ? 1
                                                                                                              : 0;
}

void CDebuggerApp::OnFmtOn() {
    if (Simulation()) m_sim.m_pc = 0x04DE;
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnFmtOff() {
    if (Simulation()) m_sim.m_pc = 0x05B4;
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnFmtLoopInc() {
    if (Simulation()) SetWord(m_sim.m_wp + 0x12, static_cast<std::uint16_t>(Word(m_sim.m_wp + 0x12) + 1));
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnFmtLoopDec() {
    if (Simulation()) SetWord(m_sim.m_wp + 0x12, static_cast<std::uint16_t>(Word(m_sim.m_wp + 0x12) - 1));
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnUpdateFmtOn(kelvo::CCmdUI& ui) { ui.Enable(!IsInFmtInterpreter()); }
void CDebuggerApp::OnUpdateFmtOff(kelvo::CCmdUI& ui) { ui.Enable(IsInFmtInterpreter() != 0); }
void CDebuggerApp::OnUpdateFmtLoopInc(kelvo::CCmdUI& ui) {
    ui.Enable(IsInFmtInterpreter() && Word(m_sim.m_wp + 0x12) < 0x0010);
}
void CDebuggerApp::OnUpdateFmtLoopDec(kelvo::CCmdUI& ui) {
    ui.Enable(IsInFmtInterpreter() && Word(m_sim.m_wp + 0x12) > 1);
}

// --- Trace menu ---------------------------------------------------------------------

// A log switched on with every kind of line off writes nothing, and the execution trace
// starts so: the user is told where the kinds are chosen.
void CDebuggerApp::NoteNoEventKind(const CTraceLog& log, const char* setupItem) {
    if (m_shell && log.m_on && !log.SelectsAnEvent())
        m_shell->ShowStatus(std::string("No event kind is selected: choose them in Trace > Setup > ") + setupItem);
}

void CDebuggerApp::OnTraceExecution() {
    m_traceLog.m_on = m_traceLog.m_on ? 0 : 1;
    SyncContext();
    NoteNoEventKind(m_traceLog, "Execution...");
}
void CDebuggerApp::OnTracePatches() {
    m_patchLog.m_on = m_patchLog.m_on ? 0 : 1;
    SyncContext();
    NoteNoEventKind(m_patchLog, "Patches...");
}
void CDebuggerApp::OnHits() {
    m_hitCounts.SetEnabled(!m_hitCounts.IsEnabled());
    SyncContext();
}
void CDebuggerApp::OnUpdateTraceExecution(kelvo::CCmdUI& ui) { ui.SetCheck(m_traceLog.m_on != 0); }
void CDebuggerApp::OnUpdateTracePatches(kelvo::CCmdUI& ui) { ui.SetCheck(m_patchLog.m_on != 0); }
void CDebuggerApp::OnUpdateHits(kelvo::CCmdUI& ui) { ui.SetCheck(m_hitCounts.IsEnabled()); }

void CDebuggerApp::TraceSetup(CTraceLog& log, bool patchLog) {
    CTraceSetup data;
    data.Fill(log, patchLog);
    if (m_shell && m_shell->RunTraceSetup(data)) data.Apply(log);
}

void CDebuggerApp::OnTraceSetupExecution() { TraceSetup(m_traceLog, false); }
void CDebuggerApp::OnTraceSetupPatches() { TraceSetup(m_patchLog, true); }
void CDebuggerApp::OnWipeExecution() { m_traceLog.Clear(); }
void CDebuggerApp::OnWipePatches() { m_patchLog.Clear(); }

void CDebuggerApp::OnWipeHits() {
    for (int space : {CHitCounts::sCpu, CHitCounts::sGrom, CHitCounts::sVdp, CHitCounts::sCru})
        m_hitCounts.Clear(space, true, true, true, 0x0000, 0xFFFF);
    UpdateAllDocuments(true);
}

// --- Setup and help -------------------------------------------------------------------

// The windows that show the selected system show the one selected now: the console's
// registers left in a window after the remote is deselected would pass for the
// simulation's.
void CDebuggerApp::OnSimulation() {
    m_system ^= 1u;
    NoteSelection();
    UpdateAllDocuments(true);
}

void CDebuggerApp::OnRemote() {
    m_system ^= 2u;
    if ((m_system & 2) && m_pRemote) m_pRemote->ForgetState();
    NoteSelection();
    UpdateAllDocuments(true);
}

void CDebuggerApp::ApplyRemoteOptions() {
    if (!m_pRemote) return;
    CPioLink& link = m_pRemote->m_link;
    const int contact = link.m_contact;
    GiveLinkLines(link, m_options);
    // Another contact may reach another console, or the same one in another state.
    if (link.m_contact != contact) m_pRemote->ForgetState();
    link.m_timeout = m_options.m_timeout;
    m_pRemote->m_breakXop = static_cast<std::uint16_t>(m_options.m_breakpointXop & 15);
    NoteSelection();
}
void CDebuggerApp::OnUpdateRemote(kelvo::CCmdUI& ui) { ui.SetCheck((m_system & 2) != 0); }
void CDebuggerApp::OnUpdateSimulation(kelvo::CCmdUI& ui) { ui.SetCheck((m_system & 1) != 0); }
// Help > Help Topics opens the index page whatever was asked before: through the help id
// 0 it would open nothing at all until a window's help had been asked for.
void CDebuggerApp::OnHelpFinder() {
    m_helpId = 0;
    OpenHelpPage("/Kelvo.htm");
}

const char* CDebuggerApp::HelpPage(int id, bool* remembered) {
    for (const HelpRow& r : kHelpPages)
        if (r.id == id) {
            if (remembered) *remembered = r.remembered;
            return r.page;
        }
    if (remembered) *remembered = false;
    return "/Kelvo.htm";
}

void CDebuggerApp::WinHelp(std::uint32_t helpId, int) {
    if (helpId == m_helpId) {
        m_helpId = 0;
        return;
    }
    m_helpId = 0;
    bool remembered = false;
    const char* page = HelpPage(static_cast<int>(helpId & 0xFFFF), &remembered);
    if (remembered) m_helpId = helpId;
    OpenHelpPage(page);
}

void CDebuggerApp::OpenHelpPage(const std::string& page) {
    // A page of the user's own in the simulation folder comes first; the program's own
    // pages are the ones installed beside it.
    std::filesystem::path base = m_simulationFolder;
    std::error_code ec;
    const std::string name = page.substr(page.starts_with('/') ? 1 : 0);
    if (!std::filesystem::exists(m_simulationFolder / name, ec) && !m_helpFolder.empty() &&
        std::filesystem::exists(m_helpFolder / name, ec))
        base = m_helpFolder;
    // "file://" and an absolute path that starts with its own "/".
    std::string folder = base.generic_string();
    std::string url = folder.starts_with('/') ? "file://" + folder : "file:///" + folder;
    if (m_shell) m_shell->OpenUrl(url + page);
}
