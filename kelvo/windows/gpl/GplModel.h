#pragma once
// What the GPL window shows and sets, without its widgets: the interpreter's fields in the
// scratch pad of the shown system, the status bits, the two stack lists with their
// pointer marks, the FMT switch, and the ".gpr" file with its text report.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CDebuggerApp;

namespace plat {
class CArchive;
}

class CGplModel {
public:
    enum Text { tGpl, tSt, tBase, tSub, tData, tLoops, tRow, tCol, textCount };
    enum Bit { bL, bA, bE, bC, bO, bitCount };
    enum Stack { sSub, sData, stackCount };

    static constexpr int kRows = 16;
    // The most characters a field of the window holds.
    static constexpr int kFieldLength = 8;
    static constexpr int kMinLines = 1, kMaxLines = 16;
    // Positions of the "Sub:" and "Data:" spin buttons are addresses divided by 2.
    static constexpr int kSpinMin = 0x417F, kSpinMax = 0x41FF;

    struct Row {
        std::string text;
        int value = 0;
        bool mark = false;
    };
    struct StackList {
        int base = 0x8300;
        std::vector<Row> rows;  // top row (highest address) first
        int spin = kSpinMin;    // spin button position
        int scrollTo = -1;      // row the list scrolls into view, -1 none
    };

    std::array<std::string, textCount> m_texts;
    std::array<int, bitCount> m_bits{};
    int m_fmt = 0;
    bool m_fmtEnabled = false;
    int m_loopSpin = 0;
    std::array<StackList, stackCount> m_stacks;
    int m_lines = 4;

    explicit CGplModel(CDebuggerApp& app) : m_app(app) {}

    // GetNumber in this window's variant: two digits with the byte flag, else four.
    static int Number(std::string& text, const std::string& restore, bool byte);

    // ST read as one hexadecimal number and nothing behind it gives the five bits; the bits
    // stay otherwise.
    bool TakeBitsFromSt();
    // ST := "%2X" of the bits (the three low bits 0).
    void StFromBits();
    static bool CheckBit(const std::string& text, int& value);

    // The 32-byte area a pointer (an address >83xx) belongs to: an empty stack points 2
    // below its base.
    static int StackBase(int pointer) { return ((pointer + 2) & 0xE0) + 0x8300; }
    // Row of the list marked for a pointer, -1 when it lies below the base.
    static int MarkedRow(int base, int pointer) { return pointer >= base ? 15 - ((pointer & 0x1E) / 2) : -1; }

    // Focus lost on the fields.
    void StLostFocus(const std::string& restore);
    void LoopsLostFocus(const std::string& restore);
    void PointerLostFocus(Stack s, const std::string& restore);
    // Spin arrows; a pointer step out of base - 2 ... base + 30 is refused (false).
    void LoopSpin(int step);
    bool PointerSpin(Stack s, int step);
    // The in-place editor of a list row lost the focus with text typed.
    void RowEdited(Stack s, int row, std::string text);

    // Read the shown system (the remote console when its bit is set).
    void Read();
    // Write the fields and stack rows that differ from what was read to every selected
    // system, the simulation first; after a file was opened, with nothing read since,
    // every field and row that holds a number.  The caller refreshes all windows
    // afterwards.
    void Set();
    // The "FMT" box was clicked to newFlag; true when a PC changed (the caller then
    // refreshes all windows).
    bool FmtSwitch(int newFlag);

    // The values a ".gpr" file holds; ReadFile fails on a file cut short.
    struct File {
        std::array<std::string, textCount> texts;
        int subBase = 0, dataBase = 0, fmt = 0;
        std::array<std::array<int, kRows>, stackCount> words{};
    };
    File ToFile() const;
    // What the window shows after opening a file, nothing read from the machine.
    void FromFile(const File& f);
    static void WriteFile(plat::CArchive& ar, const File& f);
    static bool ReadFile(plat::CArchive& ar, File& f);
    std::string TextReport() const;

    // The workspace record of the view: its line count.
    void SerializeLines(plat::CArchive& ar);

private:
    // What the machine held when the window last read it: the fields, and each stack's
    // rows at its base (a list is read again when its pointer is typed).  Nothing is
    // known before a read and after a file was opened.
    struct Snapshot {
        bool fieldsRead = false;
        std::array<std::string, textCount> texts;
        std::array<bool, stackCount> rowsRead{};
        std::array<std::vector<int>, stackCount> rows;  // top row first, as the lists
    };
    // A number now in a field that differs from what was read there, in the bits of mask
    // (0xFF: the byte of a field that shares its word with another).
    bool Changed(Text t, int value, int mask = 0xFFFF) const;

    bool ShowsRemote() const;
    int Pc() const;
    void FillStack(Stack s, int pointer);
    void MarkPointer(Stack s, int pointer);
    void SetPointerField(Stack s, int pointer);

    CDebuggerApp& m_app;
    Snapshot m_snap;
};
