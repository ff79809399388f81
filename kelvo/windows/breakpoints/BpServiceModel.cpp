// The breakpoint maps of the nine types and the two services that put a breakpoint into
// them and take it out again, with the range and text rules the list shares.
#include "kelvo/windows/breakpoints/BpModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Bp.h"
#include "kelvo/target/BpSimulator.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/windows/breakpoints/BreakpointDlgModel.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A counter past >FFFF keeps every digit.
using strings::Hex;

// KeyOf shifts these 16 bits up into the key of a GPL or GROM breakpoint, where they become
// 0x10000000, 0x20000000 and 0x40000000, the bits that BpAddressText and PrepareDialog test.
constexpr std::uint32_t kAnyDevice = 0x1000, kAnyBase = 0x2000, kAnyAddress = 0x4000;
constexpr int kTmsNamed = 14;  // "Any", "Current", ids 1 to 12
constexpr int kGplNamed = 8;   // "Any", "Current", ids 7 to 12

// The list's text of each type, with its trailing blanks.
constexpr const char* kListTexts[CBp::typeCount] = {"TI-99", "PC",   "GPL ", "Mem ", "GROM ",
                                                    "VDP ",  "CRU ", "9900", "OpG"};

bool IsKeyword(const std::string& text, const char* word) { return text == word; }

}  // namespace

// --- the maps ----------------------------------------------------------------------------

CBpMaps::CBpMaps(CDebuggerApp& app) : m_app(app) {}
CBpMaps::~CBpMaps() = default;

// The remote type has a map only while a remote system exists. The methods below ask this first,
// so they can use Remote() without a test of their own.
bool CBpMaps::HasMap(int type) const {
    if (type == CBp::tRemotePc) return m_app.Remote() != nullptr;
    return CBp::MapIndex(type) >= 0;
}

CRemoteSystem* CBpMaps::Remote() const { return m_app.Remote(); }

// The simulator's adapter is made on first use and then kept. A remote type falls back to it when
// there is no remote system.
CBpMachine& CBpMaps::MachineOf(int type) {
    if (type == CBp::tRemotePc && Remote()) return *Remote();
    if (!m_simMachine) m_simMachine = std::make_unique<CBpSimulator>(m_app.Simulator());
    return *m_simMachine;
}

CBp* CBpMaps::Find(int type, std::uint32_t key) const {
    if (!HasMap(type)) return nullptr;
    if (type == CBp::tRemotePc) {
        auto it = Remote()->m_breakpoints.find(key);
        return it == Remote()->m_breakpoints.end() ? nullptr : it->second;
    }
    return m_app.m_bpMaps[static_cast<std::size_t>(CBp::MapIndex(type))].Find(key);
}

// Takes ownership only on success. A null breakpoint, a type without a map or a key already in use
// returns null, and the object dies with the parameter. The caller still has to set m_key and file
// the rest of the range, as EditBreakpoint does.
CBp* CBpMaps::AdoptAt(std::unique_ptr<CBp> bp, std::uint32_t key) {
    if (!bp || !HasMap(bp->m_type) || Find(bp->m_type, key)) return nullptr;
    if (bp->m_type == CBp::tRemotePc) {
        CBp* raw = bp.release();
        Remote()->m_breakpoints[key] = raw;
        return raw;
    }
    CBreakpointMap& map = m_app.m_bpMaps[static_cast<std::size_t>(CBp::MapIndex(bp->m_type))];
    CBp* raw = map.Adopt(std::move(bp));
    map.Enter(key, raw);
    return raw;
}

bool CBpMaps::Enter(int type, std::uint32_t key, CBp* bp) {
    if (!HasMap(type) || !bp) return false;
    if (type == CBp::tRemotePc) return Remote()->m_breakpoints.emplace(key, bp).second;
    return m_app.m_bpMaps[static_cast<std::size_t>(CBp::MapIndex(type))].Enter(key, bp);
}

