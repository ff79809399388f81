/*
 * Makes the selected systems continue at another address by writing their registers and the return
 * link that the chosen instruction would leave. Simulation and remote are driven through the same
 * interface, and a null pointer marks one that takes no part. The card is switched first, then the
 * page, and the registers come last, because BLWP reads its vector from memory that those two
 * steps may have changed.
 */
#include "kelvo/engine/Branch.h"

#include "kelvo/common/Number.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "platform/UserPrompt.h"

const char* const CBranchDlgModel::kKinds[3] = {"B       @", "BL      @", "BLWP    @"};

namespace {

constexpr int kRemoteCruEntries = 16;
// Byte offsets from the workspace pointer, two for each register: R11 is at 22, or >16.
constexpr int kR11 = 0x16, kR12 = 0x18, kR13 = 0x1A, kR14 = 0x1C, kR15 = 0x1E;

// Every card off, then the one at base on.
void SwitchCards(CMemorySystem& sys, int base) {
    for (int b = 0x1000; b <= 0x1F00; b += 0x100) sys.CruWrite(b, 0);
    sys.CruWrite(base, 1);
}

}  // namespace

void CBranchDlgModel::AddressFieldLeft() { ParseNumber(m_addressText); }

void CBranch::Run(const std::function<bool(CBranchDlgModel&)>& showDialog) {
    CBranchDlgModel dlg;
    if (!showDialog(dlg)) return;
    Branch(dlg);
}

void CBranch::Branch(CBranchDlgModel& dlg) {
    // ParseNumber may rewrite its argument, so it works on a copy and the dialog's text stays.
    std::string text = dlg.m_addressText;
    const int address = ParseNumber(text);
    if (address < 0) {
        plat::Prompt().Tell("Invalid address", "Kelvo", plat::PromptIcon::Warning);
        return;
    }
    if ((m_app.m_system & 2) && !m_remote) {
        plat::Prompt().Tell("The TI-99/4A cannot be reached", "Kelvo", plat::PromptIcon::Warning);
        return;
    }
    const std::uint16_t target = static_cast<std::uint16_t>(address);
    CSimMemorySystem simulation(m_app.Simulator());
    CMemorySystem* sim = m_app.SimulationActs() ? &simulation : nullptr;
    CMemorySystem* remote = (m_app.m_system & 2) ? m_remote : nullptr;

    int cruBase = -1;
    if (dlg.m_device != 0) {
        if (sim) {
            const int base = sim->CruBase(dlg.m_device);
            if (base >= 0x1000) SwitchCards(*sim, base);
            cruBase = base;
        }
        if (remote) {
            // The table reaches only the devices 0 to 15; later entries find no card.
            const int base = m_remoteCruTable && dlg.m_device < kRemoteCruEntries
                                 ? m_remoteCruTable[dlg.m_device] : -1;
            if (base >= 0x1000) SwitchCards(*remote, base);
            cruBase = base;
        }
    }
    std::string pageText = dlg.m_pageText;
    // -1 leaves the page alone.
    const int page = pageText == "Curr" ? -1 : ParseNumber(pageText);
    if (page >= 0) {
        if (sim) sim->SelectPage(page, address, dlg.m_device);
        if (remote) remote->SelectPage(page, address, dlg.m_device);
    }
    const bool placeCru = dlg.m_placeCru && cruBase >= 0 && cruBase <= 0x1FFF;

    // A return in here ends only the register work. The documents are still updated afterwards, so
    // they show whatever was written before a failure.
    [&] {
        if (dlg.m_kind == bkB || dlg.m_kind == bkBl) {
            if (dlg.m_kind == bkBl) {
                // The links are stored in a pass of their own, before any PC moves, because R11
                // must receive the old PC.
                for (CMemorySystem* s : {sim, remote}) {
                    if (!s) continue;
                    int wp = 0, pc = 0, st = 0;
                    if (!s->GetRegisters(wp, pc, st)) return;
                    if (!s->WriteWord(wp + kR11, static_cast<std::uint16_t>(pc))) return;
                }
            }
            for (CMemorySystem* s : {sim, remote}) {
                if (!s) continue;
                int wp = 0, pc = 0, st = 0;
                if (!s->GetRegisters(wp, pc, st)) return;
                if (!s->SetRegisters(-1, target, -1)) return;
                if (placeCru && !s->WriteWord(wp + kR12, static_cast<std::uint16_t>(cruBase))) return;
            }
            return;
        }
        for (CMemorySystem* s : {sim, remote}) {
            if (!s) continue;
            int wp = 0, pc = 0, st = 0;
            if (!s->GetRegisters(wp, pc, st)) return;
            const int newWp = s->ReadWord(target);
            if (newWp < 0) return;
            // The second vector word wraps: for a vector at >FFFE it is read from >0000.
            const int newPc = s->ReadWord((target + 2) & 0xFFFF);
            if (newPc < 0) return;
            // The old context goes into the new workspace before the registers switch. With a new
            // WP of >83E0, the old WP lands at >83FA.
            if (!s->WriteWord(newWp + kR13, static_cast<std::uint16_t>(wp)) ||
                !s->WriteWord(newWp + kR14, static_cast<std::uint16_t>(pc)) ||
                !s->WriteWord(newWp + kR15, static_cast<std::uint16_t>(st)))
                return;
            if (!s->SetRegisters(newWp, newPc, -1)) return;
            // R12 belongs to the new workspace here, unlike after B and BL, where WP stays.
            if (placeCru && !s->WriteWord(newWp + kR12, static_cast<std::uint16_t>(cruBase))) return;
        }
    }();
    m_app.UpdateAllDocuments(true);
}
