/*
 * Moves the state of a three-slot cartridge card between its fields on the page, the simulated
 * card and the real console. OnSetActive fills the fields from the simulated card, or without the
 * simulation reads the GROM addresses from the console. The handlers for GROM address and ROM page
 * write to the selected systems and then activate the page again, so that it shows the result.
 * PortBase picks the console's port from m_multiBase and m_bases, which must be set before a slot
 * is addressed there.
 */
#include "kelvo/devicepages/WidgetPageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/CartridgeCard.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"

namespace {

// The real console's kind of the cartridge port, for its ROM pages.
constexpr int kCartridgeKind = 9;

struct QuickImage {
    const char* file;  // nullptr: the image is cleared
    std::uint32_t size;
    int type;
};
struct QuickLoad {
    QuickImage grom, rom;
};
// By the list's entries after "- Select -".
const QuickLoad kQuickLoads[] = {
    {{"EDASSEMG.BIN", 0x2000, CChip::rom}, {nullptr, 0, CChip::none}},                 // "Editor-Assembler"
    {{"EXTBASG.BIN", 0xA000, CChip::rom}, {"EXTBASC.BIN", 0x4000, CChip::rom}},        // "Extended Basic"
    {{"MINIMEMG.BIN", 0x1800, CChip::rom}, {"MINIMEMC.BIN", 0x2000, CChip::nvRam}},    // "Mini Memory"
    {{"TI-WRITG.BIN", 0x2000, CChip::rom}, {nullptr, 0, CChip::none}},                 // "TI Writer"
    {{nullptr, 0, CChip::none}, {nullptr, 0, CChip::none}},                            // "- Empty slot -"
};

// The size and type are set last, so the chip ends up with the entry's values whatever the loading
// set. An entry without a file has size 0 and type none, which leaves the slot empty.
void Load(CChip& chip, const QuickImage& image) {
    if (image.file) {
        chip.LoadFile(image.file, image.size);
        chip.m_fileName = image.file;
    } else {
        chip.m_fileName.clear();
    }
    chip.m_size = image.size;
    chip.m_type = image.type;
}

}  // namespace

const char* const CWidgetPageModel::kRefusedBases =
    "This combination of bases cannot be achieved (at least one address line must be low).";

// The ids follow no fixed step from slot to slot, so they are listed rather than computed.
const CWidgetPageModel::SlotIds CWidgetPageModel::kSlotIds[kSlots] = {
    {1635, 1636, 1769, 1770, 1734}, {1638, 1637, 1772, 1771, 1735}, {1640, 1639, 1774, 1773, 1736}};

const std::vector<std::string>& CWidgetPageModel::SlotList() {
    static const std::vector<std::string> list = {"#1", "#2", "#3", "Off"};
    return list;
}

// The bases run from >9800 to >983C in steps of 4, so an entry's number is the pattern of the
// address lines: entry 5 is >9814.
const std::vector<std::string>& CWidgetPageModel::BaseList() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> l;
        for (int i = 0; i < 16; ++i) l.push_back(Hex(static_cast<std::uint32_t>(0x9800 + 4 * i), 4));
        return l;
    }();
    return list;
}

const std::vector<std::string>& CWidgetPageModel::QuickLoadList() {
    static const std::vector<std::string> list = {"- Select -", "Editor-Assembler", "Extended Basic",
                                                  "Mini Memory", "TI Writer", "- Empty slot -"};
    return list;
}

CWidgetPageModel::CWidgetPageModel(CDebuggerApp& app)
    : CCardPageModel(app, app.Simulator().m_devices[CSimulator::slotCartridge].get()) {
    m_imageRows = 6;
    m_cruRows = false;
    for (int i = 2; i < 6; ++i) m_type[i] = -1;
}

CCartridgeCard& CWidgetPageModel::Cartridge() const { return static_cast<CCartridgeCard&>(*m_pCard); }

int CWidgetPageModel::PortBase(int slot) const {
    // A slot without a chosen base counts as entry 0, and entry 3 gives >980C.
    return m_multiBase ? 0x9800 + 4 * (m_bases[slot] < 0 ? 0 : m_bases[slot]) : 0;
}

