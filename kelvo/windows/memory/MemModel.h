#pragma once
// What the Memory window shows and edits, without its widgets: the location fields, the
// bytes read from the simulation, the three text columns built from them, the edits that
// come back from the hex and character columns, the write-back with its log lines, and
// the text file of the window.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDebuggerApp;
class CSimulator;

namespace plat {
class CArchive;
}

class CMemModel {
public:
    static constexpr int kMinLines = 1, kMaxLines = 48;
    // The character column's character for a byte that has none (the TI's character 149).
    static constexpr unsigned char kPlaceholder = 149;
    enum Space { spCpu, spVdp, spGrom };

    CMemModel(CDebuggerApp& app, CSimulator& sim);

    int m_start = 0;
    int m_lines = 8;
    std::vector<std::uint8_t> m_bytes;
    int m_target = 0;
    int m_space = spCpu;
    std::string m_address = "0000";
    int m_device = 0;
    std::string m_pageLabel;
    std::string m_page = "0000";
    int m_textMode = 0;  // 0 "Ascii", 1 "Biased"
    std::string m_addressText, m_hexText, m_charText;
    std::string m_currentDevice = "Current device", m_currentPage = "Page #";
    std::vector<std::string> m_deviceList, m_pageList, m_addressList;

    // Refills the device, page and address lists for the space; resets the device.
    void FillLists();
    // A device was chosen in the device list.
    void DeviceChosen();
    void ShowMemory(int target, int space, int address, int device, int page);
    // Reads lines x 16 bytes at the start moved by step (0: at the start).
    void Refresh(int step);
    void FormatDump();
    // Take the hex or character column into the bytes, line by line, each line at the
    // address of its row: the text keeps the places of the bytes, so nothing typed moves a
    // byte to another address. A column whose lines do not match the bytes on show (another
    // number of lines, or a line with another number of bytes) is refused whole: -1, the
    // bytes stay as they were and LineMismatch() says where. Otherwise the number of bytes.
    int ParseHexText();
    int ParseTextColumn();
    std::string LineMismatch() const { return m_lineMismatch; }
    // A data column lost the focus (or the text mode changed after the hex column): its
    // edits go into the bytes and the columns are built again from them; a column refused
    // keeps its text as typed, so that the user sees the line and can mend it.
    void TakeHexColumn() { TakeColumn(true); }
    void TakeCharColumn() { TakeColumn(false); }
    // Another text mode was chosen: the hex column is taken and the characters shown anew.
    void TextModeChosen();

    // The edits of the two data columns are undone and redone together, whichever column
    // the command comes from: each step keeps both texts and the bytes as they were before
    // it, so that what a lost focus took from one column into the other goes back out of
    // both, and a placeholder brought back stands for the byte it stood for then. After an
    // undo or a redo the column typed in is taken as at a lost focus, so that the two
    // columns show the same bytes, those "Set" writes. A read ends the history (what was
    // typed before it has no place to go back to), and so does another text mode (the
    // characters kept would stand for other bytes).
    enum class Column { hex, chars };
    // A key or a paste is about to change the column: the texts and bytes now are a step.
    void BeginEdit(Column column);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // False when there is nothing to undo or redo.
    bool Undo() { return Step(m_undo, m_redo); }
    bool Redo() { return Step(m_redo, m_undo); }

    // What "Set" did. Only the bytes that differ from what the last read found are written,
    // each run of them logged, and only to where they were read: a box changed since then
    // (system, space, address, device, page) writes nothing and names the box.
    // The hex column is taken first; a column refused (ParseHexText, or the character
    // column when it lost the focus) writes nothing either.
    enum class SetResult { written, nothingChanged, placeChanged, lineMismatch, notRead, failed };
    SetResult WriteBack();
    // The one line that tells why a "Set" was refused: empty while the place is the read's.
    std::string PlaceChange() const;
    int ResolveStart(int step);
    // The address field lost the focus: before is its text from before the edit, which
    // comes back when the new text holds nothing to read.
    void CheckAddress(std::string before);
    void CheckAddress() { CheckAddress(m_address); }
    void PageLostFocus(const std::string& restore);
    void SetLines(int lines);

    // GetNumber in the window's variant: -2 for "Curr" and "Any".
    static int Number(std::string& text, const std::string& restore);
    // The bytes of a text of hexadecimal digits (either case): two digits make a byte, and
    // so does one digit followed by any other character, which is otherwise passed over;
    // so "5 12" gives >05, >12, "ABCD" gives >AB, >CD, and a text without digits none.
    static std::vector<std::uint8_t> HexBytes(const std::string& text);

    // The window's own part of its workspace record, after the frame's, as the file holds
    // it: the address and the page as GetNumber reads their texts.  Reading one takes only
    // the fields; a record cut short leaves this as it was.
    struct Record {
        std::int32_t lines = 8, target = 0, space = spCpu, address = 0, device = 0, page = 0, textMode = 0;
        void Serialize(plat::CArchive& ar);
    };
    Record GetRecord() const;
    // Resizes to the line count and shows the stored place, reading the memory there.
    void ApplyRecord(const Record& record);
    // The record written from the fields on show, or read and applied.
    void Serialize(plat::CArchive& ar);
    // The window saved as text: header, empty line, the hex column.
    std::string SaveText() const;

private:
    // Where the bytes on show were read, and what they were there.
    struct ReadPlace {
        bool valid = false;
        int target = 0, space = 0, device = 0, page = 0, start = 0;
        std::string address;
        std::vector<std::uint8_t> bytes;
    };
    ReadPlace m_read;
    std::string m_lineMismatch;
    // What the two data columns showed, and which of them held typing not yet taken.
    struct Shown {
        std::string hexText, charText;
        std::vector<std::uint8_t> bytes;
        std::optional<Column> untaken;
    };
    std::vector<Shown> m_undo, m_redo;
    Shown Now() const;
    // Takes the last state from one history, and leaves the state now on the other.
    bool Step(std::vector<Shown>& from, std::vector<Shown>& to);
    void ClearEdits();
    // The column typed in since its text was last taken, if any.
    std::optional<Column> m_untaken;
    // A column's lines as byte values, -1 where a character keeps the byte (the character
    // column's placeholder); false, with the reason in m_lineMismatch, when they do not match
    // the rows of the bytes on show.
    bool ColumnBytes(const std::string& text, bool hex, std::vector<std::vector<int>>& rows);
    int ParseColumn(const std::string& text, bool hex);
    void TakeColumn(bool hex);
    // How many of the bytes on show belong to a row: 16, fewer or none after a short read.
    int BytesOnRow(int row) const;
    // The page argument of a read from the page text: 0 "Any" or none, -1 "Curr".
    int PageArgument(std::string text) const;
    bool SameAddress(const std::string& a, const std::string& b) const;
    // Writes one run of changed bytes at its place in the space, wrapping at its end.
    bool WriteRun(int offset, int count);

    // One past the last address of the space, and an address wrapped into it.
    int SpaceEnd() const;
    int Wrap(int address) const;
    int Bias() const { return m_textMode == 1 ? 0x60 : 0; }
    CDebuggerApp& m_app;
    CSimulator& m_sim;
};
