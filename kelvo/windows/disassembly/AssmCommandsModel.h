#pragma once
// The Disassembly window's commands, without its widgets: PC breakpoints set, cleared,
// activated on a row, the program counter or GROM address moved to a row, a run up to a
// row, and the in-place editor that patches memory from the "Disassembly" and "Values"
// cells (logged as patches) or keeps the "Comments" cell as the row's comment.  They work
// on the window's model as its controls stand.
#include "kelvo/windows/breakpoints/BpModel.h"

#include <cstdint>
#include <string>
#include <vector>

class CAssmModel;
class CBp;
class CDebuggerApp;

class CAssmCommands {
public:
    enum Column { cBp, cAddr, cDisassembly, cValues, cComments };

    CAssmCommands(CDebuggerApp& app, CAssmModel& model);

    // The row's PC breakpoint as the "BP" cell shows it, or null.
    CBp* MarkedBreakpoint(int row) const;
    // "New breakpoint" / "Clear breakpoint".
    void SetClearBreakpoint(int row);
    // "Activate breakpoint" / "Inactivate breakpoint".
    void ActivateBreakpoint(int row);
    void JumpHere(int row);
    // Runs until the row is reached (on the simulation the run goes on through "AGAIN";
    // on the console the command waits until it stops).
    void RunToHere(int row);

    // In-place editing.  Open: the cell of an existing row in the three edited columns;
    // the editor's text starts as the cell's.
    bool OpenEditor(int row, int column);
    bool EditPending() const { return m_editRow >= 0; }
    int EditRow() const { return m_editRow; }
    int EditColumn() const { return m_editColumn; }
    void Forget() { m_editRow = -1; }
    // "Set" or Enter: applies the edit, refills the list and forgets the edited row; the
    // result is the row to open the same column on next (-1 for none), given that the
    // editor was still visible.  kRefused: a patch whose system, device or page boxes no
    // longer say where the row was read, or that the remote console did not take; nothing
    // was written or logged, the user was told, and the edit stays pending with its text.
    static constexpr int kRefused = -2;
    int Apply(bool editorVisible);
    std::string m_editText;
    // Set when an edit changed the comment map, which the window's ".cmt" file keeps;
    // the window takes it over into its document's modified flag.
    bool m_commentsChanged = false;

    // The "Values" parser: hexadecimal numbers between ">", "," and blanks; more than two
    // digits give the high and the low byte of their lower 16 bits.
    static std::vector<std::uint8_t> ParseValues(const std::string& text);
    // Whether an edit of a "Values" cell's text moves numbers that it kept from the row
    // to other bytes, by a number of one or three digits where the text changed (a stray
    // digit or blank): those bytes were not typed, and would land on other addresses.
    static bool MovesKeptValues(const std::string& original, const std::string& typed);

private:
    bool Remote() const;
    bool Gpl() const;
    // The page or base of the controls: -1 for "Curr", "Any" or no number.
    int PageNumber() const;
    // The key of a new PC breakpoint (on this CPU or in GROM) at the address, for the
    // controls' device; page -1 for any page or port.
    std::uint32_t NewKey(int address, int page) const;
    // Where the rows were read, for the memory calls: the page or base of the controls,
    // on the remote console's GROM for "Curr" or "Any" the base its interpreter uses.
    int PlaceOfRows() const;
    // False when the remote console did not take the bytes: the user is told, nothing is
    // logged.
    bool Patch(int row, const std::vector<std::uint8_t>& bytes, const std::string& newValues, int place);
    void SetComment(int row);
    std::uint32_t CommentKey(int address, int page) const;
    std::vector<std::uint8_t> MemoryAt(int address, int count, int place) const;

    CDebuggerApp& m_app;
    CAssmModel& m_model;
    CBpService m_service;
    int m_editRow = -1;
    int m_editColumn = -1;
    // What the edited cell held when the editor opened, so that a refill in between does
    // not let the edit land on another address.
    int m_editAddress = -1;
    std::string m_editOriginal;
};
