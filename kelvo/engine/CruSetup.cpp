/*
 * Turns the state of cards and switch bits into combo indices, addresses and texts a dialog can
 * edit, and writes the result back to the simulation and, when there is one, the remote system.
 * CDebuggerApp::OnCruMap drives it: Fill once, then the dialog and Conflicts in a loop until the
 * user accepts, then Apply. Only Apply touches the two systems, so leaving the dialog discards the
 * edits. The two tables tie rows to device slots, remote indices and console accessors, and the
 * helpers that read and write each side must agree on what an entry number means.
 */
#include "kelvo/engine/CruSetup.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/ConsoleCard.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "platform/UserPrompt.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kNotFitted = 0x2000;  // a base the bus never reaches: the card is not there

// Entry 0 is "None" in each kind of list. bases8 goes on with >1000 to >1700 and bases16 with
// >1000 to >1F00; the other three have fixed entries whose numbers are not base digits.
enum class Entries { bases8, bases16, rs232, here, pcode };

// What each card row lists, which simulated card it reads and writes (-1 none: shown as
// "None" and ignored) and its kind in the remote table.
struct CardRowDef {
    const char* label;
    Entries entries;
    int slot;
    // Indexes m_cruTable directly. Two values carry rules of their own: 4 fixes the simulated base
    // in ApplySimulation, and 2 makes Apply copy the base to the remote IDE card as well.
    int kind;
};
// Indexed by CardRow, so the rows must stay in that enum's order.
const CardRowDef kCardRows[CCruSetupModel::cardRows] = {
    {"Horizon Ramdisk:", Entries::bases8, CSimulator::slotRamdisk, 1},
    {"IDE card:", Entries::bases16, CSimulator::slotIde, 2},
    {"USB-SM card:", Entries::bases16, CSimulator::slotUsbsm, 3},
    {"RS232 card:", Entries::rs232, CSimulator::slotRs232, 5},
    {"GramKarte:", Entries::bases16, CSimulator::slotKarte, 10},
    {"P-Gram card:", Entries::bases16, -1, 11},
    {"SAMS/HAMS:", Entries::bases16, CSimulator::slotSams, 4},
    {"32K mem exp:", Entries::here, CSimulator::slotMem32k, 6},
    {"p-code card:", Entries::pcode, CSimulator::slotPcode, 7},
    {"HSGPL card:", Entries::bases16, -1, 12},
};

// The switch bits in the three orders they come in: the dialog's rows (this table), the
// dialog's pairs, the remote system's m_switchCru, and the console's fields.
struct SwitchRowDef {
    const char* label;
    int pair;
    int remote;  // wait #1-#4 0-3, EEPROM 4, NMI 5, high speed 6
    int (*get)(const CConsoleCard&);
    void (*set)(CConsoleCard&, int);
};
// The row order matters only for display: Fill and Apply go by pair and remote. Wait state 4 is
// shown third, yet lives in pairWait4, remote index 3 and console element 3.
const SwitchRowDef kSwitchRows[] = {
    {"Console EEPROM:", CCruSetupModel::pairEeprom, 4, [](const CConsoleCard& c) { return c.m_secondPageAddress.Value(); },
     [](CConsoleCard& c, int v) { c.m_secondPageAddress = v; }},
    {"Overclocking:", CCruSetupModel::pairHighSpeed, 6, [](const CConsoleCard& c) { return c.m_highSpeedAddress.Value(); },
     [](CConsoleCard& c, int v) { c.m_highSpeedAddress = v; }},
    {"Wait state 4:", CCruSetupModel::pairWait4, 3, [](const CConsoleCard& c) { return c.m_waitStateAddress[3].Value(); },
     [](CConsoleCard& c, int v) { c.m_waitStateAddress[3] = v; }},
    {"Wait state 3:", CCruSetupModel::pairWait3, 2, [](const CConsoleCard& c) { return c.m_waitStateAddress[2].Value(); },
     [](CConsoleCard& c, int v) { c.m_waitStateAddress[2] = v; }},
    {"Wait state 2:", CCruSetupModel::pairWait2, 1, [](const CConsoleCard& c) { return c.m_waitStateAddress[1].Value(); },
     [](CConsoleCard& c, int v) { c.m_waitStateAddress[1] = v; }},
    {"Wait state 1:", CCruSetupModel::pairWait1, 0, [](const CConsoleCard& c) { return c.m_waitStateAddress[0].Value(); },
     [](CConsoleCard& c, int v) { c.m_waitStateAddress[0] = v; }},
    {"Tosvel's interrupts:", CCruSetupModel::pairInterrupts, 5, [](const CConsoleCard& c) { return c.m_nmiAddress; },
     [](CConsoleCard& c, int v) { c.m_nmiAddress = v; }},
};