// For the remote type just the entries go and the object stays alive, which lets FileRange drop
// stale keys and then enter the same breakpoint again.
void CBpMaps::EraseKeys(int type, const std::vector<std::uint32_t>& keys) {
    if (!HasMap(type)) return;
    if (type == CBp::tRemotePc) {
        for (std::uint32_t k : keys) Remote()->m_breakpoints.erase(k);
        return;
    }
    m_app.m_bpMaps[static_cast<std::size_t>(CBp::MapIndex(type))].EraseKeys(keys);
}

void CBpMaps::Destroy(CBp* bp) {
    if (!bp || !HasMap(bp->m_type)) return;
    if (bp->m_type == CBp::tRemotePc) {
        // The remote map owns what it files; an object it does not file is not ours.
        const std::size_t n = std::erase_if(Remote()->m_breakpoints, [bp](const auto& e) { return e.second == bp; });
        // All its entries are gone by now, so no key still leads to the freed object.
        if (n) delete bp;
        return;
    }
    m_app.m_bpMaps[static_cast<std::size_t>(CBp::MapIndex(bp->m_type))].Remove(bp);
}

std::vector<std::pair<std::uint32_t, CBp*>> CBpMaps::Entries(int type) const {
    if (!HasMap(type)) return {};
    if (type == CBp::tRemotePc) {
        const auto& m = Remote()->m_breakpoints;
        std::vector<std::pair<std::uint32_t, CBp*>> list;
        for (auto it = m.rbegin(); it != m.rend(); ++it)
            if (it->second) list.emplace_back(it->first, it->second);
        return list;
    }
    return m_app.m_bpMaps[static_cast<std::size_t>(CBp::MapIndex(type))].Entries();
}

// Gives a breakpoint once, under its own m_key, however many keys its range fills: one filed at
// >8300 and >8302 with m_key >8300 appears only as >8300.
std::vector<std::pair<std::uint32_t, CBp*>> CBpMaps::FirstEntries(int type) const {
    if (type == CBp::tRemotePc || !HasMap(type)) {
        auto list = Entries(type);
        std::erase_if(list, [](const auto& e) { return e.first != e.second->m_key; });
        return list;
    }
    // Without the keys of the ranges: a range of 32K keys need not be sorted to list it once.
    std::vector<std::pair<std::uint32_t, CBp*>> list;
    for (CBp* bp : m_app.m_bpMaps[static_cast<std::size_t>(CBp::MapIndex(type))].Breakpoints())
        if (Find(type, bp->m_key) == bp) list.emplace_back(bp->m_key, bp);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return list;
}

// Searches the whole map of the type rather than working the keys out from m_key and m_size, so it
// also finds keys left from a range the breakpoint had before.
std::vector<std::uint32_t> CBpMaps::KeysOf(const CBp* bp) const {
    std::vector<std::uint32_t> keys;
    if (!bp) return keys;
    for (const auto& [k, b] : Entries(bp->m_type))
        if (b == bp) keys.push_back(k);
    return keys;
}

// --- ranges and texts ----------------------------------------------------------------------

int BpRangeCount(int type, std::uint32_t key, int size) {
    const std::uint32_t lo = key & 0xFFFF;
    if (!CBp::IsAccessType(type) || lo == 0xFFFF) return 1;
    int limit = 0x10000;
    if (type == CBp::tVdpMemory) limit = 0x4000;
    if (type == CBp::tCru) limit = 0x2000;
    const int room = limit - static_cast<int>(lo);
    return std::max(1, std::min(size, room));
}

// One key for each step of the range, rounded up: 5 bytes with a step of 2 give offsets 0, 2 and
// 4, which is (5 + 1) / 2 = 3 keys.
std::vector<std::uint32_t> BpRangeKeys(int type, std::uint32_t key, int size) {
    const int count = BpRangeCount(type, key, size);
    const int step = CBp::KeyStep(type);
    std::vector<std::uint32_t> keys;
    keys.reserve(static_cast<std::size_t>((count + step - 1) / step));
    for (int i = 0; i * step < count; ++i)
        keys.push_back((key & 0xFFFF0000u) | ((key + static_cast<std::uint32_t>(i * step)) & 0xFFFF));
    return keys;
}

