/*
 * Stores breakpoints under 32-bit keys and finds the one that an event triggers. m_owned holds the
 * objects, m_keys leads from a key to its object, and m_low has one bit for each low key half in
 * use, so that lookups by CPU address can give up early. A lookup turns the event into a list of
 * keys, from the exact place to the widest wildcard, and Search tests what it finds in that order.
 * Code that changes m_keys must bring m_low into line.
 */
#include "kelvo/target/BreakpointMap.h"

#include <algorithm>

#include "kelvo/target/BpMachine.h"
#include "kelvo/target/TraceLog.h"

CBreakpointMap::~CBreakpointMap() = default;

// The upper half of the key stays fixed and the address wraps within the lower half: two keys from
// >FFF0FFFE with step 2 are >FFF0FFFE and >FFF00000. A size below 1 counts as 1.
std::vector<std::uint32_t> CBreakpointMap::RangeKeys(std::uint32_t key, int size, int step) {
    std::vector<std::uint32_t> keys;
    const int n = size < 1 ? 1 : size;
    // The cap keeps a huge size from reserving memory for keys that the loop will not produce.
    keys.reserve(static_cast<std::size_t>(std::min(n, 0x10000)));
    const std::uint32_t high = key & 0xFFFF0000u;
    std::uint32_t low = key & 0xFFFF;
    // A range longer than the 16-bit address space only repeats its keys.
    for (int i = 0; i < n && i < 0x10000; ++i) {
        keys.push_back(high | low);
        low = (low + static_cast<std::uint32_t>(step)) & 0xFFFF;
        // Back at the first key, the range has covered what it can reach; with step 2 that is
        // after 32768 keys.
        if (i + 1 < n && (high | low) == keys.front()) break;
    }
    return keys;
}

// A key that is already in use stays with its present breakpoint and the new one gets the rest.
// With >A002 taken, a range of 3 words from >A000 receives >A000 and >A004. If no key is free, the
// new object is destroyed and the result is null.
CBp* CBreakpointMap::Add(std::unique_ptr<CBp> bp) {
    if (!bp) return nullptr;
    int taken = 0;
    for (std::uint32_t key : RangeKeys(bp->m_key, bp->m_size, CBp::KeyStep(bp->m_type)))
        if (m_keys.emplace(key, bp.get()).second) {
            ++taken;
            m_low[(key & 0xFFFF) >> 6] |= 1ull << (key & 63);
        }
    if (taken == 0) return nullptr;
    // Moving the pointer does not move the object, so the addresses just entered in m_keys stay
    // valid.
    m_owned.push_back(std::move(bp));
    return m_owned.back().get();
}

void CBreakpointMap::Remove(CBp* bp) {
    auto it = std::find_if(m_owned.begin(), m_owned.end(),
                           [bp](const std::unique_ptr<CBp>& p) { return p.get() == bp; });
    if (it == m_owned.end()) return;
    // The keys go before the object, so that m_keys is not left with pointers to a deleted
    // breakpoint.
    std::erase_if(m_keys, [bp](const auto& entry) { return entry.second == bp; });
    m_owned.erase(it);
    // A single bit cannot just be cleared, since a key for another device or page may share the
    // same low half.
    RebuildLow();
}

void CBreakpointMap::RebuildLow() {
    m_low.fill(0);
    for (const auto& entry : m_keys) m_low[(entry.first & 0xFFFF) >> 6] |= 1ull << (entry.first & 63);
}

void CBreakpointMap::RemoveAll() {
    m_keys.clear();
    m_owned.clear();
    m_low.fill(0);
}

// Takes ownership without entering a key; lookups do not find the breakpoint until Enter gives it
// one.
CBp* CBreakpointMap::Adopt(std::unique_ptr<CBp> bp) {
    if (!bp) return nullptr;
    m_owned.push_back(std::move(bp));
    return m_owned.back().get();
}

// Refuses a breakpoint that this map does not own, because m_keys holds plain pointers whose
// lifetime depends on m_owned. A key in use is not reassigned.
bool CBreakpointMap::Enter(std::uint32_t key, CBp* bp) {
    if (!Owns(bp) || !m_keys.emplace(key, bp).second) return false;
    m_low[(key & 0xFFFF) >> 6] |= 1ull << (key & 63);
    return true;
}

