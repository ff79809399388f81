// The memory and CRU bus: device orders per address range, conflicts, wait states and
// the debugger's instruments.
#include <cstdio>
#include <iterator>
#include <typeinfo>

#include "kelvo/target/AmsCard.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/TraceLog.h"
#include "platform/UserPrompt.h"

namespace {

enum Region { region16, regionPort, region8 };

inline Region RegionOf(int address) {
    if (address < 0x2000 || (address >= 0x8000 && address < 0x8400)) return region16;
    if (address >= 0x8400 && address < 0x9000) return regionPort;
    return region8;
}

inline int T(int w, double k, int period) { return static_cast<int>(w / (k * period)); }

}  // namespace

int CSimulator::WaitStatesSlow(int address, int write, int w, int p) {
    const Region region = RegionOf(address);
    const CBusField<int>* ws = m_console ? m_console->m_waitStateAddress : nullptr;
    // The 8-bit bus and the ports hang on up to four wait-state switches; each would
    // take a look at the CRU picture of its own, so the cycles are kept for as long as
    // every switch they were worked out from would still answer from its cache.
    // Two sets a region: the devices behind one region can differ in access time (the
    // GROMs and the VDP on the ports).
    SlowWaits* kept = nullptr;
    if (region != region16) {
        auto& sets = m_slowWaits[region == regionPort ? 1 : 0];
        const bool unchanged = CruUnchanged();
        for (SlowWaits& k : sets)
            if (unchanged && k.stamp == m_cruStamp && k.w == w && k.p == p && k.ws == ws &&
                (!ws || (k.address[0] == ws[0] && k.address[1] == ws[1] && k.address[2] == ws[2] &&
                         k.address[3] == ws[3])))
                return write ? k.write : k.read;
        // Replaces the set not used last.
        const std::size_t r = region == regionPort ? 1 : 0;
        m_lastSlowWaits[r] ^= 1;
        kept = &sets[m_lastSlowWaits[r]];
    }
    // The T terms depend only on the access time and the clock period, which take a
    // handful of values: they are computed once per pair, in double precision.
    WaitTerms* terms = &m_waitTerms[m_lastWaitTerms];
    if (terms->w != w || terms->p != p) {
        terms = nullptr;
        for (std::size_t i = 0; i < m_waitTerms.size(); ++i)
            if (m_waitTerms[i].w == w && m_waitTerms[i].p == p) {
                terms = &m_waitTerms[i];
                m_lastWaitTerms = i;
                break;
            }
        if (!terms) {
            m_lastWaitTerms = m_nextWaitTerms++ % m_waitTerms.size();
            terms = &m_waitTerms[m_lastWaitTerms];
            terms->w = w;
            terms->p = p;
            static constexpr double k[] = {0.25, 0.45, 0.5, 1, 1.2, 1.25, 1.5, 1.75, 2, 2.2, 2.25};
            for (std::size_t i = 0; i < std::size(k); ++i) terms->t[i] = T(w, k[i], p);
            terms->wOverP = w / p;
        }
    }
    const int* t = terms->t;
    enum { t025, t045, t05, t1, t12, t125, t15, t175, t2, t22, t225 };
    if (region == region16) {
        m_fast16 = {w, p, 2 + t[t175], 2 + terms->wOverP};
        return write ? m_fast16.write : m_fast16.read;
    }
    int used = 0;
    auto on = [&](int n) {
        used |= 1 << (n - 1);
        return ws && SwitchBit(static_cast<SwitchUse>(switchWaitState1 + n - 1), ws[n - 1]);
    };
    const int read = SlowCycles(region == regionPort, 0, t, on);
    const int written = SlowCycles(region == regionPort, 1, t, on);
    // A switch read that took a new picture leaves the earlier ones behind: kept only
    // when all of them belong to the picture of now.
    bool current = true;
    for (int n = 0; ws && n < 4; ++n)
        if ((used >> n & 1) && m_switchCache[switchWaitState1 + n].stamp != m_cruStamp) current = false;
    if (current) {
        kept->stamp = m_cruStamp;
        kept->w = w;
        kept->p = p;
        kept->ws = ws;
        for (int n = 0; n < 4; ++n) kept->address[n] = ws ? ws[n].Value() : -1;
        kept->read = read;
        kept->write = written;
    } else {
        kept->stamp = 0;
    }
    return write ? written : read;
}

