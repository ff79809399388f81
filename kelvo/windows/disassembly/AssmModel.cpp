#include "kelvo/windows/disassembly/AssmModel.h"

#include "kelvo/target/RemoteSystem.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/engine/DeviceLists.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/Disasm9900.h"
#include "kelvo/engine/DisasmGpl.h"
#include "kelvo/engine/Translators.h"
#include "kelvo/target/Simulator.h"
#include "platform/Archive.h"

#include <cstdio>

namespace {

using strings::Has;
using strings::Hex4;

std::string Format(const char* f, int v) {
    char b[16];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

constexpr int kGplBase = 0x83FA;
constexpr int kTmsNamedDevices = 13;  // "Current" to "HSGPL card"
constexpr int kGplNamedDevices = 7;   // "Current", then ids 7 to 12

}  // namespace

CAssmModel::CAssmModel(CDebuggerApp& app, CSimulator& sim) : m_app(app), m_sim(sim) {
    m_target = (app.m_system & 1) ? 0 : 1;
    BuildLists();
}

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

int CAssmModel::KeyDevice() const {
    const int named = m_language == lang9900 ? kTmsNamedDevices : kGplNamedDevices;
    if (m_device < 0) return 0;
    if (m_device >= named) return m_sim.DeviceFromCruBase(0x1000 + (m_device - named) * 0x100);
    if (m_language == lang9900) return m_device;
    return m_device == 0 ? 0 : m_device + 6;
}

void CAssmModel::LanguageChange() {
    switch (m_language) {
    case langGpl: m_fmt = 0; break;
    case langFmt: if (m_fmt == 0) m_fmt = 1; break;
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
    m_page = "Curr";
    Fill(0);
}

void CAssmModel::GoTo(int language, const std::string& address) {
    m_language = language;
    m_address = address;
    LanguageChange();
}

void CAssmModel::DownLine() {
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

int CAssmModel::FollowCurrent(int current, int previousStart, bool gpl) {
    if (previousStart < 0 || previousStart >= kNoStart || current < previousStart) return current;
    if (current < m_next) return previousStart;
    if (current <= m_next + m_lines) {
        if (gpl) m_fmt = m_fmtAfterMiddle;
        return m_middle;
    }
    return current;
}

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
    int device = m_device <= 0 ? 0 : m_device + 6;
    int base = 0;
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
        int b = base & 0xFFFC, d = 0;
        if (m_sim.GetGromAddress(&b, &d, start) >= 0 && d > 0 &&
            d < static_cast<int>(m_sim.m_deviceNames.size()))
            m_currentDevice = m_sim.m_deviceNames[d];
    }
    return start;
}

bool CAssmModel::RemoteTarget() const { return m_target != 0 && m_app.Remote() != nullptr; }

void CAssmModel::Fill(int delta) {
    m_rows.clear();
    int start = ResolveStart(delta);
    if (start < 0) return;
    m_start = start;
    int page = Number(m_page, m_page);
    if (m_target != 0 && !RemoteTarget()) return;
    if (m_language == lang9900) FillTms9900(start, page);
    else FillGpl(start, page);
}

CBp* CAssmModel::PcBreakpoint(int a, int device, int page) const {
    const CBreakpointMap& map = m_app.m_bpMaps[0];
    if (map.IsEmpty()) return nullptr;
    const std::uint32_t w = static_cast<std::uint32_t>(a & 0xFFFE);
    std::vector<std::uint32_t> keys;
    if (device > 0) {
        const std::uint32_t d = static_cast<std::uint32_t>(device & 15) << 16;
        if (page != -1) keys.push_back(w | d | (static_cast<std::uint32_t>(page) << 20));
        keys.push_back(w | d | 0xFFF00000u);
    }
    keys.push_back(w | 0xFFF00000u);
    for (std::uint32_t k : keys)
        if (CBp* bp = map.Find(k)) return bp;
    return nullptr;
}

CBp* CAssmModel::GplBreakpoint(int a, int device, int base) const {
    const CBreakpointMap& map = m_app.m_bpMaps[1];
    if (map.IsEmpty()) return nullptr;
    const std::uint32_t g = static_cast<std::uint32_t>(a & 0xFFFF);
    const std::uint32_t d = static_cast<std::uint32_t>(device & 15);
    std::vector<std::uint32_t> keys;
    if (base != -1) {
        const std::uint32_t port = static_cast<std::uint32_t>(base & 0x3FC);
        if (device > 0) keys.push_back((port << 18) | (d << 16) | g);
        keys.push_back(((port | 0x400) << 18) | g);
    }
    if (device > 0) keys.push_back(((d | 0x2FF0) << 16) | g);
    keys.push_back(g | 0x3FF00000u);
    for (std::uint32_t k : keys)
        if (CBp* bp = map.Find(k)) return bp;
    return nullptr;
}

const std::string* CAssmModel::FindComment(std::uint32_t key) const {
    auto it = m_app.m_comments.find(key);
    return it == m_app.m_comments.end() ? nullptr : &it->second;
}

void CAssmModel::FillTms9900(int start, int page) {
    static const char kPad[] = "/0/0/0/0";
    const int keyDevice = KeyDevice();
    int a = start;
    m_middle = start + 6;
    m_firstLength = 0;
    m_blockLength = 0;
    for (int row = 0; row < m_lines; ++row) {
        int currentPage = -1;
        CRemoteSystem* remote = RemoteTarget() ? m_app.Remote() : nullptr;
        const int answering = remote ? 0 : m_sim.DeviceAt(a, nullptr, &currentPage, -1);
        ByteString bytes;
        const int n = remote ? remote->ReadBlock(bytes, spaceCpu, a, 6, m_device, page)
                             : m_sim.ReadDeviceMemory(bytes, spaceCpu, a, 6, m_device, page);
        if (n < 2) break;
        bytes.resize(static_cast<std::size_t>(n));
        CBp* marked = nullptr;
        if (remote && (bytes[0] & 0xFC) == 0x2C) {
            // A remote breakpoint shows the instruction that its XOP replaced; once the
            // XOP is gone from memory the word there is what runs.
            auto it = remote->m_breakpoints.find(static_cast<std::uint32_t>(a));
            if (it != remote->m_breakpoints.end() && it->second) {
                bytes[0] = static_cast<std::uint8_t>(it->second->m_savedWord >> 8);
                bytes[1] = static_cast<std::uint8_t>(it->second->m_savedWord);
                marked = it->second;
            }
        }
        for (int i = n; i < 6; ++i) bytes.push_back(static_cast<std::uint8_t>(kPad[i - n]));
        int w[3];
        for (int i = 0; i < 3; ++i) w[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
        int extra = 0;
        Row r;
        r.text = DisassembleTms9900(w[0], w[1], w[2], a, extra, false);
        const int length = 2 + 2 * extra;
        if (n < length) break;
        r.address = a;
        if (!remote) marked = PcBreakpoint(a, keyDevice, page);
        if (marked) r.bp = marked->m_active ? "*" : "o";
        r.addr = TheTranslators().m_names.GetAddressName(MemorySpace::Cpu, a, keyDevice, page, false);
        if (r.addr.empty()) r.addr = Format(m_app.m_options.m_prefixA ? "A%04X" : "%04X", a);
        // The remote console's PC has a marker of its own, so that a glance tells which
        // machine the window shows.
        if (remote) {
            if (a == remote->m_pc) r.addr += " ->";
        } else if (m_target == 0 && a == m_sim.m_pc && (m_device == 0 || keyDevice == answering) &&
                   (page == -1 || page == currentPage)) {
            r.addr += " >>";
        }
        r.values = ">" + Hex4(w[0]);
        for (int i = 1; i <= extra; ++i) r.values += ",>" + Hex4(w[i]);
        const std::uint32_t addr = static_cast<std::uint32_t>(a);
        const std::uint32_t dev = static_cast<std::uint32_t>(keyDevice & 0xF) << 16;
        const std::uint32_t anyPage = 0x7FFu << 20;
        for (std::uint32_t key : {(static_cast<std::uint32_t>(page & 0x7FF) << 20) | dev | addr,
                                  anyPage | dev | addr, anyPage | addr})
            if (const std::string* c = FindComment(key)) {
                r.comment = *c;
                break;
            }
        m_rows.push_back(std::move(r));
        if (row == m_lines / 2) m_middle = a;
        if (row == 0) m_firstLength = length;
        m_blockLength += length;
        a = (a + length) & 0xFFFF;
    }
    m_next = a;
}

void CAssmModel::FillGpl(int start, int base) {
    const int keyDevice = KeyDevice();
    int fmt = m_fmt;
    int a = start;
    m_middle = start + 16;
    m_firstLength = 0;
    m_blockLength = 0;
    CRemoteSystem* remote = RemoteTarget() ? m_app.Remote() : nullptr;
    const int currentBase = base < 0 && !remote ? static_cast<int>(m_sim.ReadMemory(kGplBase, nullptr)) : base;
    // The console's base word is read once here rather than by every row's read.
    int remoteBase = base;
    if (remote && base < 0) {
        remoteBase = remote->ReadWord(kGplBase, -1);
        if (remoteBase < 0) remoteBase = base;
    }
    for (int row = 0; row < m_lines; ++row) {
        int b = currentBase, answering = 0;
        const int current = remote ? -1 : m_sim.GetGromAddress(&b, &answering, a);
        ByteString bytes;
        // The remote read puts the console's GROM address back as it found it, so the
        // interpreter there goes on where it stopped; moving it to the row would derail it.
        const int n = remote ? remote->ReadBlock(bytes, spaceGrom, a, 33, m_device, remoteBase)
                             : m_sim.ReadDeviceMemory(bytes, spaceGrom, a, 33, m_device, base);
        if (n <= 0) break;
        bytes.resize(static_cast<std::size_t>(n));
        int length = 0;
        // The window may start again at the middle row: it needs the state that row was
        // read in, not the state after it.
        const int fmtBefore = fmt;
        Row r;
        r.text = DisassembleGpl(bytes, a, length, fmt, false);
        if (n <= length || length <= 0) break;
        r.address = a;
        if (CBp* bp = remote ? nullptr : GplBreakpoint(a, keyDevice, base)) r.bp = bp->m_active ? "*" : "o";
        r.addr = TheTranslators().m_names.GetAddressName(MemorySpace::Grom, a, keyDevice, base, false);
        if (r.addr.empty()) r.addr = Format(m_app.m_options.m_prefixG ? "G%04X" : "%04X", a);
        if (m_target == 0 && a == current && (m_device == 0 || keyDevice == answering)) r.addr += " >>";
        if (remote && a == static_cast<int>(remote->m_lastGromAddress)) r.addr += " ->";
        const std::uint32_t k = 0x80000000u | (static_cast<std::uint32_t>(base & 0x3FC) << 18) |
                                (static_cast<std::uint32_t>(keyDevice & 0xF) << 16) |
                                static_cast<std::uint32_t>(a);
        const std::uint32_t k0 = k & ~0x000F0000u;
        for (std::uint32_t key : {k, k0 | 0x10000000u, k | 0x2FF00000u, k0 | 0x3FF00000u})
            if (const std::string* c = FindComment(key)) {
                r.comment = *c;
                break;
            }
        r.values = Format(">%02X", bytes[0]);
        for (int i = 1; i < length; ++i) r.values += Format(",%02X", bytes[static_cast<std::size_t>(i)]);
        m_rows.push_back(std::move(r));
        if (row == m_lines / 2) {
            m_middle = a;
            m_fmtAfterMiddle = fmtBefore;
        }
        if (row == 0) {
            m_firstLength = length;
            m_fmtAfterFirst = fmt;
        }
        m_blockLength += length;
        a = (a + length) & 0xFFFF;
    }
    m_fmtAfterLast = fmt;
    m_next = a;
}

void CAssmModel::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        std::string address = m_address, page = m_page;
        ar.WriteValue<std::int32_t>(m_lines);
        ar.WriteValue<std::int32_t>(m_target);
        ar.WriteValue<std::int32_t>(m_language);
        ar.WriteValue<std::int32_t>(Number(address, address));
        ar.WriteValue<std::int32_t>(m_device);
        ar.WriteValue<std::int32_t>(Number(page, page));
        return;
    }
    const int lines = ar.ReadValue<std::int32_t>();
    const int target = ar.ReadValue<std::int32_t>();
    const int language = ar.ReadValue<std::int32_t>();
    const int address = ar.ReadValue<std::int32_t>();
    const int device = ar.ReadValue<std::int32_t>();
    const int page = ar.ReadValue<std::int32_t>();
    if (ar.Failed()) return;
    SetLines(lines);
    m_target = target == 1 ? 1 : 0;
    m_language = language >= lang9900 && language <= langLoopDec ? language : lang9900;
    m_address = address < 0 ? std::string("Curr") : Hex4(address);
    m_device = device;
    LanguageChange();
    if (page >= 0) {
        m_page = Hex4(page);
        Fill(0);
    }
}

std::string CAssmModel::Listing() const {
    std::string s;
    for (const Row& r : m_rows) s += r.addr + "\t" + r.text + "\t" + r.values + "\t" + r.comment + "\r\n";
    return s;
}
