#pragma once
// The debugger's application object: which systems are selected, the breakpoint maps and
// the run state, the two logs, the hit counters, the options, the folders, the comment map
// and the commands of the Execute, GPL, Trace and Setup menus with the run loops.  It
// knows no window system: what it needs of one comes through CAppShell.
#include "kelvo/engine/CommandTarget.h"
#include "kelvo/engine/Options.h"
#include "kelvo/engine/Translators.h"
#include "kelvo/target/BpSimulator.h"
#include "kelvo/target/BreakpointMap.h"
#include "kelvo/target/DebugContext.h"
#include "kelvo/target/DebugHooks.h"
#include "kelvo/target/DevicePage.h"
#include "kelvo/target/HitCounts.h"
#include "kelvo/target/TraceLog.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSimulator;
class CRemoteSystem;
class CTraceSetup;
class CCruSetupModel;

namespace plat {
class CArchive;
}

// The main frame's placement as the workspace stores it: show state (1 normal,
// 2 minimised, 3 maximised), the minimised and maximised positions and the normal
// rectangle.
struct CFramePlacement {
    std::int32_t show = 1;
    std::int32_t minX = -1, minY = -1, maxX = -1, maxY = -1;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CFramePlacement&) const = default;
};

// The window section of a workspace without windows: every window type's group empty.
// Loading passes over empty groups to "End"; false when a group holds a window or the
// section ends early.
bool SerializeNoWindows(plat::CArchive& ar);

// What the application needs of the window system.
class CAppShell {
public:
    virtual ~CAppShell() = default;
    // Refreshes every window, or with all false the Screen windows only.
    virtual void UpdateAllDocuments(bool all) = 0;
    // Schedules "AGAIN" after delayMs; the shell calls CDebuggerApp::AgainDue(token) then.
    virtual void PostAgain(unsigned token, int delayMs) = 0;
    // Drops key presses queued for the windows, so that the Escape that stopped a run
    // reaches none of them.
    virtual void FlushKeyboard() {}
    // Runs the "Trace mode setup" dialog on data; true after OK.
    virtual bool RunTraceSetup(CTraceSetup& data) = 0;
    // Opens a help page, a "file:///" address.
    virtual void OpenUrl(const std::string& url) = 0;
    // Makes the "Devices" sheet's current page read its device again (after a bus
    // script ran); before the sheet was first shown only its starting page stays.
    virtual void ReactivateDevicePage() {}

    // A note in the status bar.
    virtual void ShowStatus(const std::string& /*text*/) {}

    // Runs the "CRU map" dialog on model; true after OK.
    virtual bool RunCruMap(CCruSetupModel&) { return false; }

    // --- what the workspace file needs of the frames ---------------------------------
    virtual CFramePlacement GetFramePlacement() { return {}; }
    virtual void SetFramePlacement(const CFramePlacement&) {}
    // The window section: storing writes every type's group; loading closes every
    // window without asking and re-creates the stored ones, titles naming files in
    // folder; *loading is 1 meanwhile.  False when the section could not be read to
    // "End" (what was read stays).
    virtual bool SerializeWindows(plat::CArchive& ar, const std::filesystem::path& folder,
                                  int* loading);
    // Reads the window section without changing any window: false when it is damaged,
    // so that a load can refuse the file before it applies any of it.
    virtual bool CheckWindows(plat::CArchive& ar);
    // The documents' own questions about unsaved changes; false when one is cancelled.
    virtual bool SaveAllModified() { return true; }
    // The workspace file dialog (save or open) starting in folder: true after OK with
    // the chosen file; lastFolder gets the folder the dialog showed last, also after
    // Cancel.
    virtual bool ChooseWorkspaceFile(bool save, const std::filesystem::path& folder,
                                     std::filesystem::path& file, std::filesystem::path& lastFolder);
};

class CDebuggerApp : public kelvo::CCommandTarget {
public:
    explicit CDebuggerApp(CSimulator& sim);
    ~CDebuggerApp() override;
    CDebuggerApp(const CDebuggerApp&) = delete;
    CDebuggerApp& operator=(const CDebuggerApp&) = delete;

