/*
 * Loads the SAMS card's registers, chips and links from the simulator, or the registers alone from
 * the real console when the simulation is not selected, and carries single edits back. The card
 * type decides which controls show, the links decide which sockets can be changed; both are noted
 * as states by id, for the page to apply. OnSetActive must load the members before it applies type
 * and links, because those steps store the members into the simulated card.
 */
#include "kelvo/devicepages/AmsPageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/AmsCard.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"

#include <cstdio>

namespace {

// The mapper registers, as the card shows them while mapped into >4000->5FFF.
constexpr int kMapper = 0x5FE0;

}  // namespace

// The ids jump from 1659 to 1664 between rows, so the row is looked up: slot 6 is in row 1, giving
// 1656 + 2 = 1658.
int CAmsPageModel::ChipId(int slot) {
    static const int first[4] = {1652, 1656, 1664, 1668};
    return first[slot / 4] + slot % 4;
}

const std::vector<std::string>& CAmsPageModel::TypeList() {
    static const std::vector<std::string> list = {"AMS", "Super-AMS", "Hyper-AMS"};
    return list;
}

const std::vector<std::string>& CAmsPageModel::ChipList() {
    // A position here is the card's slot type plus one, "None" standing for -1; the last entry is
    // a command, not a chip.
    static const std::vector<std::string> list = {"None", "SRAM", "29F040", "29C040", "Pages..."};
    return list;
}

const std::vector<int>& CAmsPageModel::ChipLabelIds() {
    static const std::vector<int> ids = {1715, 1716, 1717, 1718, 1719, 1720, 1721, 1722};
    return ids;
}

std::string CAmsPageModel::PagesText(int slot) {
    std::string text = "Pages in this chip:\n\n";
    // Slot 6 gives c = 8 and rows 0 to 3, so its first line reads "0n8  0n9  0nC  0nD"; slot 0
    // gives c = 0 and rows 4 to 7.
    const int c = 2 * (slot & 1) + 4 * (slot & 2);
    for (int line = 0; line < 4; ++line) {
        const int r = ((slot ^ 4) & 12) + line;
        char row[40];
        std::snprintf(row, sizeof row, "%01Xn%01X  %01Xn%01X  %01Xn%01X  %01Xn%01X", r, c, r, c + 1, r, c + 4, r,
                      c + 5);
        text += row;
        if (line < 3) text += "\n";
    }
    return text;
}

CAmsPageModel::CAmsPageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_sams) {
    // The member initialiser covers the first element alone; the rest would start at 0, which is
    // "None", before a card has been read.
    for (int& chip : m_chip) chip = -1;
    Show(idReadBack, false);
}

CAmsCard& CAmsPageModel::Card() const { return static_cast<CAmsCard&>(*m_pCard); }

void CAmsPageModel::OnSetActive() {
    if (SimulationSelected()) {
        CAmsCard& card = Card();
        m_cardType = card.m_cardType;
        m_link1 = card.m_link1 != 0;
        m_link2 = card.m_link2 != 0;
        for (int n = 0; n < 16; ++n) {
            m_chip[n] = card.m_slotType[n] + 1;
            m_mapper[n] = Hex(card.m_mapper[n], 4);
        }
    } else if (RemoteSelected()) {
        const int cru = Remote().m_cruTable[m_pCard->m_id];
        for (int n = 0; n < 16; ++n) {
            // Cleared first, so a register whose read answers a negative value shows as empty and
            // not with an old value.
            m_mapper[n].clear();
            const int v = Remote().ReadWord(kMapper + 2 * n, cru);
            if (v >= 0) m_mapper[n] = Hex(static_cast<std::uint32_t>(v), 4);
        }
    }
    for (int n = 0; n < 16; ++n) m_shownChip[n] = m_chip[n];
    // The base first: with the simulation it shows every output box again, which the
    // card type then thins out.
    CCardPageModel::OnSetActive();
    ApplyCardType();
    ApplyLinks();
}