// Objects stay owned even when their last key goes, so Breakpoints still lists them.
void CBreakpointMap::EraseKeys(const std::vector<std::uint32_t>& keys) {
    std::size_t erased = 0;
    for (std::uint32_t key : keys) erased += m_keys.erase(key);
    if (erased) RebuildLow();
}

bool CBreakpointMap::Owns(const CBp* bp) const {
    return bp && std::any_of(m_owned.begin(), m_owned.end(),
                             [bp](const std::unique_ptr<CBp>& p) { return p.get() == bp; });
}

// Highest key first; a breakpoint over a range appears once per key it holds, unlike in
// Breakpoints.
std::vector<std::pair<std::uint32_t, CBp*>> CBreakpointMap::Entries() const {
    std::vector<std::pair<std::uint32_t, CBp*>> list(m_keys.begin(), m_keys.end());
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return list;
}

std::vector<CBp*> CBreakpointMap::Breakpoints() const {
    std::vector<CBp*> list;
    list.reserve(m_owned.size());
    for (const auto& p : m_owned) list.push_back(p.get());
    return list;
}

// Bits 20 to 31 hold the page, 16 to 19 the device, the rest the address. Page >FFF, device 0 and
// address >FFFF are the wildcards; the last cannot clash with an event address, which is made
// even. Address >6000 in device 3, page 2 gives >00236000, >0023FFFF, >FFF36000, >FFF3FFFF,
// >FFF06000 and >FFF0FFFF.
int CBreakpointMap::CpuKeys(std::uint32_t keys[6], int address, int device, int page) {
    const std::uint32_t a = static_cast<std::uint32_t>(address) & 0xFFFE;
    const std::uint32_t d = (static_cast<std::uint32_t>(device) & 0xF) << 16;
    const std::uint32_t p = (static_cast<std::uint32_t>(page) & 0xFFF) << 20;
    int n = 0;
    if (device != 0 && page != -1) {
        keys[n++] = p | d | a;
        keys[n++] = p | d | 0xFFFF;
    }
    if (device != 0) {
        keys[n++] = 0xFFF00000u | d | a;
        keys[n++] = 0xFFF00000u | d | 0xFFFF;
    }
    keys[n++] = 0xFFF00000u | a;
    keys[n++] = 0xFFF00000u | 0xFFFF;
    return n;
}

int CBreakpointMap::GromKeys(std::uint32_t keys[8], int gromAddress, int portAddress,
                             int device) {
    const std::uint32_t g = static_cast<std::uint32_t>(gromAddress) & 0xFFFF;
    // Bits 2 to 9 of the port address land in bits 20 to 27 of the key: port >9804 contributes
    // >00100000.
    const std::uint32_t i = static_cast<std::uint32_t>(portAddress) & 0x3FC;
    const std::uint32_t d = (static_cast<std::uint32_t>(device) & 0xF) << 16;
    // >FFFF is a possible GROM address, so bit 30 tells the address wildcard from it.
    constexpr std::uint32_t anyAddress = 0x4000FFFFu;
    int n = 0;
    if (device != 0) {
        keys[n] = i * 0x40000 + d + g;
        keys[n + 1] = keys[n] | anyAddress;
        n += 2;
    }
    // Bit 28 marks a key for the port without a device, bit 29 one for a device on whatever port,
    // and both together neither.
    keys[n] = (i + 0x400) * 0x40000 + g;
    keys[n + 1] = keys[n] | anyAddress;
    n += 2;
    if (device != 0) {
        keys[n] = 0x2FF00000u + d + g;
        keys[n + 1] = keys[n] | anyAddress;
        n += 2;
    }
    keys[n] = 0x3FF00000u + g;
    keys[n + 1] = keys[n] | anyAddress;
    return n + 2;
}

int CBreakpointMap::VdpKeys(std::uint32_t keys[2], int vdpAddress) {
    // VDP addresses have 14 bits here, so the wildcard >FFFF cannot be one.
    keys[0] = static_cast<std::uint32_t>(vdpAddress) & 0x3FFF;
    keys[1] = 0xFFFF;
    return 2;
}