    // The start-up steps of the core: selection and flags, the folders and the workspace
    // path from the start folder, and the two logs created there.
    void InitInstance(const std::filesystem::path& startFolder);
    void SetShell(CAppShell* shell) { m_shell = shell; }
    // The "Devices" sheet's current page reads its device again (after a Bus window's script
    // call changed it).
    void ReactivateDevicePage() {
        if (m_shell) m_shell->ReactivateDevicePage();
    }
    CSimulator& Simulator() { return m_sim; }
    // The remote TI-99/4A (theRemote in the program); without one the remote bit acts on
    // nothing.
    void SetRemote(CRemoteSystem* remote) { m_pRemote = remote; }
    CRemoteSystem* Remote() const { return m_pRemote; }
    bool RemoteSelected() const { return (m_system & 2) != 0 && m_pRemote != nullptr; }
    // Whether state changes go to the simulation.  In the internal contact mode the
    // simulated console is the remote one, running the hook routine that answers the
    // link: with both systems selected they go to the remote side only, so that nothing
    // pulls the simulated processor out of the hook.
    bool SimulationActs() const { return (m_system & 1) != 0 && !InternalRemote(); }
    bool InternalRemote() const;
    // Before a command uses the remote console's registers: they are read when they were
    // never read through the link as it is; false after "Remote system not answering".
    bool RemoteReady();
    // OK on the Options sheet: the remote link takes contact, port, lines, time-out and
    // the breakpoint XOP from the options, without opening again.
    void ApplyRemoteOptions();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, kelvo::CCmdUI& ui) override;

    void UpdateAllDocuments(bool all);
    void WinHelp(std::uint32_t helpId, int command = 0);
    // Opens a help page ("/Kelvo.htm") from the simulation folder, or from the program's
    // own help folder when the simulation folder has no such page.
    void OpenHelpPage(const std::string& page);
    // Page of a help id's low 16 bits, "/Kelvo.htm" for any other.
    static const char* HelpPage(int id, bool* remembered = nullptr);

    // Run loops: mode 0 run, 1 walk, n jog, -1 the stored mode.  1 while the run goes on
    // ("AGAIN" is scheduled), 0 when it stopped.
    int RunLoop(int mode);
    int RunGpl(int mode);
    // The shell's timer for "AGAIN"; a token of a run that has ended since does nothing.
    void AgainDue(unsigned token);
    // True while a run goes on: scheduled slices, or the wait for a remote console to stop.
    // Escape and the left button are then the run's own and reach no window.
    bool RunPending() const { return m_againPending || m_awaitingConsole; }
    // "Run to here" on the simulation: the temporary breakpoint at address (a program
    // counter breakpoint, or with gpl a GPL address one) lives until the run it starts
    // has ended.  A breakpoint already there is used, and left in place, instead.
    void RunToHere(int address, bool gpl);
    // The same with the key a window builds: map 0 ("PC simulator") or 1 ("GPL PC").
    void RunToHere(int mapIndex, std::uint32_t key);
    // Puts the notation settings of the options into the translators; after the options
    // change (the Options sheet, a workspace load).
    void ApplyNotation();

    // --- the workspace file (Workspace.cpp) ----------------------------------------------
    // Writes the workspace to path (empty: the current workspace path, which a save
    // never changes); 0 after "Can't create file ".
    int SaveWorkspace(const std::filesystem::path& path);
    // Reads a workspace and applies the parts the Workspace options allow; an empty path
    // is the current workspace path, read silently when missing.  The file is applied
    // only when all its parts up to the window section read whole; 0 when it cannot be
    // opened, is damaged or the documents' question was cancelled.  A load sets the
    // current workspace path.
    int LoadWorkspace(const std::filesystem::path& path);
    // The exit check: the workspace saved as "Save workspace on exit:" says, then the
    // documents' questions; false keeps the program running.
    bool SaveAllModified();
    void OnOpenWorkspace();
    void OnSaveWorkspaceAs();
    // Setup > "CRU map..." (CruSetup.cpp): the dialog again after a cancelled warning.
    void OnCruMap();

    int IsInFmtInterpreter();
    // The stop text of the last run and its statistics box text, for the status line.
    const std::string& LastStopText() const { return m_lastStopText; }
    static std::string StatisticsText(const std::string& stopText, std::uint32_t realMs,
                                      std::uint64_t emulatedNs);

    // The execute commands, also reached from the windows.
    void OnStep();
    void OnRun();
    void OnWalk();
    void OnJog();
    void OnGplRun();
    void OnAgain();

    // --- state that the other parts read and write directly --------------------------
    CHitCounts m_hitCounts;
    CTraceLog m_patchLog;
    CTraceLog m_traceLog;
    COptions m_options;
    BreakpointMaps m_bpMaps;  // "PC simulator" ... "GPL opcode"
    CBp* m_pTempBp = nullptr;
    CDebugContext m_context;                 // the bus's view: obey flag, stop breakpoint
    CBp*& m_pStopBp = m_context.m_pStopBp;
    CBusField<int>& m_obeyBreakpoints = m_context.m_obeyBreakpoints;
    std::int64_t m_runStart = 0;
    int m_runMode = 0;
    std::uint32_t m_system = 0;
    std::filesystem::path m_workingFolder;
    std::filesystem::path m_simulationFolder;
    // Where the program's own help pages are installed; empty: none.
    std::filesystem::path m_helpFolder;
    std::filesystem::path m_workspacePath;
    std::array<std::vector<std::string>, 3> m_recentFiles;
    std::map<std::uint32_t, std::string> m_comments;
    // The translators' notation and the address-name cache.
    CTranslatorContext m_translators;
    int m_loadingWorkspace = 0;
    // A GPL step ends after this many processor instructions when the interpreter's fetch
    // points are never reached (a ROM without TI's interpreter).
    int m_gplStepLimit = 1'000'000;
    // Whether the screen has a new picture for the Screen windows; when empty, the
    // simulated VDP's screen-changed flag.
    std::function<bool()> m_screenChanged;
    // The "CRU" page of the "Devices" sheet, which belongs to no device.
    std::unique_ptr<CDevicePage> m_pCruPage;