int EntryCount(Entries e) {
    switch (e) {
    case Entries::bases8: return 9;
    case Entries::bases16: return 17;
    case Entries::rs232: return 3;
    default: return 2;
    }
}

// The entry of a base on a row that lists bases from >1000; no selection when the row
// has no entry for it.
int BaseEntry(int base, Entries e) {
    // Only the second hex digit counts: >1300 gives 3 + 1 = 4. >1800 gives 9, which a bases8 row
    // with entries 0 to 8 cannot show, so it becomes kNoSelection.
    const int entry = ((base & 0x0F00) / 0x100) + 1;
    return entry < EntryCount(e) ? entry : CCruSetupModel::kNoSelection;
}

// A card on a base below kNotFitted that is not listed, such as >1400, is kNoSelection rather than
// "None".
int Rs232Entry(int base) {
    if (base >= kNotFitted) return 0;
    if (base == 0x1300) return 1;
    if (base == 0x1500) return 2;
    return CCruSetupModel::kNoSelection;
}

// Inverse of BaseEntry from entry 1 up: 4 gives >1300. Entry 0 would give >0F00, so callers deal
// with "None" first.
int BaseOf(int entry) { return 0x1000 + (entry - 1) * 0x100; }

// A negative switched-on word means off, whatever base the card still holds. The RS232 row goes by
// the base alone, the memory and p-code rows by the sign alone.
int SimulationEntry(const CardRowDef& row, const CCard* card) {
    if (!card) return 0;
    switch (row.entries) {
    case Entries::rs232: return Rs232Entry(card->m_cruBase);
    case Entries::here:
    case Entries::pcode: return card->m_switchedOn < 0 ? 0 : 1;
    default: return card->m_switchedOn < 0 ? 0 : BaseEntry(card->m_cruBase, row.entries);
    }
}

int RemoteEntry(const CardRowDef& row, int value) {
    switch (row.entries) {
    case Entries::rs232: return Rs232Entry(value);
    // This value runs the other way from the bases: zero is absent and anything else present, so
    // the kNotFitted that RemoteValue writes for this row means "Here".
    case Entries::here: return value != 0 ? 1 : 0;
    case Entries::pcode: return value < kNotFitted ? 1 : 0;
    default: return value >= kNotFitted ? 0 : BaseEntry(value, row.entries);
    }
}

void SwitchCard(CCard& card, bool on) {
    // The magnitude of the switched-on word is the card's own; only its sign switches.
    int magnitude = std::abs(card.m_switchedOn.Value());
    // Zero cannot carry a sign: negated it is still 0, which SimulationEntry reads as on. With 1,
    // off becomes -1.
    if (magnitude == 0) magnitude = 1;
    card.m_switchedOn = on ? magnitude : -magnitude;
}

void ApplySimulation(const CardRowDef& row, CCard& card, int choice) {
    // A base the row cannot show survives an OK, because the card is left as it was. The RS232 row
    // is exempt: there kNoSelection ends in kNotFitted, just like "None".
    if (choice == CCruSetupModel::kNoSelection && row.entries != Entries::rs232) return;
    switch (row.entries) {
    case Entries::rs232:
        card.m_cruBase = static_cast<std::uint16_t>(choice == 1 ? 0x1300 : choice == 2 ? 0x1500 : kNotFitted);
        return;
    case Entries::here:
        card.m_switchedOn = choice ? 2 : -2;
        return;
    case Entries::pcode:
        SwitchCard(card, choice != 0);
        if (choice) card.m_cruBase = 0x1F00;
        return;
    default:
        // Switching off changes only the sign; the card keeps its last base.
        SwitchCard(card, choice != 0);
        // The SAMS card answers at >1E00 whatever base was chosen.
        if (choice) card.m_cruBase = static_cast<std::uint16_t>(row.kind == 4 ? 0x1E00 : BaseOf(choice));
        return;
    }
}

