// The Disassembly window's rows: each line disassembled from the simulation or the remote
// console with its name, breakpoint mark, the program counter's marker, its words and its
// comment.
#include "kelvo/windows/disassembly/AssmModel.h"

#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/Disasm9900.h"
#include "kelvo/engine/DisasmGpl.h"
#include "kelvo/engine/Translators.h"
#include "kelvo/target/Bp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"

#include <cstdio>

namespace {

using strings::Hex4;

// The format must take exactly one int; text beyond 15 characters is cut to fit.
std::string Format(const char* f, int v) {
    char b[16];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

}  // namespace

// Tries keys from the most to the least specific and returns the first breakpoint found, active or
// not. A key holds the even address in its low 16 bits, the device in bits 16 to 19 and the page
// above them, with 0xFFF for any page. Device 1, page 2 and address 0x6001 give 0x00216000,
// 0xFFF16000 and 0xFFF06000; device 0 leaves just the last.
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

// The order is the exact place, any device, any base, then any of both. Bits 2 to 9 of the base
// land in bits 20 to 27 of the key. Base 0x9804, device 3 and address 0x6000 give 0x00136000,
// 0x10106000, 0x2FF36000 and 0x3FF06000. Base -1 skips the first two, device 0 the first and
// third.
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

// Null when the key has no comment; otherwise it points into the application's map, so the callers
// copy the text into their row.
const std::string* CAssmModel::FindComment(std::uint32_t key) const {
    auto it = m_app.m_comments.find(key);
    return it == m_app.m_comments.end() ? nullptr : &it->second;
}

// Appends up to m_lines rows to m_rows without emptying it first, each starting where the
// instruction before it ended. A failed or short read ends the list early, and m_next is then the
// address that could not be shown.
void CAssmModel::FillTms9900(int start, int page) {
    static const char kPad[] = "/0/0/0/0";
    const int keyDevice = KeyDevice();
    int a = start;
    // Stands when the list ends before its middle row.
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
        // The operand words must all have been read: two extra words make a length of 6, so 4
        // bytes end the list here.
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
            // Another device or page can hold code at the same address, so the row must come from
            // the one that answers there now. Device 0 and page -1 pass without that test.
            r.addr += " >>";
        }
        r.values = ">" + Hex4(w[0]);
        for (int i = 1; i <= extra; ++i) r.values += ",>" + Hex4(w[i]);
        const std::uint32_t addr = static_cast<std::uint32_t>(a);
        const std::uint32_t dev = static_cast<std::uint32_t>(keyDevice & 0xF) << 16;
        const std::uint32_t anyPage = 0x7FFu << 20;
        // The first comment found wins, from the exact place to any page and device. Page 2,
        // device 1 and address 0x6000 give 0x00216000, 0x7FF16000 and 0x7FF06000; page -1 masks to
        // 0x7FF, so it starts at the any-page key. Bit 31 stays clear, which keeps these apart
        // from FillGpl's keys in the same map.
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
        // Past the top of memory the list goes on at 0: 0xFFFE plus 4 gives 0x0002.
        a = (a + length) & 0xFFFF;
    }
    m_next = a;
}

// Steps through memory as FillTms9900 does, but carries the FMT state from row to row, since
// decoding depends on it. It works on a copy of m_fmt, so a refill from the same start begins in
// the same state.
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
        // When the word cannot be read, the negative base goes to ReadBlock as it came.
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
        // At least one byte beyond the instruction must have been read, so 33 bytes allow a length
        // of up to 32. A length of zero would repeat the same address in the next row.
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
        // These are GplBreakpoint's keys with bit 31 set, in the same order: base 0x9804, device 3
        // and address 0x6000 give 0x80136000, 0x90106000, 0xAFF36000 and 0xBFF06000.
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
