#include "kelvo/devicepages/CruPageModel.h"

#include "kelvo/common/Number.h"

#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"

#include <cstdio>

namespace {

// Device names searched in the address text, in this order, case-sensitively; the
// DeviceId of the card whose simulated base they stand for (0: the TMS9901 at >0000,
// -1: kinds the simulation has no card of, which answer at >2000, where nothing does).
struct NamedBase {
    const char* name;
    int device;
};
constexpr NamedBase kNamedBases[] = {{"TMS9901", 0}, {"Ramdisk", 1}, {"IDE", 2},      {"USB", 3},
                                     {"AMS", 4},     {"RS232", 5},   {"code", 7},     {"Karte", 10},
                                     {"P-Gram", -1}, {"HSGPL", -1}};

}  // namespace

const std::vector<std::string>& CCruPageModel::AddressList() {
    // Every card with CRU bits, the RS232 card included, which the name search knows too.
    static const std::vector<std::string> list = {"TMS9901",    "Ramdisk",     "IDE card",  "USB-SM card",
                                                  "SuperAMS",   "RS232 card",  "P-code card", "GramKarte",
                                                  "P-Gram card", "HSGPL card"};
    return list;
}

CCruPageModel::CCruPageModel(CDebuggerApp& app) : CCardPageModel(app, nullptr) { m_imageRows = 0; }

int CCruPageModel::DeviceBase(const std::string& text) const {
    for (const NamedBase& n : kNamedBases) {
        if (text.find(n.name) == std::string::npos) continue;
        if (n.device == 0) return 0;
        if (n.device < 0) return 0x2000;
        const int base = Sim().GetCruBase(n.device);
        // A card the simulation does not build yet answers where the real console's
        // table has it by default.
        return base >= 0 ? base : CRemoteSystem::kDefaultCruTable[n.device];
    }
    return -1;
}

void CCruPageModel::OnSetActive() {
    OnRead();
    Enable(idInWord, SimulationSelected());
    Enable(idSetInWord, SimulationSelected());
    CCardPageModel::OnSetActive();
}

void CCruPageModel::OnRead() {
    const std::string typed = m_address;
    int a = GetNumber(m_address, 4);
    if ((a & 0xFFFF) == 0xFFFF) {
        a = DeviceBase(typed);
        if (a < 0) {
            Tell("Invalid address");
            a = 0;
        }
        m_address = Hex(static_cast<std::uint32_t>(a), 4);
    }
    a &= 0xFFFF;
    m_cruBase = m_remoteCruBase = static_cast<std::uint16_t>(a);
    ReadCruBits();
    for (int k = 0; k < 16; ++k) {
        const int address = a + 2 * k;
        char label[32];
        std::snprintf(label, sizeof label, ">%04X   Bit %d", address & 0xFFFF, (address & 0xFF) / 2);
        SetLabel(idRowLabel + k, label);
    }
}

void CCruPageModel::OnStep(int step) {
    int a = m_cruBase;
    if ((step == -0x100 && a >= 0x100) || (step == 0x100 && a < 0x1F00) || (step == -0x20 && a >= 0x20) ||
        (step == 0x20 && a < 0x1FE0))
        a += step;
    m_address = Hex(static_cast<std::uint32_t>(a), 4);
    OnRead();
}

bool CCruPageModel::ReadWord(const std::string& field, int& value) const {
    // A number longer than a word gives its lower 16 bits, as the field shows them once it
    // has lost the focus.
    const ScannedNumber n = ScanNumber(field, 16);
    if (!n.read) {
        Tell("Illegal value");
        return false;
    }
    value = static_cast<int>(n.low & 0xFFFF);
    return true;
}

void CCruPageModel::OnSetOutWord() {
    int v = 0;
    if (!ReadWord(m_outWord, v)) return;
    // The word goes to the real console alone when it is selected.
    if (RemoteSelected()) Remote().CruWrite(m_cruBase, static_cast<std::uint32_t>(v), 16);
    else ReportCruWrite(Sim().WriteCru(m_cruBase, v, 16, 1));
    OnRead();
    UpdateAllDocuments();
}

void CCruPageModel::OnSetInWord() {
    if (!SimulationSelected()) return;
    int v = 0;
    if (!ReadWord(m_inWord, v)) return;
    ReportCruWrite(Sim().WriteCru(m_cruBase, v, 16, 0));
    OnRead();
    UpdateAllDocuments();
}