template <class On> int CSimulator::SlowCycles(bool port, int write, const int* t, On&& on) {
    enum { t025, t045, t05, t1, t12, t125, t15, t175, t2, t22, t225 };
    if (port) {
        if (on(2)) return write ? 4 + t[t15] : 4 + t[t045] + t[t225];
        if (on(1)) return write ? 5 + t[t1] + t[t15] : 5 + t[t12] + t[t225];
        return write ? 6 + t[t2] + t[t15] : 6 + t[t22] + t[t225];
    }
    if (on(3)) return write ? 2 : 2 + t[t045] + t[t025];
    const bool ws2 = on(2);
    const bool ws4 = on(4);
    if (ws2 && ws4) return write ? 3 + t[t05] : 3 + t[t045] + t[t125];
    if (ws2) return write ? 4 + t[t15] : 4 + t[t045] + t[t225];
    const bool ws1 = on(1);
    if (ws1 && ws4) return write ? 4 + t[t1] + t[t05] : 4 + t[t12] + t[t125];
    if (ws1) return write ? 5 + t[t1] + t[t15] : 5 + t[t12] + t[t225];
    if (ws4) return write ? 5 + t[t2] + t[t05] : 5 + t[t22] + t[t125];
    return write ? 6 + t[t2] + t[t15] : 6 + t[t22] + t[t225];
}

void CSimulator::TakeCruPicture() {
    m_cruPicture.writes = m_cruWrites;
    m_cruPicture.changes = CBusChanges::Count();
    ++m_cruStamp;
}

int CSimulator::ReadSwitchBit(SwitchCache& entry, int cruAddress) {
    if (!CruUnchanged()) TakeCruPicture();
    entry.stamp = m_cruStamp;
    entry.address = cruAddress;
    entry.value = ReadCru(cruAddress, 1, 1) == 1;
    return entry.value;
}

void CSimulator::SettleFastConsole() {
    auto& f = m_fast;
    f.on = fastOff;
    f.settled = false;
    f.ram = nullptr;
    f.ramAt = {};
    CConsoleCard& console = *m_console;
    CChip& rom = console.m_images[1];
    CChip& pad = console.m_images[2];
    // A clock period of 0 takes the period from a switch: left to the general path.
    if (console.m_switchedOn < 1 || !console.m_dip[0] || !console.m_dip[1] || console.m_clockPeriod == 0)
        return;
    if (rom.m_size < 0x2000 || rom.Length() < 0x2000 || pad.m_size < 0x100 || pad.Length() < 0x100 ||
        (pad.m_type != CChip::ram && pad.m_type != CChip::nvRam))
        return;
    f.bank = SwitchBit(switchSecondPage, console.m_secondPageAddress);
    const int w = console.m_accessTime > 0 ? console.m_accessTime.Value() : 0;
    f.readCycles = WaitStates16(0, 0, w);
    f.writeCycles = WaitStates16(0, 1, w);
    f.rom = rom.Bytes();
    f.pad = pad.Bytes();
    f.padChip = &pad;
    f.eepromBank = &console.m_eepromBank;
    SettleFastExpansion();
    f.cruStamp = m_cruStamp;  // after the switch reads, which may have taken a new picture
    f.settled = true;
    f.on = FastOnState();
}

void CSimulator::SettleFastExpansion() {
    // The plain 32K card alone answering its areas, with its whole RAM image; any other
    // device of the order a plain SAMS card switched off (it then answers nothing and
    // changes nothing).
    CCard* const card = m_plainMem32k;
    if (!card || card->m_switchedOn < 1) return;
    for (std::size_t i = 0; i < m_used.expansion; ++i) {
        CCard* const other = m_expansionOrder[i];
        if (other != card && !(typeid(*other) == typeid(CAmsCard) && other->m_switchedOn < 1)) return;
    }
    CChip& ram = card->m_images[0];
    if (ram.m_size < 0x8000 || ram.Length() < 0x8000 || (ram.m_type != CChip::ram && ram.m_type != CChip::nvRam))
        return;
    const int w = card->m_accessTime > 0 ? card->m_accessTime.Value() : 0;
    m_fast.ramReadCycles = WaitStates(0xA000, 0, w);
    m_fast.ramWriteCycles = WaitStates(0xA000, 1, w);
    m_fast.ram = ram.Bytes();
    // The image holds >2000->3FFF first, then >A000->FFFF.
    const auto image = reinterpret_cast<std::uintptr_t>(m_fast.ram);
    m_fast.ramAt = {0, image - 0x2000, 0, 0, 0, image - 0x8000, image - 0x8000, image - 0x8000};  // the rest 0
    m_fast.ramChip = &ram;
}

