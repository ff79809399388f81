/*
 * Turns the window's controls (target, language, address, device, page or base) into a start
 * address and fills the rows from there. Each change of a control that refills goes through Fill,
 * which lets ResolveStart work out the start and then hands over to the 9900 or the GPL filler.
 * The fill leaves behind lengths, m_next, m_middle and m_fmt values that the next scroll or follow
 * step builds on. A saved record brings the controls back through the same path.
 */
#include "kelvo/windows/disassembly/AssmModel.h"

#include "kelvo/target/RemoteSystem.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/engine/DeviceLists.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "platform/Archive.h"

namespace {

using strings::Has;
using strings::Hex4;

// KeyDevice tells names from CRU entries by these two counts, so they must match the number of
// names that BuildLists puts in front of the CRU entries.
constexpr int kTmsNamedDevices = 13;  // "Current" to "HSGPL card"
constexpr int kGplNamedDevices = 7;   // "Current", then ids 7 to 12

}  // namespace

CAssmModel::CAssmModel(CDebuggerApp& app, CSimulator& sim) : m_app(app), m_sim(sim) {
    // Target 0 reads from the simulator, and bit 0 of m_system selects it; an even value starts on
    // target 1.
    m_target = (app.m_system & 1) ? 0 : 1;
    BuildLists();
}

// Rewrites text with what GetNumber hands back, so callers that must keep a field unchanged pass a
// copy. They take a negative result as no number.
int CAssmModel::Number(std::string& text, const std::string& restore) {
    NumberField r = GetNumber(NumberVariant::AssmView, text, restore);
    text = r.text;
    return r.value;
}

void CAssmModel::BuildLists() {
    m_deviceList.clear();
    m_pageList.assign(1, "Curr");
    if (m_language == lang9900) {
        for (int id = 0; id < kTmsNamedDevices; ++id) m_deviceList.push_back(m_sim.m_deviceNames[id]);
    } else {
        m_deviceList.push_back(m_sim.m_deviceNames[0]);
        for (int id = 7; id <= 12; ++id) m_deviceList.push_back(m_sim.m_deviceNames[id]);
        AppendGromBases(m_pageList);
    }
    AppendCruEntries(m_deviceList);
}

// Maps the combo position to a device id. Positions past the names are CRU bases in steps of
// 0x100: with lang9900, position 14 is 14 - 13 = 1, hence base 0x1100.
int CAssmModel::KeyDevice() const {
    const int named = m_language == lang9900 ? kTmsNamedDevices : kGplNamedDevices;
    if (m_device < 0) return 0;
    if (m_device >= named) return m_sim.DeviceFromCruBase(0x1000 + (m_device - named) * 0x100);
    if (m_language == lang9900) return m_device;
    return m_device == 0 ? 0 : device::FromGromDevice(m_device);
}

void CAssmModel::LanguageChange() {
    switch (m_language) {
    case langGpl: m_fmt = 0; break;
    case langFmt: if (m_fmt == 0) m_fmt = 1; break;
    // The two loop entries act as commands: they move m_fmt by one, up to 16 or down to 1, and
    // then fall back to langFmt as the language.
    case langLoopInc:
        if (m_fmt < 16) ++m_fmt;
        m_language = langFmt;
        break;
    case langLoopDec:
        if (m_fmt >= 2) --m_fmt;
        m_language = langFmt;
        break;
    default: break;
    }
    BuildLists();
    // A position the new list lacks would leave the combo without a choice; "Current"
    // is what a user expects to see then.
    if (m_device < 0 || m_device >= static_cast<int>(m_deviceList.size())) m_device = 0;
    m_label = m_language == lang9900 ? "Page:" : "Base:";
    // The page is reset on each language change, so a caller that wants a certain page has to set
    // it afterwards and fill again.
    m_page = "Curr";
    Fill(0);
}

void CAssmModel::GoTo(int language, const std::string& address) {
    m_language = language;
    m_address = address;
    LanguageChange();
}