// Builds the text outward from the address, so the order of the steps matters: page or base in
// front, device behind, range end last. The CPU memory key 0x00218300 with size >10 gives
// "0002:8300[name]-830F", where name is what deviceName returns for 1.
std::string BpAddressText(int type, std::uint32_t key, int size, bool expand,
                          const std::function<std::string(int)>& deviceName) {
    const std::uint32_t lo = key & 0xFFFF, hi = key >> 16;
    std::string s;
    switch (type) {
    case CBp::tPc:
    case CBp::tCpuMemory:
        s = lo == 0xFFFF ? "Any" : Hex(lo, 4);
        if ((hi & 0xFFF0) != 0xFFF0) s = Hex(hi >> 4, 4) + ":" + s;
        if (hi & 0xF) s += "[" + deviceName(static_cast<int>(hi & 0xF)) + "]";
        break;
    case CBp::tGplPc:
    case CBp::tGrom:
        s = (key & 0x40000000u) ? "Any" : Hex(lo, 4);
        if (!(key & 0x10000000u)) s += "[" + deviceName(static_cast<int>(hi & 0xF)) + "]";
        // Eight bits of the base are in the key: an upper half of 0x0010 gives 0x10 >> 2 = 4 and
        // so base >9804.
        if (!(key & 0x20000000u)) s = Hex(0x9800 | ((hi & 0xFF0) >> 2), 4) + ":" + s;
        break;
    case CBp::tVdpMemory:
    case CBp::tCru: s = lo == 0xFFFF ? "Any" : Hex(lo, 4); break;
    default: s = Hex(lo, 4); break;
    }
    // The end shown is the last byte of the range, not the one after it. With expand set, a plus
    // sign stands in its place.
    if (size > 1) s += expand ? std::string("+") : "-" + Hex((lo + static_cast<std::uint32_t>(size) - 1) & 0xFFFF, 4);
    return s;
}

std::string BpTypeText(const CBp& bp) {
    if (bp.m_type < 0 || bp.m_type >= CBp::typeCount) return {};
    std::string s = kListTexts[bp.m_type];
    if (CBp::IsAccessType(bp.m_type)) {
        if (bp.m_readEnable) s += "r";
        if (bp.m_writeEnable) s += "w";
    }
    return s;
}

std::string BpCountText(int counter) { return Hex(static_cast<std::uint32_t>(counter), 4); }

// Takes the typed text together with the number the parser made of it, because only the text still
// shows that a sign was typed.
int BpCountValue(const std::string& text, int number) {
    // The parser negates and inverts within 16 bits, so "-5" reads as >FFFB, which would
    // count 65531 hits before firing: a signed text is taken back to the 32-bit count it
    // means, the one that fires on the fifth hit.
    std::size_t i = text.find_first_not_of(" \t");
    if (i != std::string::npos && text[i] == '>') ++i;
    if (i >= text.size()) return number;
    const auto u = static_cast<std::uint32_t>(number);
    // "-5" arrives as 65531, and 65531 - 65536 is -5, or >FFFFFFFB.
    if (text[i] == '-') return static_cast<int>(u - 0x10000u);
    // "~5" arrives as >FFFA; the exclusive or gives back 5, and its inverse in 32 bits is
    // >FFFFFFFA.
    if (text[i] == '~') return static_cast<int>(~(u ^ 0xFFFFu));
    return number;
}

// --- the two services ----------------------------------------------------------------------