void CSimulator::Conflict(int count, int space, int address, int write) {
    m_ctx->m_pHooks->LogConflict(count, space, address, write, m_instructionAddress, m_gplAddress);
    if (!(write ? m_ctx->m_reportWriteConflicts : m_ctx->m_reportReadConflicts)) return;
    char text[100];
    std::snprintf(text, sizeof text, "%i devices answered %s %s at address %04X", count,
                  space == busCru ? "CRU" : "memory", write ? "write" : "read", address);
    plat::Prompt().Tell(text, {}, plat::PromptIcon::Warning);
}

std::uint32_t CSimulator::ReadOther(int address, int* cycles, int gromDelta) {
    EndConsoleOnly();
    std::uint16_t value = 0;
    int answers = 0;
    int w = 0;
    int gromAddress = -1;
    const bool timed = cycles != nullptr;
    CDebugContext& ctx = *m_ctx;
    const bool instruments = timed && ctx.m_obeyBreakpoints;

    auto ask = [&](CCard* const* order, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) answers += order[i]->ReadWord(address, value, &w, 0);
    };
    // The console's ROM and scratch pad are served inline (Simulator.h).
    switch (address >> 13) {
    case 1: case 5: case 6: case 7:
        ask(m_expansionOrder.data(), m_used.expansion);
        break;
    case 2:
        ask(m_dsrOrder.data(), m_used.dsr);
        break;
    case 3:
        ask(m_cartridgeOrder.data(), m_used.cartridge);
        break;
    default:  // >8000->9FFF by 1 KB block
        switch ((address >> 10) & 7) {
        case 2:
            answers += VdpReadPort(address, value, &w);
            break;
        case 6: {
            if (instruments && (ctx.Logging() || ctx.m_hitCounting || ctx.m_gromBps)) {
                int base = address;
                gromAddress = GetGromAddress(&base, nullptr, -1);
            }
            int* acc = timed ? &w : nullptr;
            for (std::size_t i = 0; i < m_used.gromRead; ++i)
                answers += m_gromRead[i]->ReadWord(address, value, acc, gromDelta);
            // Every GROM answers an address read: that is no conflict.
            if ((address & 2) && answers > 1) answers = 1;
            break;
        }
        default:
            break;
        }
    }
    if (!timed) return value;
    if (answers >= 2) Conflict(answers, busMemory, address, 0);
    *cycles += WaitStates(address, 0, w);
    if (ctx.m_obeyBreakpoints && ctx.AnyMemoryInstrument()) AfterAccess(address, value, gromAddress, 0);
    return value;
}

void CSimulator::KeepConsoleAnswers() {
    ConsoleAnswers& k = m_consoleAnswers;
    k = ConsoleAnswers{};
    k.changes = CruChanges();
    CConsoleCard* const console = m_console;
    // A clock period of 0 takes the period from a switch at an address that is not a
    // counted field: decoded in full.
    if (!console || console->m_switchedOn < 1 || console->m_clockPeriod == 0) return;
    // What ReadMemoryWord and WriteMemoryWord find: the image whole, the access time.
    const int w = console->m_accessTime > 0 ? console->m_accessTime.Value() : 0;
    k.readCycles = WaitStates16(0, 0, w);
    k.writeCycles = WaitStates16(0, 1, w);
    const CChip& rom = console->m_images[1];
    if (console->m_dip[1] && rom.m_size >= 0x2000 && rom.Length() >= 0x2000) k.rom = rom.Bytes();
    CChip& pad = console->m_images[2];
    if (console->m_dip[0] && pad.m_size >= 0x100 && pad.Length() >= 0x100) {
        k.pad = pad.Bytes();
        k.padChip = &pad;
        k.padWritable = pad.m_type == CChip::ram || pad.m_type == CChip::nvRam;
    }
}

std::uint32_t CSimulator::ReadConsole(int address, int* cycles) {
    m_fast.last = -1;  // decoded here, later than any access of the fast path
    const bool rom = address < 0x2000;
    // The switch read may take a new CRU picture: before the kept answers are looked at.
    if (rom) SetEepromBank();
    const ConsoleAnswers& k = KeptConsoleAnswers();
    std::uint16_t value = 0;
    if (const std::uint8_t* const image = rom ? k.rom : k.pad) {
        m_console->DecodeMemory(address);  // the decoding ReadMemoryWord leaves
        value = static_cast<std::uint16_t>(WordAt(image + (rom ? address : address & 0xFF)));
        if (!cycles) return value;
        *cycles += k.readCycles;
    } else {
        int w = 0;
        if (m_console) m_console->ReadMemoryWord(address, value, &w);
        if (!cycles) return value;
        *cycles += WaitStates16(address, 0, w);
    }
    if (!m_live.quiet && m_ctx->m_obeyBreakpoints && m_ctx->AnyMemoryInstrument()) AfterCpuAccess(address, value, 0);
    return value;
}