void CAssmModel::DownLine() {
    // m_fmt has to be that of the second row before Fill starts there.
    if (m_language != lang9900) m_fmt = m_fmtAfterFirst;
    Fill(m_firstLength);
}

void CAssmModel::DownBlock() {
    if (m_language != lang9900) m_fmt = m_fmtAfterLast;
    Fill(m_blockLength);
}

void CAssmModel::AddressLostFocus(const std::string& restore) {
    Number(m_address, restore);
    ResolveStart(0);
}

void CAssmModel::PageLostFocus(const std::string& restore) {
    Number(m_page, restore);
    ResolveStart(0);
}

void CAssmModel::SetLines(int lines) {
    if (lines < kMinLines || lines > kMaxLines) return;
    m_lines = lines;
}

// Keeps the list still while the current address is in view. With previousStart >6000, m_next
// >6020, m_middle >6010 and 16 lines, >601E keeps >6000, >6020 to >6030 scroll to >6010, and >6032
// or an address before >6000 becomes the start itself.
int CAssmModel::FollowCurrent(int current, int previousStart, bool gpl) {
    if (previousStart < 0 || previousStart >= kNoStart || current < previousStart) return current;
    if (current < m_next) return previousStart;
    if (current <= m_next + m_lines) {
        if (gpl) m_fmt = m_fmtAfterMiddle;
        return m_middle;
    }
    return current;
}

// Returns the start address, or -1 when none can be told. A typed address is moved by delta and
// written back, so repeated scrolling adds up; with "Curr" the text stays and delta counts from
// m_start. Sums wrap at 16 bits: >FFFE plus 4 gives >0002.
int CAssmModel::ResolveStart(int delta) {
    const bool curr = Has(m_address, "urr");
    int address = -1;
    if (!curr) {
        address = Number(m_address, m_address);
        if (address < 0) return -1;
    }
    m_currentDevice.clear();
    m_currentPage.clear();
    int start = -1;
    if (m_language == lang9900) {
        if (!curr) start = (address + delta) & 0xFFFF;
        else if (delta) start = (m_start + delta) & 0xFFFF;
        else if (RemoteTarget() && !m_app.Remote()->KnowState()) return -1;  // no PC to follow
        else start = FollowCurrent(RemoteTarget() ? m_app.Remote()->m_pc : m_sim.m_pc, m_start, false);
        if (!curr) m_address = Hex4(start);
        if (m_target != 0) {
            if (RemoteTarget()) {
                const int page = m_app.Remote()->GetAmsPage(start, m_device);
                if (page != -1) m_currentPage = Hex4(page);
            }
            return start;
        }
        int device = m_device;
        // For "Current" the simulator is asked which device answers at the start address, and its
        // name is kept for display.
        if (device == 0) {
            device = m_sim.DeviceAt(start, nullptr, nullptr, -1);
            if (device > 0 && device < static_cast<int>(m_sim.m_deviceNames.size()))
                m_currentDevice = m_sim.m_deviceNames[device];
        } else {
            device = KeyDevice();
        }
        if (Has(m_page, "urr") && device > 0) {
            int page = m_sim.GetDevicePage(start, device);
            if (page != -1) m_currentPage = Hex4(page);
        }
        return start;
    }
    if (m_target != 0 && !RemoteTarget()) return -1;
    CRemoteSystem* remote = RemoteTarget() ? m_app.Remote() : nullptr;
    int device = m_device <= 0 ? 0 : device::FromGromDevice(m_device);
    int base = 0;
    // Stays true while the base comes from a word instead of a number; only then is the base that
    // was found shown beside the field.
    bool keyword = true;
    if (Has(m_page, "urr")) {
        base = remote ? remote->ReadWord(kGplBase, -1) : static_cast<int>(m_sim.ReadMemory(kGplBase, nullptr));
        if (remote && base < 0) return -1;
    } else if (Has(m_page, "ny")) {
        base = 0;
    } else {
        base = Number(m_page, m_page);
        keyword = base < 0;
    }
    int current = -1;
    if (remote) {
        current = remote->ReadGromAddress(base);
        if (current < 0) return -1;
    } else {
        current = m_sim.GetGromAddress(&base, &device, curr ? -1 : address);
    }
    if (!curr) start = (address + delta) & 0xFFFF;
    else if (delta) start = (m_start + delta) & 0xFFFF;
    else {
        if (current < 0) return -1;
        start = FollowCurrent(current, m_start, true);
    }
    if (!curr) m_address = Hex4(start);
    if (keyword) m_currentPage = Hex4(base & 0xFFFC);
    if (m_device == 0 && !remote) {
        // Copies go in because the call writes through its pointers, and base and device must not
        // change here.
        int b = base & 0xFFFC, d = 0;
        if (m_sim.GetGromAddress(&b, &d, start) >= 0 && d > 0 &&
            d < static_cast<int>(m_sim.m_deviceNames.size()))
            m_currentDevice = m_sim.m_deviceNames[d];
    }
    return start;
}

