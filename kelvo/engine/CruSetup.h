#pragma once
// The "CRU map" dialog's data and rules: the CRU bases of the peripheral cards and the
// CRU addresses of the console's switch bits, for the simulation and the real TI-99/4A.
// Filled from the devices and the remote table, checked for two cards on one base, and
// applied back; the Qt dialog only shows and edits it.
#include <array>
#include <string>
#include <vector>

class CSimulator;
class CRemoteSystem;

class CCruSetupModel {
public:
    // Card rows in the dialog's order, top to bottom.
    enum CardRow { rowRamdisk, rowIde, rowUsbsm, rowRs232, rowKarte, rowPgram, rowSams, rowMem32k, rowPcode,
                   rowHsgpl, cardRows };
    // Pairs of the switch-bit values: simulation at 2n, remote at 2n + 1.
    enum SwitchPair { pairEeprom, pairHighSpeed, pairInterrupts, pairWait1, pairWait2, pairWait3, pairWait4,
                      switchPairs };
    static constexpr int kSides = 2;  // 0 simulation, 1 "Remote TI-99/4A"
    static constexpr int kNoSelection = -1;

    static const char* CardLabel(int row);
    static std::vector<std::string> Entries(int row);
    // The switch-bit rows top to bottom: label and pair.
    static int SwitchRows();
    static const char* SwitchLabel(int row);
    static int SwitchPairOf(int row);

    // The number-field parser of the address edits: "none" (-1) for a text holding
    // "no"; else the value read, unmasked, with the text rewritten "%04X".  A text
    // nothing can be read from gets previous back and gives -1.
    static int ParseValue(std::string& text, const std::string& previous);
    // An address edit lost the focus with typed in it.  A text that cannot be read
    // keeps the field's value along with its text.
    void TakeAddress(int index, const std::string& typed);
    // "%04X", or "none" for a negative value.
    static std::string AddressText(int value);

    // The current state of both systems; remote may be null (its side shows "None").
    void Fill(CSimulator& sim, const CRemoteSystem* remote);
    // The warnings of the conflict check after OK, simulation first.
    std::vector<std::string> Conflicts() const;
    // The choices into the cards, the remote table and the switch addresses.
    void Apply(CSimulator& sim, CRemoteSystem* remote) const;

    int& Choice(int row, int side) { return m_choices[row * kSides + side]; }
    int Choice(int row, int side) const { return m_choices[row * kSides + side]; }

    // Switch-bit addresses in pairs (-1 "none"), the combo indices in pairs ("None" 0,
    // kNoSelection when the base has no entry) and the edits' texts.
    std::array<int, switchPairs * kSides> m_values{};
    std::array<int, cardRows * kSides> m_choices{};
    std::array<std::string, switchPairs * kSides> m_texts;
};