void CSimulator::WriteConsole(int address, std::uint16_t value, int* cycles) {
    m_fast.last = -1;
    const bool rom = address < 0x2000;
    if (rom) SetEepromBank();
    const ConsoleAnswers& k = KeptConsoleAnswers();
    if (!rom && k.pad) {
        m_console->DecodeMemory(address);
        if (k.padWritable) {
            PutWordAt(k.pad + (address & 0xFF), value);
            k.padChip->m_dirty = 1;
        }
        if (!cycles) return;
        *cycles += k.writeCycles;
    } else {
        int w = 0;
        if (m_console) m_console->WriteMemoryWord(address, value, &w);
        if (!cycles) return;
        *cycles += WaitStates16(address, 1, w);
    }
    if (!m_live.quiet && m_ctx->m_obeyBreakpoints && m_ctx->AnyMemoryInstrument()) AfterCpuAccess(address, value, 1);
}

// Inline into the console's accesses and AfterAccess, the callers.
[[gnu::always_inline]] inline void CSimulator::AfterCpuAccess(int address, std::uint16_t value, int write) {
    EndConsoleOnly();
    CDebugContext& ctx = *m_ctx;
    if (ctx.m_traceOn) {
        if (CTraceLog* const trace = ctx.m_pTrace)
            trace->LogMemory(address, !write, value, m_previousValue, m_instructionAddress, m_gplAddress);
        else
            ctx.m_pHooks->LogMemory(address, write, value, m_previousValue, m_instructionAddress, m_gplAddress);
    }
    if (ctx.m_hitCounting) CountCpu(address, write);
    if (ctx.m_cpuBps && (!ctx.m_cpuBpAddresses ||
                         BreakpointMayStand(ctx.m_cpuBpAddresses, static_cast<std::uint32_t>(address)))) {
        int page = -1;
        const int device = DeviceAt(address, nullptr, &page, -1);
        if (CBp* bp = ctx.m_pHooks->TestCpu(address, device, page, write, m_pc, m_gplAddress)) ctx.m_pStopBp = bp;
    }
}

void CSimulator::LogCpu(CTraceLog& trace, int address, int write, std::uint16_t value) {
    trace.LogMemory(address, !write, value, m_previousValue, m_instructionAddress, m_gplAddress);
}

void CSimulator::AfterAccess(int address, std::uint16_t value, int gromAddress, int write) {
    const int block = address & 0xFC00;
    // Memory outside the ports carries nearly every access: it is tested first.
    if (block < 0x8400 || block >= 0xA000) return AfterCpuAccess(address, value, write);
    EndConsoleOnly();
    CDebugContext& ctx = *m_ctx;
    CBusHooks& hooks = *ctx.m_pHooks;

    // The VDP and the GROMs are read through one block of ports and written through another;
    // the other blocks of >8400->9FFF are plain CPU addresses to the instruments.
    const int vdpPorts = write ? 0x8C00 : 0x8800;
    const int gromPorts = write ? 0x9C00 : 0x9800;
    if (block == vdpPorts) {
        const int vdpAddress = (VdpAddress() - 1) & 0x3FFF;
        if (!(address & 2)) {
            if (ctx.Logging()) hooks.LogVdp(vdpAddress, write, value, m_instructionAddress, m_gplAddress);
            if (ctx.m_hitCounting) hooks.CountVdp(vdpAddress, write, address);
        } else if (ctx.m_hitCounting) {
            CountCpu(address, write);
        }
        if (ctx.m_vdpBps)
            if (CBp* bp = hooks.TestVdp(vdpAddress, write, m_pc, m_gplAddress)) ctx.m_pStopBp = bp;
    } else if (block == gromPorts) {
        if (!(address & 2)) {
            if (ctx.Logging()) hooks.LogGrom(gromAddress, write, value, m_instructionAddress, m_gplAddress);
            if (ctx.m_hitCounting) hooks.CountGrom(gromAddress, write, address, m_gplAddress);
        } else if (ctx.m_hitCounting) {
            CountCpu(address, write);
        }
        if (ctx.m_gromBps) {
            const int device = DeviceAt(address, nullptr, nullptr, gromAddress);
            if (CBp* bp = hooks.TestGrom(gromAddress, address, device, write, m_pc, m_gplAddress))
                ctx.m_pStopBp = bp;
        }
    } else if (ctx.m_hitCounting) {
        CountCpu(address, write);
    }
}

