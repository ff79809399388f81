/*
 * Carries the GRAM card's settings between the page and the simulated card or the real console.
 * Address and RAM page go to each selected target, whereas bases and fixed page exist only in the
 * simulated card.
 */
#include "kelvo/devicepages/KartePageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/KarteCard.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"

#include <cstdio>

namespace {

// The real console's kind of the GramKarte, for its RAM pages.
constexpr int kKarteKind = 10;

}  // namespace

const std::vector<std::string>& CKartePageModel::BaseList() {
    static const std::vector<std::string> list = {"9800+9820", "9804+9824", "9808+9828", "980C+982C",
                                                  "9810+9830", "9814+9834", "9818+9838", "981C+983C"};
    return list;
}

std::string CKartePageModel::OverlapText(int page) {
    char text[48];
    // Flips the page's upper three bits and uses the result as the top address digit: page 0 gives
    // E000, page 3 gives D000.
    std::snprintf(text, sizeof text, "(Overlaps Gram 2 at: %04X)", ((page ^ 0xE) << 12) & 0xFFFF);
    return text;
}

CKartePageModel::CKartePageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_karte) {}

CKarteCard& CKartePageModel::Card() const { return static_cast<CKarteCard&>(*m_pCard); }

void CKartePageModel::OnSetActive() {
    // Disabled unless the simulation is selected, as OnFixedPage changes only the simulated card.
    Enable(idFixedPage, false);
    if (SimulationSelected()) {
        CKarteCard& card = Card();
        Enable(idFixedPage, true);
        m_gramAddress = Hex(card.m_gromAddress, 4);
        // Bits 2 to 4 of the base hold the list position: 980C gives 0C, divided by 4 is 3.
        // OnBases does the reverse.
        m_bases = (card.m_gramBase & 0x1C) / 4;
        // A negative page means none is selected, so both texts stay empty.
        m_ramPage = card.m_page >= 0 ? Hex(static_cast<std::uint32_t>(card.m_page), 1) : std::string();
        m_overlap = card.m_page >= 0 ? OverlapText(card.m_page) : std::string();
        m_fixedPage = card.m_fixedPage;
    } else if (RemoteSelected()) {
        const int address = Remote().ReadGromAddress(PortBase());
        // A failed read is negative and leaves the old address text.
        if (address >= 0) m_gramAddress = Hex(static_cast<std::uint32_t>(address), 4);
    }
    CCardPageModel::OnSetActive();
}

void CKartePageModel::OnSetGramAddress() {
    const int v = GetNumber(m_gramAddress, 4);
    if (v < 0) return;
    if (SimulationSelected()) Card().m_gromAddress = static_cast<std::uint16_t>(v);
    if (RemoteSelected()) Remote().SetGromAddress(v, PortBase());
    UpdateAllDocuments();
}

void CKartePageModel::OnSetRamPage() {
    const int v = GetNumber(m_ramPage, 4);
    if (v < 0) return;
    m_ramPage = Hex(static_cast<std::uint32_t>(v), 1);
    m_overlap = OverlapText(v);
    if (SimulationSelected()) Card().m_page = v;
    if (RemoteSelected()) Remote().SelectPage(v, 0x7000, kKarteKind);
    UpdateAllDocuments();
}

void CKartePageModel::OnBases() {
    // A position of -1, no entry chosen, leaves the base alone.
    if (m_bases >= 0) Card().m_gramBase = static_cast<std::uint16_t>(0x9800 + 4 * m_bases);
}

void CKartePageModel::OnFixedPage() {
    if (m_fixedPage >= 0) Card().m_fixedPage = m_fixedPage;
}

void CKartePageModel::OnKillFocusRamPage() {
    const int v = GetNumber(m_ramPage, 4);
    // Keeps the last hexadecimal digit, so 1A becomes A; the card is not changed here.
    if (v >= 0) m_ramPage = Hex(static_cast<std::uint32_t>(v & 0xF), 1);
}