void CBpService::PrepareDialog(CBreakpointDlgModel& d, const CBp* bp, int type, int address, int read,
                               int write) const {
    // Without a breakpoint, type -1 leaves type, address, read and write as the dialog model
    // already has them.
    if (!bp) {
        d.m_size = 0;
        d.m_counting = 0;
        d.m_pageText = "Any";
        d.m_device = 0;
        if (type != -1) {
            d.m_type = type;
            d.m_addressText = Hex(static_cast<std::uint32_t>(address) & 0xFFFF, 4);
            d.m_read = read;
            d.m_write = write;
        }
        return;
    }
    d.m_type = bp->m_type;
    d.m_active = bp->m_active;
    d.m_read = bp->m_readEnable;
    d.m_write = bp->m_writeEnable;
    d.m_size = bp->m_size;
    d.m_condition = bp->m_condition;
    d.m_counting = bp->m_counting;
    d.m_count = bp->m_counting ? bp->m_counter : 0;
    const std::uint32_t k = bp->m_key, lo = k & 0xFFFF, hi = k >> 16;
    switch (bp->m_type) {
    case CBp::tPc:
    case CBp::tCpuMemory:
        d.m_addressText = lo == 0xFFFF ? "Any" : Hex(lo, 4);
        d.m_pageText = (hi & 0xFFF0) == 0xFFF0 ? "Any" : Hex((hi & 0xFFF0) >> 4, 4);
        // Position 0 is "Any" and 1 is "Current", so device 3 stands at position 4. KeyOf takes
        // the 1 off again.
        d.m_device = (hi & 0xF) ? static_cast<int>(hi & 0xF) + 1 : 0;
        break;
    case CBp::tGplPc:
    case CBp::tGrom:
        d.m_addressText = (k & 0x40000000u) ? "Any" : Hex(lo, 4);
        // 0x26000 >> 2 is 0x9800, so this is the same base that BpAddressText shows.
        d.m_pageText = (k & 0x20000000u) ? "Any" : Hex(((hi & 0xFF0) | 0x26000) >> 2, 4);
        d.m_device = (k & 0x10000000u) ? 0 : static_cast<int>(hi & 0xF) - 5;
        break;
    case CBp::tVdpMemory:
    case CBp::tCru: d.m_addressText = lo == 0xFFFF ? "Any" : Hex(lo, 4); break;
    default: d.m_addressText = Hex(lo, 4); break;
    }
}