void CSimulator::WriteOther(int address, std::uint16_t value, int* cycles) {
    EndConsoleOnly();
    int answers = 0;
    int w = 0;
    int gromAddress = -1;
    const bool timed = cycles != nullptr;
    CDebugContext& ctx = *m_ctx;
    const bool instruments = timed && ctx.m_obeyBreakpoints;

    auto ask = [&](CCard* const* order, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) answers += order[i]->WriteWord(address, value, &w);
    };
    switch (address >> 13) {
    case 1: case 5: case 6: case 7:
        ask(m_expansionOrder.data(), m_used.expansion);
        break;
    case 2:
        ask(m_dsrOrder.data(), m_used.dsr);
        break;
    case 3:
        ask(m_cartridgeOrder.data(), m_used.cartridge);
        break;
    default:
        switch ((address >> 10) & 7) {
        case 3:
            answers += VdpWritePort(address, value, &w);
            break;
        case 7:
            if (instruments && (ctx.Logging() || ctx.m_hitCounting || ctx.m_gromBps)) {
                int base = address;
                gromAddress = GetGromAddress(&base, nullptr, -1);
            }
            ask(m_gromWrite.data(), m_used.gromWrite);
            break;
        default:
            break;
        }
    }
    if (!timed) return;
    // Every GROM takes an address write: never a conflict.
    if (answers >= 2 && (address & 0xFC02) != 0x9C02) Conflict(answers, busMemory, address, 1);
    *cycles += WaitStates(address, 1, w);
    if (ctx.m_obeyBreakpoints && ctx.AnyMemoryInstrument()) AfterAccess(address, value, gromAddress, 1);
}


namespace {
inline int CruAddress(int r12, int displacement) {
    return (r12 + 2 * static_cast<std::int8_t>(displacement & 0xFF)) & 0xFFFF;
}
}  // namespace

int CSimulator::CruOut(int displacement, int value, int bitCount) {
    EndConsoleOnly();
    CatchUpDevices();
    const int cru = CruAddress(Reg(12), displacement);
    int previous = 0;
    for (std::size_t i = 0; i < m_used.cru; ++i) {
        int v = 0;
        if (m_cruOrder[i]->CruRead(cru, v, bitCount, 1)) previous = v;
    }
    int answers = 0;
    CruWritten();
    for (std::size_t i = 0; i < m_used.cru; ++i) answers += m_cruOrder[i]->CruWrite(cru, value, bitCount, 1);
    if (answers >= 2) Conflict(answers, busCru, cru, 1);
    CDebugContext& ctx = *m_ctx;
    CBusHooks& hooks = *ctx.m_pHooks;
    if (ctx.Logging()) hooks.LogCru(cru, 1, value, bitCount, m_instructionAddress, m_gplAddress, previous);
    if (ctx.m_hitCounting) hooks.CountCru(cru, 1, value, bitCount);
    if (ctx.m_cruBps)
        if (CBp* bp = hooks.TestCru(cru, 1, m_pc, m_gplAddress)) ctx.m_pStopBp = bp;
    return answers;
}

int CSimulator::CruIn(int displacement, int bitCount) {
    EndConsoleOnly();
    CatchUpDevices();
    const int cru = CruAddress(Reg(12), displacement);
    int value = 0;
    int answers = 0;
    for (std::size_t i = 0; i < m_used.cru; ++i) {
        int v = 0;
        if (m_cruOrder[i]->CruRead(cru, v, bitCount, 0)) {
            value = v;
            ++answers;
        }
    }
    if (answers >= 2) Conflict(answers, busCru, cru, 0);
    CDebugContext& ctx = *m_ctx;
    CBusHooks& hooks = *ctx.m_pHooks;
    if (ctx.Logging()) hooks.LogCru(cru, 0, value, bitCount, m_instructionAddress, m_gplAddress, 0);
    if (ctx.m_hitCounting) hooks.CountCru(cru, 0, value, bitCount);
    if (ctx.m_cruBps)
        if (CBp* bp = hooks.TestCru(cru, 0, m_pc, m_gplAddress)) ctx.m_pStopBp = bp;
    return value;
}