int CBreakpointMap::CruKeys(std::uint32_t keys[2], int cruAddress) {
    keys[0] = static_cast<std::uint32_t>(cruAddress) & 0xFFFF;
    keys[1] = 0xFFFF;
    return 2;
}

int CBreakpointMap::OpcodeKeys(std::uint32_t keys[4], int opcode) {
    // The wider keys set the instruction format's mode/count and register fields to ones.
    struct Row {
        std::uint16_t first, last;
        int count;
        std::uint32_t wide[3];
    };
    static constexpr Row kRows[] = {
        {0x0000, 0x01FF, 2, {0x20FFF}},
        {0x0200, 0x03FF, 2, {0x2000F}},
        {0x0400, 0x07FF, 4, {0x10030, 0x2000F, 0x3003F}},
        {0x0800, 0x0BFF, 4, {0x100F0, 0x2000F, 0x300FF}},
        {0x0C00, 0x0FFF, 2, {0x20FFF}},
        {0x1000, 0x1FFF, 1, {}},
        {0x2000, 0x2FFF, 4, {0x10030, 0x203CF, 0x303FF}},
        {0x3000, 0x37FF, 4, {0x103F0, 0x2000F, 0x303FF}},
        {0x3800, 0x3FFF, 4, {0x10030, 0x203CF, 0x303FF}},
        {0x4000, 0xFFFF, 4, {0x10C30, 0x203CF, 0x30FFF}},
    };
    const std::uint32_t o = static_cast<std::uint32_t>(opcode) & 0xFFFF;
    for (const Row& row : kRows) {
        if (o < row.first || o > row.last) continue;
        keys[0] = o;
        // Bits 16 and 17 tell which fields were set to ones: 1 modes, 2 registers, 3 both. Opcode
        // >C081 gives >C081, >1CCB1, >2C3CF and >3CFFF. The row's count includes the exact key,
        // hence k - 1.
        for (int k = 1; k < row.count; ++k) keys[k] = o | row.wide[k - 1];
        return row.count;
    }
    keys[0] = o;
    return 1;
}

int CBreakpointMap::GplOpcodeKeys(std::uint32_t keys[2], int opcode, int nextByte, bool fmt) {
    const std::uint32_t b = (static_cast<std::uint32_t>(opcode) & 0xFF) << 8;
    const std::uint32_t n = static_cast<std::uint32_t>(nextByte) & 0xFF;
    const std::uint32_t op = b >> 8;
    if (fmt) {
        // Bit 28 separates the two modes, so the same byte does not find a breakpoint meant for
        // the other one.
        keys[0] = b | 0x100000FFu;
        if (op < 0xFB) {
            keys[1] = b | 0x10011FFFu;
            return 2;
        }
        return 1;
    }
    if (op >= 0xA0) {
        // The second byte matters from >80 on, without its low four bits: >BC followed by >83
        // gives >BC8F. The wide key also sets bit 9, so >BC and >BE share >1BEFF.
        keys[0] = n < 0x80 ? (b | 0xFF) : (b | n | 0x0F);
        keys[1] = b | 0x102FF;
        return 2;
    }
    if (op >= 0x80) {
        if (n < 0x80) {
            keys[0] = b | 0xFF;
            return 1;
        }
        keys[0] = b | n | 0x0F;
        keys[1] = b | 0x100FF;
        return 2;
    }
    if (op >= 0x40) {
        // The low five opcode bits are set to ones as well: >40 to >5F share the key >5FFF.
        keys[0] = b | 0x1FFF;
        return 1;
    }
    if (op >= 0x20) {
        keys[0] = b | 0xFF;
        keys[1] = b | 0x11FFF;
        return 2;
    }
    keys[0] = b | 0xFF;
    return 1;
}