// Turns the dialog's texts into the key under which the breakpoint is filed, the reverse of
// PrepareDialog. It resolves address, page and device in that order, except that a current page of
// the CPU types waits until the device is known. False means the input cannot be used, and
// EditBreakpoint then shows the dialog again.
bool CBpService::KeyOf(const CBreakpointDlgModel& d, std::uint32_t& key, int& size) const {
    CDebuggerApp& app = m_maps.App();
    CSimulator& sim = app.Simulator();
    const int t = d.m_type;
    const bool gromType = t == CBp::tGplPc || t == CBp::tGrom;
    std::uint32_t flags = 0;
    int address = 0;
    if (IsKeyword(d.m_addressText, "Any")) {
        flags |= kAnyAddress;
        // For CPU, VDP and CRU keys the value >FFFF itself marks "Any"; the GPL types go by the
        // flag, so for them >FFFF can also be a real address.
        address = 0xFFFF;
    } else if (IsKeyword(d.m_addressText, "Current") && t <= CBp::tGrom) {
        // The place the program is at now: the PC, or the GROM address for the GPL types.
        if (t == CBp::tRemotePc) {
            // A PC never read from the console is no place for a breakpoint.
            CRemoteSystem* remote = m_maps.Remote();
            if (!remote || !remote->KnowState()) return false;
            address = remote->m_pc;
        } else if (gromType) address = sim.GetGromAddress(nullptr, nullptr, -1);
        else address = sim.m_pc;
    } else {
        address = GetNumber(NumberVariant::BpView, d.m_addressText, d.m_addressText).value;
        if (address < 0) return false;
    }
    address &= 0xFFFF;

    int page = 0;
    const bool currentPage = IsKeyword(d.m_pageText, "Current");
    if (IsKeyword(d.m_pageText, "Any")) {
        page = 0xFFF;
        flags |= kAnyBase;
    } else if (currentPage && gromType) {
        page = static_cast<int>(sim.ReadMemory(kGplBase, nullptr)) & 0xFFFF;
    } else if (!currentPage && (t >= CBp::tPc && t <= CBp::tGrom)) {
        page = GetNumber(NumberVariant::BpView, d.m_pageText, d.m_pageText).value;
        if (page < 0) {
            // A page that yields a negative number counts as "Any", whereas such an address above
            // ends the attempt.
            page = 0xFFF;
            flags |= kAnyBase;
        }
    }

    int device = 0;
    const int pos = d.m_device;
    if (t == CBp::tPc || t == CBp::tCpuMemory) {
        if (pos == 1) device = sim.DeviceAt(address, nullptr, nullptr, -1);
        else if (pos >= 2 && pos < kTmsNamed) device = pos - 1;
        else if (pos >= kTmsNamed) device = sim.DeviceFromCruBase(0x1000 + (pos - kTmsNamed) * 0x100);
    } else if (gromType) {
        if (pos == 1) device = sim.DeviceAt((flags & kAnyBase) ? 0x9800 : page, nullptr, nullptr, address);
        else if (pos >= 2 && pos < kGplNamed) device = pos + 5;
        else if (pos >= kGplNamed) {
            device = sim.DeviceFromCruBase(0x1000 + (pos - kGplNamed) * 0x100);
            // A device below 7 is not among those the GPL types offer, so it becomes "Any".
            if (device < 7) device = 0;
        }
    }
    if (device <= 0) {
        flags |= kAnyDevice;
        device = 0;
    }
    if (currentPage && !gromType) {
        page = device ? sim.GetDevicePage(address, device) : -1;
        if (page < 0) page = 0xFFF;
    }

    const std::uint32_t a = static_cast<std::uint32_t>(address);
    const std::uint32_t dev = static_cast<std::uint32_t>(device & 0xF);
    size = CBp::IsAccessType(t) ? d.m_size : 0;
    switch (t) {
    case CBp::tRemotePc: key = a & 0xFFFE; break;
    case CBp::tPc:
    case CBp::tCpuMemory: {
        // A page counts only together with its device, so any device forces any page.
        const std::uint32_t pg = device == 0 ? 0xFFFu : static_cast<std::uint32_t>(page) & 0xFFF;
        // The even address is used, except that >FFFF must keep its low bit to stay "Any". Address
        // >8301, device 1 and page 2 give 0x8300 + 0x10000 + 0x200000 = 0x00218300.
        key = ((flags & kAnyAddress) ? a : (a & 0xFFFE)) | (dev << 16) | (pg << 20);
        break;
    }
    case CBp::tGplPc:
    case CBp::tGrom:
        // Base >9804, device 7 and address >6000 give 0x100000 + 0x70000 + 0x6000 = 0x00176000;
        // bits of the base outside 0x3FC are dropped.
        key = a | ((dev | (flags & (kAnyDevice | kAnyBase | kAnyAddress))) << 16) |
              ((static_cast<std::uint32_t>(page) & 0x3FC) << 18);
        break;
    case CBp::tVdpMemory: key = (flags & kAnyAddress) ? 0xFFFFu : (a & 0x3FFF); break;
    case CBp::tCru: key = (flags & kAnyAddress) ? 0xFFFFu : (a & 0x1FFF); break;
    case CBp::tOpcode: key = CBreakpointDlgModel::OpcodeKey(address, d.m_read != 0, d.m_write != 0); break;
    case CBp::tGplOpcode: key = CBreakpointDlgModel::GplOpcodeKey(address, d.m_read != 0, d.m_write != 0); break;
    default: return false;
    }
    return true;
}

// Brings the map in line with the breakpoint's present type, key and size, so these fields must be
// set before the call.
void CBpService::FileRange(CBp* bp) {
    const std::vector<std::uint32_t> range = BpRangeKeys(bp->m_type, bp->m_key, bp->m_size);
    const std::unordered_set<std::uint32_t> inRange(range.begin(), range.end());
    // A replaced or moved breakpoint may still stand under keys of its old range; there it
    // would fire outside its own.
    std::vector<std::uint32_t> stale;
    for (std::uint32_t k : m_maps.KeysOf(bp))
        if (!inRange.count(k)) stale.push_back(k);
    m_maps.EraseKeys(bp->m_type, stale);
    for (std::uint32_t k : range) m_maps.Enter(bp->m_type, k, bp);
}