int RemoteValue(const CardRowDef& row, int choice, int old) {
    switch (row.entries) {
    case Entries::rs232: return choice == 1 ? 0x1300 : choice == 2 ? 0x1500 : kNotFitted;
    case Entries::here: return choice ? kNotFitted : 0;
    case Entries::pcode: return choice ? 0x1F00 : kNotFitted;
    default:
        // Keeps a remote base the row has no entry for, for instance >1900 on the Horizon Ramdisk
        // row.
        if (choice == CCruSetupModel::kNoSelection) return old;
        return choice ? BaseOf(choice) : kNotFitted;
    }
}

std::string Conflict(const char* where, int digit) {
    char text[64];
    std::snprintf(text, sizeof text, "CRU conflict in %s: >1%01X00", where, digit);
    return text;
}

}  // namespace

const char* CCruSetupModel::CardLabel(int row) { return kCardRows[row].label; }

std::vector<std::string> CCruSetupModel::Entries(int row) {
    std::vector<std::string> out{"None"};
    // Written ::Entries because the member function's name hides the enum here. The strings must
    // come in the numbering of BaseEntry and Rs232Entry, since the combo index is the entry.
    switch (kCardRows[row].entries) {
    case ::Entries::rs232: out.insert(out.end(), {"1300", "1500"}); break;
    case ::Entries::here: out.push_back("Here"); break;
    case ::Entries::pcode: out.push_back("1F00"); break;
    default:
        for (int e = 1; e < EntryCount(kCardRows[row].entries); ++e) out.push_back(strings::Hex(BaseOf(e), 4));
    }
    return out;
}

int CCruSetupModel::SwitchRows() { return static_cast<int>(std::size(kSwitchRows)); }
const char* CCruSetupModel::SwitchLabel(int row) { return kSwitchRows[row].label; }
int CCruSetupModel::SwitchPairOf(int row) { return kSwitchRows[row].pair; }

int CCruSetupModel::ParseValue(std::string& text, const std::string& previous) {
    NumberField f = GetNumber(NumberVariant::CruSetup, text, previous);
    text = f.text;
    return f.value;
}

void CCruSetupModel::TakeAddress(int index, const std::string& typed) {
    std::string text = typed;
    const int value = ParseValue(text, m_texts[index]);
    // -1 stands both for "none" and for an unreadable text, so the returned text decides. With
    // "1EE0" in the field and unreadable input, the text comes back as "1EE0" and the stored
    // address stays.
    const bool none = text == "none";
    m_texts[index] = text;
    if (value >= 0 || none) m_values[index] = value;
}

std::string CCruSetupModel::AddressText(int value) {
    if (value < 0) return "none";
    return strings::Hex(static_cast<std::uint32_t>(value), 4);
}

// A row without a slot, an empty slot and a null remote come out as entry 0; a missing console or
// remote gives -1 for its switch addresses.
void CCruSetupModel::Fill(CSimulator& sim, const CRemoteSystem* remote) {
    for (int r = 0; r < cardRows; ++r) {
        const CardRowDef& row = kCardRows[r];
        Choice(r, 0) = row.slot < 0 ? 0 : SimulationEntry(row, sim.m_devices[row.slot].get());
        Choice(r, 1) = remote ? RemoteEntry(row, remote->m_cruTable[row.kind]) : 0;
    }
    for (const SwitchRowDef& s : kSwitchRows) {
        m_values[s.pair * kSides] = sim.m_console ? s.get(*sim.m_console) : -1;
        m_values[s.pair * kSides + 1] = remote ? remote->m_switchCru[s.remote] : -1;
    }
    // Done last, from the values just read: TakeAddress falls back on these texts.
    for (std::size_t i = 0; i < m_values.size(); ++i) m_texts[i] = AddressText(m_values[i]);
}