void CWidgetPageModel::OnSetActive() {
    CCartridgeCard& card = Cartridge();
    const bool sim = SimulationSelected();
    Enable(idSlot, sim);
    Enable(idQuickLoad, sim);
    if (sim) {
        for (int s = 0; s < kSlots; ++s) {
            m_gromAddress[s] = Hex(card.m_savedGrom[s], 4);
            m_romPage[s] = Hex(static_cast<std::uint32_t>(card.m_romBank[s]), 1);
            // The reverse of OnBases: >980C leaves >0C under the mask, which is entry 3.
            m_bases[s] = (card.m_gromBase[s] & 0x3C) / 4;
            const SlotIds& ids = kSlotIds[s];
            for (int id : {ids.gromAddress, ids.setGromAddress, ids.romPage, ids.setRomPage}) Enable(id, true);
        }
        m_multiBase = card.m_multiBase != 0;
        m_slot = card.m_slot;
    } else {
        // The real console is not asked for its ROM pages, so an old number must not stay on view.
        for (std::string& page : m_romPage) page.clear();
        for (int s = 1; s < kSlots; ++s) {
            const SlotIds& ids = kSlotIds[s];
            // Slots #2 and #3 can be told apart on the real console only by a base of their own.
            for (int id : {ids.gromAddress, ids.setGromAddress, ids.romPage, ids.setRomPage}) Enable(id, m_multiBase);
        }
        for (int s = 0; s < kSlots; ++s) {
            m_gromAddress[s].clear();
            // Without multi-base mode PortBase gives 0 for every slot, and the reading of slot #1
            // would be repeated under the others.
            if (s > 0 && !m_multiBase) continue;
            const int address = RemoteSelected() ? Remote().ReadGromAddress(PortBase(s)) : -1;
            if (address >= 0) m_gromAddress[s] = Hex(static_cast<std::uint32_t>(address), 4);
        }
    }
    for (int s = 0; s < kSlots; ++s) {
        Enable(kSlotIds[s].bases, m_multiBase);
        // Kept so that OnBases can go back to the last shown choice after a refusal.
        m_shownBases[s] = m_bases[s];
    }
    CCardPageModel::OnSetActive();
}

void CWidgetPageModel::OnMultiBase() {
    Cartridge().m_multiBase = m_multiBase ? 1 : 0;
    OnSetActive();
}

// Entries 3, 4 and 8 combine to 15 and are refused; 3, 4 and 0 give 7, which leaves the line of
// >0020 low. The test comes before the card is changed, so a refusal touches only the list.
void CWidgetPageModel::OnBases(int slot) {
    if (m_bases[slot] < 0) return;
    // Each of the address lines A2-A5 high in some slot leaves no base for the console.
    if ((m_bases[0] | m_bases[1] | m_bases[2]) == 15) {
        TellTitled(kRefusedBases);
        m_bases[slot] = m_shownBases[slot];
        return;
    }
    Cartridge().m_gromBase[slot] = static_cast<std::uint16_t>(0x9800 + 4 * m_bases[slot]);
    OnSetActive();
}

// "Off" is entry 3, one past the last slot, and is stored like the others; code that uses m_slot
// as an index has to exclude it.
void CWidgetPageModel::OnSlot() {
    if (m_slot < 0) return;
    Cartridge().m_slot = m_slot;
    UpdateAllDocuments();
}

void CWidgetPageModel::OnQuickLoad() {
    const int entry = m_quickLoad;
    // Put back before the checks, so the list returns to its prompt even if nothing is loaded.
    m_quickLoad = 0;
    // With the switch off there is no slot to load into.
    if (entry <= 0 || entry > 5 || m_slot < 0 || m_slot >= kSlots) return;
    CCartridgeCard& card = Cartridge();
    const QuickLoad& q = kQuickLoads[entry - 1];
    Load(card.Grom(m_slot), q.grom);
    Load(card.Rom(m_slot), q.rom);
    // A loaded cartridge starts at >6000, where cartridge GROMs begin, and at ROM page 0. Emptying
    // a slot leaves both values alone.
    if (entry != 5) {
        card.m_savedGrom[m_slot] = 0x6000;
        card.m_romBank[m_slot] = 0;
    }
    OnSetActive();
    UpdateAllDocuments();
}

void CWidgetPageModel::OnSetGromAddress(int slot) {
    const int v = GetNumber(m_gromAddress[slot], 4);
    if (v < 0) return;
    if (SimulationSelected()) Cartridge().m_savedGrom[slot] = static_cast<std::uint16_t>(v);
    if (RemoteSelected()) Remote().SetGromAddress(v, PortBase(slot));
    // With the real console alone this reads the address back, so the field shows what the console
    // reports and not what was typed.
    OnSetActive();
    UpdateAllDocuments();
}

void CWidgetPageModel::OnSetRomPage(int slot) {
    const int v = GetNumber(m_romPage[slot], 4);
    if (v < 0) return;
    if (SimulationSelected()) Cartridge().m_romBank[slot] = v;
    if (RemoteSelected()) {
        // Reading a slot's GROM address selects the slot whose ROM the page then pages.
        if (m_multiBase || slot > 0) Remote().ReadGromAddress(PortBase(slot));
        Remote().SelectPage(v, 0x6000, kCartridgeKind);
    }
    // With the real console alone this clears the ROM page field again, even after a successful
    // change.
    OnSetActive();
    UpdateAllDocuments();
}

// Keeps one hex digit, pages 0 to F, so 12 becomes 2; text that is no number is left as typed.
// OnSetRomPage does not cut the number itself.
void CWidgetPageModel::OnKillFocusRomPage(int slot) {
    const int v = GetNumber(m_romPage[slot], 4);
    if (v >= 0) m_romPage[slot] = Hex(static_cast<std::uint32_t>(v & 0xF), 1);
}
