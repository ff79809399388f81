#pragma once
// Command numbers of Kelvo's menus and toolbar.  The framework's standard commands keep
// their classic numbers so that stored help ids and the command table read the same.
namespace cmd {

// Framework commands.
constexpr int FileNew = 57600, FileOpen = 57601, FileClose = 57602, FileSave = 57603,
              FileSaveAs = 57604, FilePrintSetup = 57606, FilePrint = 57607,
              FilePrintPreview = 57609, AppAbout = 57664,
              AppExit = 57665, HelpFinder = 57667, Help = 57668, DefaultHelp = 57669,
              ContextHelp = 57670;
constexpr int EditCopy = 57634, EditCut = 57635, EditFind = 57636, EditPaste = 57637,
              EditReplace = 57641, EditUndo = 57643;
constexpr int WindowNew = 57648, WindowArrange = 57649, WindowCascade = 57650,
              WindowTileHorz = 57651;
constexpr int ViewToolbar = 59392, ViewStatusBar = 59393;

// File menu.
constexpr int OpenWorkspace = 32902, SaveWorkspaceAs = 32903, LoadMemory = 32772,
              DumpMemory = 32773, DisassembleMemory = 32971;

// Execute menu.
constexpr int Step = 32774, Walk = 32824, Jog = 32833, Run = 32776, Skip = 32777,
              ResetSoft = 32779, ResetConsole = 32780, ResetPeBox = 32781, ResetBoth = 32782,
              VdpInterrupt = 32783, PeBoxInterrupt = 32784, TimerInterrupt = 32785,
              CallIsr = 32786, ExitIsr = 32787, TriggerNmi = 32791, ForceJump = 32778,
              ForceRt = 32790, ForceRtwp = 32789, Branch = 32834, ObeyBreakpoints = 32958,
              Again = 32961;

// GPL menu.
constexpr int GplStep = 32792, GplWalk = 32863, GplJog = 32864, GplRun = 32793,
              GplSkip = 32794, GplRtnc = 32796, GplBranch = 32795, FmtOn = 32799,
              FmtOff = 32802, FmtLoopInc = 32801, FmtLoopDec = 32800;

// Trace menu.
constexpr int TraceExecution = 32836, TracePatches = 32839, Hits = 32963,
              TraceSetupExecution = 32846, TraceSetupPatches = 32847, WipeExecution = 32843,
              WipePatches = 32844, WipeHits = 32964;
// Trace menu items that the Trace window handles.
constexpr int TraceReload = 32840, TraceFilter = 32841, TraceExpand = 32842,
              TraceCollapse = 32845, TraceBacktrack = 32868, TraceForward = 32899;
// The Trace window's context menu: peek at a line's address, show a line's instruction.
constexpr int TracePeek = 32960, TraceDisassembly = 32962;

// Setup menu.
constexpr int SetupRemote = 32881, SetupSimulation = 32882, CruMap = 32812, Devices = 32813,
              Options = 32883;

// Window commands that every information window shares.
constexpr int Resize = 32861, Lines = 32862;

// Edit items of the Memory and Trace windows.
constexpr int TraceCount = 32849, FindAgain = 32850, MemoryCopy = 32851,
              MemoryCompare = 32852, CompareAgain = 32853, ReplaceAll = 32855;

// The Bus window's context menu (menu 207).
constexpr int BusInsert = 32975, BusDelete = 32976, BusJumpHere = 32977, BusViewMemory = 32979;

}  // namespace cmd