bool CAssmModel::RemoteTarget() const { return m_target != 0 && m_app.Remote() != nullptr; }

// Names the first control that no longer agrees with the last fill, or returns null. The address
// is not compared.
const char* CAssmModel::MovedSinceFill() const {
    if (m_target != m_rowsFrom.target) return "system";
    if (m_language != m_rowsFrom.language) return "language";
    if (m_device != m_rowsFrom.device) return "device";
    std::string page = m_page;
    Number(page, page);
    if (page != m_rowsFrom.page) return m_language == lang9900 ? "page" : "base";
    return nullptr;
}

void CAssmModel::Fill(int delta) {
    // Cleared first, so a start that cannot be resolved leaves an empty list, while m_start and
    // m_rowsFrom keep their former values.
    m_rows.clear();
    int start = ResolveStart(delta);
    if (start < 0) return;
    m_start = start;
    // Must run before m_rowsFrom is stored: it normalises m_page, and MovedSinceFill compares
    // against text normalised the same way.
    int page = Number(m_page, m_page);
    m_rowsFrom = {m_target, m_language, m_device, m_page};
    if (m_target != 0 && !RemoteTarget()) return;
    if (m_language == lang9900) FillTms9900(start, page);
    else FillGpl(start, page);
}

void CAssmModel::Record::Serialize(plat::CArchive& ar) {
    // Works on a copy, so a load that breaks off halfway leaves the record untouched. The order of
    // the six fields is the stored format.
    Record r = *this;
    for (std::int32_t* v : {&r.lines, &r.target, &r.language, &r.address, &r.device, &r.page}) ar.Transfer(*v);
    if (ar.IsLoading() && !ar.Failed()) *this = r;
}

CAssmModel::Record CAssmModel::GetRecord() const {
    std::string address = m_address, page = m_page;
    return {.lines = m_lines, .target = m_target, .language = m_language, .address = Number(address, address),
            .device = m_device, .page = Number(page, page)};
}

// Values out of range are tolerated: a bad line count keeps the present one, an unknown language
// becomes lang9900, and a negative address means "Curr".
void CAssmModel::ApplyRecord(const Record& record) {
    SetLines(record.lines);
    m_target = record.target == 1 ? 1 : 0;
    m_language = record.language >= lang9900 && record.language <= langLoopDec ? record.language : lang9900;
    m_address = record.address < 0 ? std::string("Curr") : Hex4(record.address);
    m_device = record.device;
    LanguageChange();
    // Comes after LanguageChange, which has just set the page to "Curr"; the second fill reads the
    // rows from the recorded page.
    if (record.page >= 0) {
        m_page = Hex4(record.page);
        Fill(0);
    }
}

void CAssmModel::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        GetRecord().Serialize(ar);
        return;
    }
    Record record;
    record.Serialize(ar);
    if (!ar.Failed()) ApplyRecord(record);
}

// Lists just the rows of the last fill, so an empty list gives an empty string.
std::string CAssmModel::Listing() const {
    std::string s;
    for (const Row& r : m_rows) s += r.addr + "\t" + r.text + "\t" + r.values + "\t" + r.comment + "\r\n";
    return s;
}