std::vector<std::string> CCruSetupModel::Conflicts() const {
    std::vector<std::string> out;
    auto report = [&](const int (&uses)[16], const char* where) {
        for (int digit = 0; digit < 16; ++digit)
            if (uses[digit] > 1) out.push_back(Conflict(where, digit));
    };
    auto count = [&](int (&uses)[16], int row, int side) {
        const int c = Choice(row, side);
        // Entry 1 is >1000, hence c - 1; "None" and kNoSelection fall below 1. Fixed lists are
        // left out because their entry numbers are not digits: RS232 entry 1 is >1300.
        if (c >= 1 && kCardRows[row].entries != ::Entries::rs232 && kCardRows[row].entries != ::Entries::here &&
            kCardRows[row].entries != ::Entries::pcode)
            ++uses[c - 1];
    };
    int simulation[16] = {};
    // Only these three simulated rows are compared with each other.
    for (int row : {rowRamdisk, rowIde, rowUsbsm}) count(simulation, row, 0);
    report(simulation, "emulation");
    int remote[16] = {};
    for (int row : {rowRamdisk, rowIde, rowUsbsm, rowKarte, rowPgram, rowHsgpl, rowSams}) count(remote, row, 1);
    // Fixed bases are tallied by hand. A remote IDE card on >1300 and RS232 entry 1 bring
    // remote[3] to 2, which gives one warning; a third card there adds no second one.
    if (Choice(rowPcode, 1) == 1) ++remote[0xF];
    if (Choice(rowRs232, 1) == 1) ++remote[3];
    if (Choice(rowRs232, 1) == 2) ++remote[5];
    report(remote, "remote TI-99/4a");
    return out;
}

void CCruSetupModel::Apply(CSimulator& sim, CRemoteSystem* remote) const {
    for (int r = 0; r < cardRows; ++r) {
        const CardRowDef& row = kCardRows[r];
        if (row.slot >= 0)
            if (CCard* card = sim.m_devices[row.slot].get()) ApplySimulation(row, *card, Choice(r, 0));
        if (!remote) continue;
        // A reference, so RemoteValue gets the old table value and its result replaces it in
        // place.
        int& entry = remote->m_cruTable[row.kind];
        entry = RemoteValue(row, Choice(r, 1), entry);
        // The remote IDE card holds its own copy of the base, which has to follow the table, also
        // when "None" makes it kNotFitted.
        if (row.kind == 2) remote->m_ideCard.m_cru = static_cast<std::uint16_t>(entry);
    }
    for (const SwitchRowDef& s : kSwitchRows) {
        if (sim.m_console) s.set(*sim.m_console, m_values[s.pair * kSides]);
        if (remote) remote->m_switchCru[s.remote] = m_values[s.pair * kSides + 1];
    }
    // Bases, switched-on words and switch addresses are fields the bus watches (or reads
    // at each use), so the next access already sees them.
}

void CDebuggerApp::OnCruMap() {
    if (!m_shell) return;
    CCruSetupModel model;
    // Filled once, before the loop, so that a return to the dialog shows the user's choices and
    // not the devices' state again.
    model.Fill(m_sim, m_pRemote);
    for (;;) {
        if (!m_shell->RunCruMap(model)) return;
        // Each warning may be accepted; Cancel goes back to the dialog with the choices.
        bool again = false;
        // Worked out afresh after each OK. The first Cancel skips the remaining warnings.
        for (const std::string& text : model.Conflicts())
            if (plat::Prompt().Ask(text, "Kelvo", plat::PromptButtons::OkCancel, plat::PromptIcon::Warning) ==
                plat::PromptAnswer::Cancel) {
                again = true;
                break;
            }
        if (!again) break;
    }
    model.Apply(m_sim, m_pRemote);
    // An open "Devices" sheet shows the new bases without being clicked again.
    m_shell->ReactivateDevicePage();
    UpdateAllDocuments(true);
}
