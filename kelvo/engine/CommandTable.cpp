/*
 * Holds the main menu and the toolbar as constant tables and answers lookups by command number.
 * The numbers from CommandIds.h are the only link between the tables: a menu row and a toolbar
 * button with the same number stand for the same command, and a button finds its tooltip and
 * picture through that number. The functions hand out views and pointers into static data, which
 * stay valid for the whole run and must not be freed.
 */
#include "kelvo/engine/CommandTable.h"

#include "kelvo/engine/CommandIds.h"

namespace kelvo {

namespace {

// Each row names its top menu, its submenu (empty when the item sits directly in the top menu),
// the command and the item text. A row with command 0 and an empty text is a separator; inside a
// submenu it repeats the submenu's name, as under Interrupt. Titles are repeated letter for
// letter, with the "&" that marks the access key, and a tab sets the shortcut apart from the
// label. Labels are not unique: "Execution" occurs three times under Trace, so only the command
// number identifies an item.
constexpr MenuRow kMenu[] = {
    {"&File", "", cmd::FileNew, "&New\tCtrl+N"},
    {"&File", "", cmd::FileOpen, "&Open...\tCtrl+O"},
    {"&File", "", cmd::FileClose, "&Close"},
    {"&File", "", cmd::FileSave, "&Save\tCtrl+S"},
    {"&File", "", cmd::FileSaveAs, "Save &As..."},
    {"&File", "", 0, ""},
    {"&File", "", cmd::OpenWorkspace, "Open workspace..."},
    {"&File", "", cmd::SaveWorkspaceAs, "Save workspace as..."},
    {"&File", "", 0, ""},
    {"&File", "", cmd::LoadMemory, "&Load memory..."},
    {"&File", "", cmd::DumpMemory, "&Dump memory..."},
    {"&File", "", cmd::DisassembleMemory, "Disassemble memory..."},
    {"&File", "", 0, ""},
    {"&File", "", cmd::FilePrint, "&Print...\tCtrl+P"},
    {"&File", "", cmd::FilePrintPreview, "Print Pre&view"},
    {"&File", "", cmd::FilePrintSetup, "P&rint Setup..."},
    {"&File", "", 0, ""},
    {"&File", "", cmd::AppExit, "E&xit"},

    {"&Edit", "", cmd::EditUndo, "&Undo\tCtrl+Z"},
    {"&Edit", "", 0, ""},
    {"&Edit", "", cmd::EditCut, "Cu&t\tCtrl+X"},
    {"&Edit", "", cmd::EditCopy, "&Copy\tCtrl+C"},
    {"&Edit", "", cmd::EditPaste, "&Paste\tCtrl+V"},
    {"&Edit", "", 0, ""},
    {"&Edit", "", cmd::MemoryCopy, "Memory copy"},
    {"&Edit", "", cmd::MemoryCompare, "Memory compare"},
    {"&Edit", "", cmd::CompareAgain, "Compare again"},
    {"&Edit", "", cmd::EditFind, "Find"},
    {"&Edit", "", cmd::FindAgain, "Find again"},
    {"&Edit", "", cmd::EditReplace, "Replace"},
    {"&Edit", "", cmd::ReplaceAll, "Replace all"},
    {"&Edit", "", 0, ""},
    {"&Edit", "", cmd::TraceCount, "Count"},

    {"&View", "", cmd::ViewToolbar, "&Toolbar"},
    {"&View", "", cmd::ViewStatusBar, "&Status Bar"},
    {"&View", "", 0, ""},
    {"&View", "", cmd::Lines, "Lines..."},

    {"E&xecute", "", cmd::Step, "Step"},
    {"E&xecute", "", cmd::Walk, "Walk"},
    {"E&xecute", "", cmd::Jog, "Jog"},
    {"E&xecute", "", cmd::Run, "Run"},
    {"E&xecute", "", cmd::Skip, "Skip"},
    {"E&xecute", "", 0, ""},
    {"E&xecute", "Reset", cmd::ResetSoft, "Soft"},
    {"E&xecute", "Reset", cmd::ResetConsole, "Console"},
    {"E&xecute", "Reset", cmd::ResetPeBox, "PE-Box"},
    {"E&xecute", "Reset", cmd::ResetBoth, "Both"},
    {"E&xecute", "Interrupt", cmd::VdpInterrupt, "VDP"},
    {"E&xecute", "Interrupt", cmd::PeBoxInterrupt, "PE-Box"},
    {"E&xecute", "Interrupt", cmd::TimerInterrupt, "Timer"},
    {"E&xecute", "Interrupt", 0, ""},
    {"E&xecute", "Interrupt", cmd::CallIsr, "Call ISR"},
    {"E&xecute", "Interrupt", cmd::ExitIsr, "Exit ISR"},
    {"E&xecute", "Interrupt", cmd::TriggerNmi, "Trigger NMI"},
    {"E&xecute", "", 0, ""},
    {"E&xecute", "", cmd::ForceJump, "JMP"},
    {"E&xecute", "", cmd::ForceRt, "RT"},
    {"E&xecute", "", cmd::ForceRtwp, "RTWP"},
    {"E&xecute", "", cmd::Branch, "Branch..."},
    {"E&xecute", "", 0, ""},
    {"E&xecute", "", cmd::ObeyBreakpoints, "Breakpoints"},
    {"E&xecute", "", cmd::Again, "AGAIN"},

    {"&GPL", "", cmd::GplStep, "Step"},
    {"&GPL", "", cmd::GplWalk, "Walk"},
    {"&GPL", "", cmd::GplJog, "Jog"},
    {"&GPL", "", cmd::GplRun, "Run"},
    {"&GPL", "", cmd::GplSkip, "Skip"},
    {"&GPL", "", 0, ""},
    {"&GPL", "", cmd::GplRtnc, "RTNC"},
    {"&GPL", "", cmd::GplBranch, "Branch"},
    {"&GPL", "FMT", cmd::FmtOn, "On"},
    {"&GPL", "FMT", cmd::FmtOff, "Off"},
    {"&GPL", "FMT", cmd::FmtLoopInc, "Loop++"},
    {"&GPL", "FMT", cmd::FmtLoopDec, "Loop--"},

    {"&Trace", "", cmd::TraceExecution, "Execution"},
    {"&Trace", "", cmd::TracePatches, "Patches"},
    {"&Trace", "", cmd::Hits, "Hits"},
    {"&Trace", "", 0, ""},
    {"&Trace", "Setup", cmd::TraceSetupExecution, "Execution..."},
    {"&Trace", "Setup", cmd::TraceSetupPatches, "Patches..."},
    {"&Trace", "Wipe", cmd::WipeExecution, "Execution"},
    {"&Trace", "Wipe", cmd::WipePatches, "Patches"},
    {"&Trace", "Wipe", cmd::WipeHits, "Hits"},
    {"&Trace", "", 0, ""},
    {"&Trace", "", cmd::TraceReload, "Reload..."},
    {"&Trace", "", cmd::TraceFilter, "Filter..."},
    {"&Trace", "", cmd::TraceExpand, "Expand"},
    {"&Trace", "", cmd::TraceCollapse, "Collapse"},
    {"&Trace", "", cmd::TraceBacktrack, "Backtrack"},
    {"&Trace", "", cmd::TraceForward, "Forward"},

    {"&Setup", "System", cmd::SetupRemote, "Remote TI-99/4A"},
    {"&Setup", "System", cmd::SetupSimulation, "Simulation"},
    {"&Setup", "", cmd::CruMap, "CRU map..."},
    {"&Setup", "", cmd::Devices, "Devices..."},
    {"&Setup", "", cmd::Options, "Options..."},

    {"&Window", "", cmd::WindowNew, "&New Window"},
    {"&Window", "", cmd::WindowCascade, "&Cascade"},
    {"&Window", "", cmd::WindowTileHorz, "&Tile"},
    {"&Window", "", cmd::WindowArrange, "&Arrange Icons"},
    {"&Window", "", 0, ""},
    {"&Window", "", cmd::Resize, "Resize"},

    {"&Help", "", cmd::HelpFinder, "&Help Topics"},
    {"&Help", "", 0, ""},
    {"&Help", "", cmd::AppAbout, "&About Kelvo..."},
};

// The buttons from left to right, with 0 for a gap between groups. Each other number needs a row
// in kButtonTexts, or its tooltip and picture name come back empty. ContextHelp is the one button
// here without an item in kMenu.
constexpr int kToolbar[] = {
    cmd::FileNew, cmd::FileOpen, cmd::FileSave, cmd::LoadMemory, cmd::DumpMemory, 0,
    cmd::EditCut, cmd::EditCopy, cmd::EditPaste, cmd::FindAgain, cmd::EditReplace, 0,
    cmd::Run, cmd::Jog, cmd::Walk, cmd::Step, cmd::Skip, cmd::ForceJump, cmd::ForceRt,
    cmd::ForceRtwp, 0,
    cmd::GplRun, cmd::GplJog, cmd::GplWalk, cmd::GplStep, cmd::GplSkip, cmd::GplRtnc, 0,
    cmd::ObeyBreakpoints, cmd::TraceExecution, 0,
    cmd::Devices, 0,
    cmd::FilePrint, cmd::AppAbout, cmd::ContextHelp,
};

// Kept separate from the menu rows because the wording differs: the menu has "&Load memory..."
// where the tooltip has "Load memory".
struct ButtonText {
    int id;
    const char* text;  // the tooltip
    const char* icon;  // the picture's name in the icon set
};

// The rows follow the toolbar's order for easy comparison, but the lookups go by id alone, so the
// order has no effect as long as no id occurs twice. Run, Jog, Walk, Step and Skip exist for both
// machine code and GPL, so the GPL tooltips carry a prefix to tell the buttons apart.
constexpr ButtonText kButtonTexts[] = {
    {cmd::FileNew, "New", "new"},
    {cmd::FileOpen, "Open", "open"},
    {cmd::FileSave, "Save", "save"},
    {cmd::LoadMemory, "Load memory", "loadmemory"},
    {cmd::DumpMemory, "Dump memory", "dumpmemory"},
    {cmd::EditCut, "Cut", "cut"},
    {cmd::EditCopy, "Copy", "copy"},
    {cmd::EditPaste, "Paste", "paste"},
    {cmd::FindAgain, "Find again", "findagain"},
    {cmd::EditReplace, "Replace", "replace"},
    {cmd::Run, "Run", "run"},
    {cmd::Jog, "Jog", "jog"},
    {cmd::Walk, "Walk", "walk"},
    {cmd::Step, "Step", "step"},
    {cmd::Skip, "Skip", "skip"},
    {cmd::ForceJump, "JMP", "forcejump"},
    {cmd::ForceRt, "RT", "forcert"},
    {cmd::ForceRtwp, "RTWP", "forcertwp"},
    {cmd::GplRun, "GPL Run", "gplrun"},
    {cmd::GplJog, "GPL Jog", "gpljog"},
    {cmd::GplWalk, "GPL Walk", "gplwalk"},
    {cmd::GplStep, "GPL Step", "gplstep"},
    {cmd::GplSkip, "GPL Skip", "gplskip"},
    {cmd::GplRtnc, "RTNC", "gplrtnc"},
    {cmd::ObeyBreakpoints, "Breakpoints", "breakpoints"},
    {cmd::TraceExecution, "Trace Execution", "trace"},
    {cmd::Devices, "Devices", "devices"},
    {cmd::FilePrint, "Print", "print"},
    {cmd::AppAbout, "About", "about"},
    {cmd::ContextHelp, "Help", "contexthelp"},
};

}  // namespace

// The separators are part of the span, so whoever walks it must check for command 0 before
// treating a row as an item.
std::span<const MenuRow> MainMenu() { return kMenu; }

// The gaps are included as 0, which is not a command.
std::span<const int> ToolbarButtons() { return kToolbar; }

// A linear search is enough for a table this short. An id without a row, such as the 0 of a gap or
// a command found only in the menu, gives an empty string rather than a null pointer, so the
// result can be used without a check.
const char* ToolbarText(int id) {
    for (const ButtonText& b : kButtonTexts)
        if (b.id == id) return b.text;
    return "";
}

// Searches the same rows as ToolbarText, so a button has either both texts or neither. The result
// is a name and not a path; an empty one means there is no picture for the id.
const char* ToolbarIcon(int id) {
    for (const ButtonText& b : kButtonTexts)
        if (b.id == id) return b.icon;
    return "";
}

}  // namespace kelvo