CBp* CBreakpointMap::Search(const std::uint32_t* keys, int count, int write,
                            CBpMachine* machine, const BpSkipLog& skip) {
    for (int k = 0; k < count; ++k) {
        CBp* bp = Find(keys[k]);
        if (!bp) continue;
        // Test counts the hit, so the order of the keys has an effect: once a narrower breakpoint
        // fires, wider ones are neither tested nor counted.
        if (bp->Test(write, 0, machine)) return bp;
        if (skip.trace) skip.trace->LogBreakpoint(*bp, skip.pc, skip.gplAddress);
        if (skip.patch) skip.patch->LogBreakpoint(*bp, skip.pc, skip.gplAddress);
    }
    return nullptr;
}

CBp* CBreakpointMap::LookupCpu(int address, int device, int page, int write,
                               CBpMachine* machine, const BpSkipLog& skip) {
    // The even address is checked against m_low before keys are built, which keeps the frequent
    // miss cheap.
    if (IsEmpty() || !MayHold(static_cast<std::uint32_t>(address) & 0xFFFE)) return nullptr;
    std::uint32_t keys[6];
    const int n = CpuKeys(keys, address, device, device ? page : -1);
    return Search(keys, n, write, machine, skip);
}

CBp* CBreakpointMap::LookupGrom(int gromAddress, int portAddress, int device, int write,
                                CBpMachine* machine, const BpSkipLog& skip) {
    if (IsEmpty()) return nullptr;
    std::uint32_t keys[8];
    const int n = GromKeys(keys, gromAddress, portAddress, device);
    return Search(keys, n, write, machine, skip);
}

CBp* CBreakpointMap::LookupPc(int pc, CBpMachine* machine, const BpSkipLog& skip) {
    if (IsEmpty() || !MayHold(static_cast<std::uint32_t>(pc) & 0xFFFE)) return nullptr;
    int page = -1;
    // Finding the device is left until m_low has let the address pass. If no device is found, the
    // wildcard keys of CpuKeys remain.
    const int device = machine ? machine->DeviceAt(pc & 0xFFFE, nullptr, &page, -1) : 0;
    return LookupCpu(pc, device, page, 0, machine, skip);
}

CBp* CBreakpointMap::LookupGplPc(int gplAddress, int portBase, CBpMachine* machine,
                                 const BpSkipLog& skip) {
    if (IsEmpty()) return nullptr;
    // The port base and the GROM address together decide which device answers.
    const int device =
        machine ? machine->DeviceAt(portBase & 0xFFFF, nullptr, nullptr, gplAddress & 0xFFFF) : 0;
    return LookupGrom(gplAddress, portBase, device, 0, machine, skip);
}

CBp* CBreakpointMap::LookupVdp(int vdpAddress, int write, CBpMachine* machine,
                               const BpSkipLog& skip) {
    if (IsEmpty()) return nullptr;
    std::uint32_t keys[2];
    return Search(keys, VdpKeys(keys, vdpAddress), write, machine, skip);
}

CBp* CBreakpointMap::LookupCru(int cruAddress, int write, CBpMachine* machine,
                               const BpSkipLog& skip) {
    if (IsEmpty()) return nullptr;
    std::uint32_t keys[2];
    return Search(keys, CruKeys(keys, cruAddress), write, machine, skip);
}

CBp* CBreakpointMap::LookupOpcode(int opcode, CBpMachine* machine, const BpSkipLog& skip) {
    if (IsEmpty()) return nullptr;
    std::uint32_t keys[4];
    // Opcode types are not access types, so the write argument 0 has no effect on Test.
    return Search(keys, OpcodeKeys(keys, opcode), 0, machine, skip);
}

CBp* CBreakpointMap::LookupGplOpcode(int opcode, int nextByte, bool fmt, CBpMachine* machine,
                                     const BpSkipLog& skip) {
    if (IsEmpty()) return nullptr;
    std::uint32_t keys[2];
    return Search(keys, GplOpcodeKeys(keys, opcode, nextByte, fmt), 0, machine, skip);
}

CBp* CBreakpointMap::LookupRemotePc(int pc, CBpMachine* machine, const BpSkipLog& skip) {
    if (IsEmpty()) return nullptr;
    // The remote console is looked up by exact word address alone, without device, page or
    // wildcard keys.
    const std::uint32_t key = static_cast<std::uint32_t>(pc) & 0xFFFE;
    return Search(&key, 1, 0, machine, skip);
}