void CAmsPageModel::SetMapperRegister(int n) {
    n &= 15;
    int v = GetNumber(m_mapper[n], 4);
    if (v >= 0) {
        switch (m_cardType) {
        // Bit 7 is forced on and the rest is cut to seven bits: 0x12 becomes 0x92. The Super-AMS
        // keeps eight bits, the default case twelve, so 0x1234 becomes 0x234.
        case CAmsCard::typeAms: v = (v & 0x7F) | 0x80; break;
        case CAmsCard::typeSuperAms: v &= 0xFF; break;
        default: v &= 0xFFF; break;
        }
        m_mapper[n] = Hex(static_cast<std::uint32_t>(v), 4);
        if (SimulationSelected()) Card().m_mapper[n] = static_cast<std::uint16_t>(v);
        // The card's CRU base with the write maps its registers in for it.
        if (RemoteSelected()) Remote().WriteWord(kMapper + 2 * n, v, Remote().m_cruTable[m_pCard->m_id]);
    }
    UpdateAllDocuments();
}

void CAmsPageModel::ApplyCardType() {
    if (m_cardType >= 0) Card().m_cardType = m_cardType;
    const bool hyper = m_cardType == CAmsCard::typeHyperAms;
    const bool sim = SimulationSelected();
    // Bits 0 and 1 keep what the base noted for them; the rows from bit 2 up show for the
    // Hyper-AMS alone.
    for (int bit = 2; bit < 8; ++bit) {
        Show(idRowLabel + bit, hyper);
        Show(kOutBoxIds[bit], hyper && sim);
        Show(idForce + 2 * bit, hyper && !sim);
        Show(idForce + 2 * bit + 1, hyper && !sim);
    }
    for (int i = 0; i < 3; ++i) Show(kDipIds[i], hyper);
    for (int id : {static_cast<int>(idDipLabel), static_cast<int>(idLink1), static_cast<int>(idLink2),
                   static_cast<int>(idChips), static_cast<int>(idEepromLabel), static_cast<int>(idEepromSizeLabel),
                   static_cast<int>(idEepromTypeLabel)})
        Show(id, hyper);
    for (int id : ChipLabelIds()) Show(id, hyper);
    for (int n = 0; n < 16; ++n) Show(ChipId(n), hyper);
    const ImageRowIds& eeprom = kImageRows[1];
    for (int id : {eeprom.file, eeprom.size, eeprom.type, eeprom.change}) Show(id, hyper);
    if (hyper) Show(idReadBack, !sim);
}

void CAmsPageModel::OnChipList(int slot) {
    if (m_chip[slot] == kPagesEntry) {
        TellTitled(PagesText(slot));
        // "Pages..." must not stay selected: the list goes back to the chip remembered in
        // m_shownChip.
        m_chip[slot] = m_shownChip[slot];
        return;
    }
    if (m_chip[slot] < 0) return;
    Card().m_slotType[slot] = m_chip[slot] - 1;
    Card().NumberSlots();
    m_shownChip[slot] = m_chip[slot];
}

void CAmsPageModel::OnLink1() {
    // Link 2 implies link 1: clearing the first clears the second, and OnLink2 sets the first
    // along with the second.
    if (!m_link1) m_link2 = false;
    ApplyLinks();
}

void CAmsPageModel::OnLink2() {
    if (m_link2) m_link1 = true;
    ApplyLinks();
}

void CAmsPageModel::ApplyLinks() {
    const bool sim = SimulationSelected();
    Enable(idLink1, sim);
    Enable(idLink2, sim);
    if (!sim) {
        for (int n = 0; n < 16; ++n) Enable(ChipId(n), false);
        return;
    }
    Card().m_link1 = m_link1 ? 1 : 0;
    Card().m_link2 = m_link2 ? 1 : 0;
    // Layer 1 is always fitted; a link takes the next layers.
    for (int n = 0; n < 16; ++n) {
        const int layer = n / 4;
        // No link leaves sockets 0 to 3 open, link 1 opens 0 to 7, link 2 all sixteen.
        Enable(ChipId(n), layer == 0 || m_link2 || (layer == 1 && m_link1));
    }
}
