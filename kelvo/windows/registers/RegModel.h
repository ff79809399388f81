#pragma once
// What the Registers window shows and sets, without its widgets: the field texts, the
// status bits derived from ST, the snapshot that the two "Set" commands compare against,
// and the ".rgs" file with its text report.
#include <array>
#include <cstdint>
#include <string>

class CDebuggerApp;
class CSimulator;
class CRemoteSystem;

namespace plat {
class CArchive;
}

class CRegModel {
public:
    // The 22 texts in the order of the ".rgs" file.
    enum Text { tWs, tPc, tSt, tBase, tGrom, tWorkspace, tR0, textCount = tR0 + 16 };
    using Texts = std::array<std::string, textCount>;
    // The status bits in the order they stand in the window and the report.
    enum Bit { bL, bA, bE, bC, bO, bP, bX, bIm, bitCount };

    static constexpr const char* kSameAsWs = "= WS";

    Texts m_texts;
    std::array<int, bitCount> m_bits{};
    // False while ST holds nothing the bits could come from (a console that did not
    // answer): the bit fields then show nothing, as WS, PC and ST do.
    bool m_bitsKnown = false;

    std::string& Field(Text t) { return m_texts[t]; }
    std::string& Reg(int k) { return m_texts[tR0 + k]; }

    // ST read as one hexadecimal number and nothing after it gives the bits; false (and
    // nothing changed) otherwise.
    bool TakeBitsFromSt();
    // ST := the bits, "%4X" (blank-padded).
    void StFromBits();
    // Range check of a bit field as typed: false when the text is no decimal number of the
    // bit's range; value holds the number otherwise.
    static bool CheckBit(Bit bit, const std::string& text, int& value);
    static int BitMax(Bit bit) { return bit == bIm ? 15 : 1; }

    // The ST field's edit: keeps the old text when the new one is no number.
    void StEdited(const std::string& oldText);
    // Lost focus: PC loses bit 0; Base takes only the GROM port bases >9800 to >98FC.
    void PcLostFocus(const std::string& restore);
    void BaseLostFocus(const std::string& restore);
    // GetNumber in this window's variant, rewriting the text.
    static int Number(std::string& text, const std::string& restore);

    // The address of R0 (WS, or the combo box's text unless it shows "= WS"); -1 when it
    // holds no number.  The field it came from is rewritten.
    int WorkspaceAddress();

    void Refresh(CSimulator& sim);
    // The remote console's WP, PC, ST and workspace; fields it cannot read are left blank.
    void RefreshRemote(CRemoteSystem& remote);
    // The two "Set" commands; the caller refreshes all windows afterwards.  Each writes
    // only the fields that differ from what the last refresh read, to every selected
    // system.  SetWorkspace gives false, having done nothing, when the workspace address
    // holds no number or is not the one the registers were read from (the user is told).
    void SetStatus(CDebuggerApp& app, CSimulator& sim);
    bool SetWorkspace(CDebuggerApp& app, CSimulator& sim);
    // A bit typed while the bits were not known: the others start from 0.
    void BitTyped(Bit bit, int value);
    // The text a bit field shows: empty while the bits are not known.
    std::string BitText(Bit bit) const;

    std::string StatusText() const;
    std::string RegisterList() const;

    // ".rgs": the 22 texts as archived strings.  Read fails on a file that ends early.
    static void WriteFile(plat::CArchive& ar, const Texts& texts);
    static bool ReadFile(plat::CArchive& ar, Texts& texts);
    // The nine-line report of the window as it stands.
    std::string TextReport() const;

private:
    void TakeSnapshot(int workspace);
    // The number the last refresh showed in a field, -1 for an empty one.
    int ReadValue(int text) const;
    // A number now in a field that the console or the simulation did not show so.
    bool Changed(int text, int value) const;
    static std::string StatusText(const Texts& t);
    static std::string RegisterList(const Texts& t);
    // The fields as the last refresh left them and the workspace address it read R0 to
    // R15 from; m_read is false until a refresh, when every number counts as new.
    Texts m_snap;
    int m_snapAddress = -1;
    bool m_read = false;
};