private:
    using Handler = void (CDebuggerApp::*)();
    using Updater = void (CDebuggerApp::*)(kelvo::CCmdUI&);
    struct CommandEntry {
        int id;
        Handler handler;
        Updater update;
    };
    static const CommandEntry kCommands[];

    // Which parts of a workspace a load applies.
    struct WorkspaceFlags {
        int options = 0, trace = 0, recent = 0, devices = 0, windows = 0;
    };
    // Items 2 to 9, and with placementToo the main frame placement, applied as flags
    // say; false when the archive is damaged there.
    bool ReadWorkspaceParts(plat::CArchive& ar, const WorkspaceFlags& apply, bool placementToo,
                            CFramePlacement& placement);
    void FollowDialogFolder(const std::filesystem::path& lastFolder);

    void FlushLogs();
    void SyncContext();
    bool Simulation() const { return SimulationActs(); }
    // The status bar's note on what the selection means in the internal contact mode.
    void NoteSelection();
    // The status bar's note on a log that is on with no kind of line chosen.
    void NoteNoEventKind(const CTraceLog& log, const char* setupItem);
    std::uint16_t Word(int address);
    void SetWord(int address, std::uint16_t value);
    void TracePc();
    bool StopRequested();
    // executed: instructions (GPL instructions in a GPL run) since the last call.
    bool EndOfSlice(int mode, int& jog, int executed, std::int64_t sliceStart, int period);
    // Up to count instructions of the simulation as the run loops go: each PC's trace line
    // before it, the PC and opcode breakpoints after it; ends after the instruction at
    // which a breakpoint fires (found, or the bus's m_pStopBp) or m_cycles reaches
    // cycleLimit.  Returns how many ran.
    std::uint32_t ExecuteTested(std::uint32_t count, std::int64_t cycleLimit, CBp*& found);
    // The cycle count at which a throttled run is ahead of real time, as EndOfSlice sees
    // it now (no limit when the run is not throttled).
    std::int64_t ThrottleCycles(int period);
    void ClearStopKeys();
    void ScheduleAgain(int delayMs);
    void EndRun();
    int ClockPeriodAtEntry();
    bool ScreenChanged();
    std::int64_t Now() const;
    // PC and opcode breakpoints before the instruction at pc; the test for empty maps is
    // inline, as the run loop asks before every instruction.
    CBp* PcBreakpoints(int pc) {
        if (m_bpMaps[0].IsEmpty() && (!m_obeyBreakpoints || m_bpMaps[6].IsEmpty())) return nullptr;
        return SearchPcBreakpoints(pc);
    }
    CBp* SearchPcBreakpoints(int pc);
    CBp* GplBreakpoints(int gplAddress, int pc);
    int StopRun(CBp* found, bool gpl, int period);
    int GromAddress();
    bool AtGplFetch() const;
    // Tells the user that the GPL commands found no GPL interpreter in the console ROM.
    void TellNoGplInterpreter();
    static const std::uint64_t* GplFetchStops();
    void ResetRunCounters();

    void OnAgainCommand();
    void OnSkip();
    void OnResetSoft();
    void OnResetConsole();
    void OnResetPeBox();
    void OnResetBoth();
    void OnCallIsr();
    void OnExitIsr();
    void OnTriggerNmi();
    void OnForceJump();
    void OnForceRt();
    void OnForceRtwp();
    void OnObeyBreakpoints();
    void OnUpdateObeyBreakpoints(kelvo::CCmdUI& ui);
    void OnGplStep();
    void OnGplWalk();
    void OnGplJog();
    void OnGplRtnc();
    void OnGplBranch();
    void OnFmtOn();
    void OnFmtOff();
    void OnFmtLoopInc();
    void OnFmtLoopDec();
    void OnUpdateFmtOn(kelvo::CCmdUI& ui);
    void OnUpdateFmtOff(kelvo::CCmdUI& ui);
    void OnUpdateFmtLoopInc(kelvo::CCmdUI& ui);
    void OnUpdateFmtLoopDec(kelvo::CCmdUI& ui);
    void OnTraceExecution();
    void OnTracePatches();
    void OnHits();
    void OnUpdateTraceExecution(kelvo::CCmdUI& ui);
    void OnUpdateTracePatches(kelvo::CCmdUI& ui);
    void OnUpdateHits(kelvo::CCmdUI& ui);
    void OnTraceSetupExecution();
    void OnTraceSetupPatches();
    void TraceSetup(CTraceLog& log, bool patchLog);
    void OnWipeExecution();
    void OnWipePatches();
    void OnWipeHits();
    void OnVdpInterrupt();
    void OnPeBoxInterrupt();
    void OnTimerInterrupt();
    void OnUpdateVdpInterrupt(kelvo::CCmdUI& ui);
    void OnUpdatePeBoxInterrupt(kelvo::CCmdUI& ui);
    void OnUpdateTimerInterrupt(kelvo::CCmdUI& ui);
    // The console's interrupt inputs as the last refresh read them (-1 never read).
    enum RemoteLine { lineVdp, linePeBox, lineTimer };
    static bool ChangesConsoleState(int id);
    void TakeRemoteLines();
    bool RemoteLineMark(RemoteLine line) const;
    // "Remote system not answering" (or text), unless this stop of the link was told.
    void TellNotAnswering(const char* text = nullptr);
    void OnGplSkip();
    void OnSimulation();
    void OnUpdateSimulation(kelvo::CCmdUI& ui);
    void OnRemote();
    void OnUpdateRemote(kelvo::CCmdUI& ui);
    void OnHelpFinder();

    CSimulator& m_sim;
    CRemoteSystem* m_pRemote = nullptr;
    CBpSimulator m_machine;
    CDebugHooks m_hooks;
    CAppShell* m_shell = nullptr;
    CBreakpointMap* m_tempBpMap = nullptr;
    std::uint32_t m_helpId = 0;
    bool m_againPending = false;
    bool m_awaitingConsole = false;
    bool m_remoteStepFailed = false;  // a walk's or jog's remote step found no answer
    int m_remoteLines[3] = {-1, -1, -1};
    int m_gplJogLeft = 0;  // GPL instructions left of a jog slice that paused mid-instruction
    // Processor instructions a GPL run has gone since the interpreter last fetched; past
    // m_gplStepLimit the console ROM is taken to have no GPL interpreter.
    int m_gplFetchWait = 0;
    unsigned m_againToken = 0;
    std::string m_lastStopText;
    CTranslatorContext* m_previousTranslators = nullptr;
};
