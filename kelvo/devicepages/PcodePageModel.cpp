#include "kelvo/devicepages/PcodePageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/PcodeCard.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"

namespace {

// The card's GROM ports in its DSR space: read data at >5BFC, read address at >5BFE,
// write address at >5FFE.  They take one byte per access, as the console's GROM ports do.
constexpr int kReadAddressPort = 0x5BFE;
constexpr int kWriteAddressPort = 0x5FFE;

}  // namespace

CPcodePageModel::CPcodePageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_pcode) {}

CPcodeCard& CPcodePageModel::Card() const { return static_cast<CPcodeCard&>(*m_pCard); }

void CPcodePageModel::OnSetActive() {
    m_gromAddress.clear();
    if (SimulationSelected()) {
        m_gromAddress = Hex(Card().m_gromAddress, 4);
    } else if (RemoteSelected()) {
        const int cru = App().Remote()->m_cruTable[m_pCard->m_id];
        // The address reads high byte first, and one past the byte that comes next.
        const int high = Remote().ReadByte(kReadAddressPort, cru);
        const int low = Remote().ReadByte(kReadAddressPort, cru);
        if (high >= 0 && low >= 0) m_gromAddress = Hex(static_cast<std::uint32_t>(((high << 8 | low) - 1) & 0xFFFF), 4);
    }
    UpdateAllDocuments();
    CCardPageModel::OnSetActive();
}

void CPcodePageModel::OnSetGromAddress() {
    const int v = GetNumber(m_gromAddress, 4);
    if (v < 0) return;
    if (SimulationSelected()) Card().m_gromAddress = static_cast<std::uint16_t>(v);
    if (RemoteSelected()) {
        // The card's CRU base with each write switches it on for it.
        const int cru = App().Remote()->m_cruTable[m_pCard->m_id];
        Remote().WriteByte(kWriteAddressPort, v & 0xFF00, cru);
        Remote().WriteByte(kWriteAddressPort, (v & 0xFF) << 8, cru);
    }
}
