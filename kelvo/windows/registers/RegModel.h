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
    // The two "Set" commands; the caller refreshes all windows afterwards.  SetWorkspace
    // gives false when the workspace address holds no number and nothing was done.
    void SetStatus(CDebuggerApp& app, CSimulator& sim);
    bool SetWorkspace(CDebuggerApp& app, CSimulator& sim);

    std::string StatusText() const;
    std::string RegisterList() const;

    // ".rgs": the 22 texts as archived strings.  Read fails on a file that ends early.
    static void WriteFile(plat::CArchive& ar, const Texts& texts);
    static bool ReadFile(plat::CArchive& ar, Texts& texts);
    // The nine-line report of the window as it stands.
    std::string TextReport() const;

    const std::string& SnapshotStatus() const { return m_snapStatus; }

private:
    void TakeSnapshot();
    std::string m_snapWs, m_snapRegs, m_snapWorkspace, m_snapStatus;
};