// Runs the dialog until it gives a usable breakpoint, then creates, changes or moves it. Returns 1
// when a breakpoint was set and 2 when the dialog was cancelled or the breakpoint could not be
// made. The same dialog model serves each round, so the entries are still there after a bad
// address or a "No".
int CBpService::EditBreakpoint(CBp* bp, int type, int address, int read, int write, const DialogRunner& run) {
    CDebuggerApp& app = m_maps.App();
    std::vector<std::string> names(app.Simulator().m_deviceNames.begin(), app.Simulator().m_deviceNames.end());
    CBreakpointDlgModel dlg(names);
    PrepareDialog(dlg, bp, type, address, read, write);
    for (;;) {
        if (!run(dlg)) return 2;
        std::uint32_t key = 0;
        int size = 0;
        if (!KeyOf(dlg, key, size)) continue;
        const int t = dlg.m_type;
        if (!m_maps.HasMap(t)) return 2;
        CBp* target = nullptr;
        if (bp && bp->m_type == t && bp->m_key == key) {
            target = bp;
        } else {
            CBp* existing = m_maps.Find(t, key);
            if (existing == bp && bp) {
                // The new key lies inside the edited breakpoint's own range.
                target = bp;
            } else if (existing) {
                const plat::PromptAnswer a =
                    plat::Prompt().Ask("Breakpoint already exists at this address. Replace it?", "Kelvo",
                                       plat::PromptButtons::YesNoCancel, plat::PromptIcon::Question);
                if (a == plat::PromptAnswer::No) continue;
                if (a != plat::PromptAnswer::Yes) return 2;
                // The object already filed there is reused and overwritten. A remote one keeps its
                // m_savedWord, the word that DeleteBreakpoint will write back.
                target = existing;
            } else {
                auto made = std::make_unique<CBp>();
                made->m_type = t;
                if (t == CBp::tRemotePc) {
                    // The break word is set before anything is filed; if that fails, the map and
                    // the breakpoint being edited are still unchanged.
                    const int old = m_maps.Remote()->SetBreakWord(static_cast<int>(key & 0xFFFF));
                    if (old < 0) return 2;
                    made->m_savedWord = static_cast<std::uint16_t>(old);
                    made->m_wordKnown = 1;
                }
                target = m_maps.AdoptAt(std::move(made), key);
                if (!target) return 2;
            }
            // The old breakpoint goes only after its successor exists, so the failures above leave
            // it in place.
            if (bp && target != bp) DeleteBreakpoint(bp);
        }
        target->m_key = key;
        target->m_active = dlg.m_active;
        target->m_condition = dlg.m_condition;
        target->m_readEnable = dlg.m_read;
        target->m_writeEnable = dlg.m_write;
        target->m_type = t;
        target->m_counting = dlg.m_counting;
        target->m_counter = dlg.m_count;
        target->m_size = size;
        target->m_oldValue = 0;
        target->Test(0, 1, &m_maps.MachineOf(t));
        // Comes last, because it reads the type, key and size just stored and clears away the keys
        // of a former range.
        FileRange(target);
        return 1;
    }
}

// Destroy comes last, since it can free the object that the steps before it still read.
void CBpService::DeleteBreakpoint(CBp* bp) {
    if (!bp) return;
    CDebuggerApp& app = m_maps.App();
    // Without m_wordKnown there is no saved word to put back, and writing m_savedWord could damage
    // the program.
    if (bp->m_type == CBp::tRemotePc && bp->m_wordKnown && m_maps.Remote())
        m_maps.Remote()->WriteWord(static_cast<int>(bp->m_key & 0xFFFF), bp->m_savedWord, -1);
    // The run loops hold these two between slices.
    if (app.m_pTempBp == bp) app.m_pTempBp = nullptr;
    if (app.m_pStopBp == bp) app.m_pStopBp = nullptr;
    m_maps.Destroy(bp);
}
