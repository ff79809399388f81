#pragma once
// What the simulated bus needs of the debugger application: which instruments are on,
// the hooks that log, count and test accesses, and the breakpoint that stopped the
// last access.  The application owns one and hands it to the simulator; the simulator
// works with a default context (everything off) until then.
#include <cstdint>

#include "kelvo/target/BusField.h"

class CBp;
class CHitCounts;
class CTraceLog;

// Memory and CRU kinds of a conflict line.
enum BusSpace { busMemory = 0, busCru = 1 };
// Access kinds of the hit counters.
enum BusAccess { accessRead = 0, accessWrite = 1 };

class CBusHooks {
public:
    virtual ~CBusHooks() = default;

    // Device-conflict line for both logs (count devices answered).
    virtual void LogConflict(int /*count*/, int /*space: BusSpace*/, int /*address*/, int /*write*/,
                             int /*instructionAddress*/, int /*gplAddress*/) {}
    // CPU memory access line: execution trace only.
    virtual void LogMemory(int /*address*/, int /*write*/, int /*value*/, int /*previousValue*/,
                           int /*instructionAddress*/, int /*gplAddress*/) {}
    // VDP data port line: both logs.
    virtual void LogVdp(int /*vdpAddress*/, int /*write*/, int /*value*/,
                        int /*instructionAddress*/, int /*gplAddress*/) {}
    // GROM data port line: both logs.
    virtual void LogGrom(int /*gromAddress*/, int /*write*/, int /*value*/,
                         int /*instructionAddress*/, int /*gplAddress*/) {}
    // CRU line: both logs; output 1 for SBO/SBZ/LDCR, 0 for TB/STCR.
    virtual void LogCru(int /*cruAddress*/, int /*output*/, int /*value*/, int /*bitCount*/,
                        int /*instructionAddress*/, int /*gplAddress*/, int /*previousValue*/) {}

    virtual void CountCpu(int /*address*/, int /*write*/, int /*instructionAddress*/) {}
    virtual void CountVdp(int /*vdpAddress*/, int /*write*/, int /*cpuAddress*/) {}
    virtual void CountGrom(int /*gromAddress*/, int /*write*/, int /*cpuAddress*/, int /*gplAddress*/) {}
    virtual void CountCru(int /*cruAddress*/, int /*output*/, int /*value*/, int /*bitCount*/) {}

    // Breakpoint searches: go through the key sequence of the access's kind, call
    // CBp::Test(write, 0) on what is found, write the "BP" line for a breakpoint that
    // answers 0, and return the first that fires (nullptr when none).  pc is the
    // processor's PC at the access.  The bus stores the result in m_pStopBp.
    virtual CBp* TestCpu(int /*address*/, int /*device*/, int /*page*/, int /*write*/,
                         int /*pc*/, int /*gplAddress*/) { return nullptr; }
    virtual CBp* TestGrom(int /*gromAddress*/, int /*portAddress*/, int /*device*/, int /*write*/,
                          int /*pc*/, int /*gplAddress*/) { return nullptr; }
    virtual CBp* TestVdp(int /*vdpAddress*/, int /*write*/, int /*pc*/, int /*gplAddress*/) {
        return nullptr;
    }
    virtual CBp* TestCru(int /*cruAddress*/, int /*write*/, int /*pc*/, int /*gplAddress*/) {
        return nullptr;
    }
};

// Whether a breakpoint may stand on a CPU address, by the bits of CBreakpointMap::LowBits
// (one per low 16 bits of the map's keys; >FFFF is any address).
inline bool BreakpointMayStand(const std::uint64_t* lowBits, std::uint32_t address) {
    const std::uint32_t a = address & 0xFFFF;
    return ((lowBits[a >> 6] >> (a & 63)) | (lowBits[0xFFFF >> 6] >> 63)) & 1;
}

class CDebugContext {
public:
    // The bus reads these flags on every timed access before it calls a hook.  What the
    // fast path of the console's memory is settled on is counted (BusField.h): the bus
    // looks at those again only when one of them has changed.
    CBusField<int> m_obeyBreakpoints = 1;   // 0: memory, VDP and GROM accesses are neither logged, counted nor tested
    CBusField<bool> m_cpuBps = false;      // the CPU-memory breakpoint map holds a breakpoint
    bool m_gromBps = false;      // the GROM map
    bool m_vdpBps = false;       // the VDP-memory map
    bool m_cruBps = false;       // the CRU map
    CBusField<bool> m_traceOn = false;     // the execution trace takes access lines
    CBusField<bool> m_patchOn = false;    // the patch log takes access lines
    CBusField<bool> m_hitCounting = false; // the hit counters count
    // Execute options: show a message box for conflicts of reads / writes.
    int m_reportReadConflicts = 1;
    int m_reportWriteConflicts = 0;

    // The breakpoint that fired during the last instruction; the run loop clears it.
    CBp* m_pStopBp = nullptr;

    CBusHooks* m_pHooks = &s_noHooks;
    // Set when the hooks count CPU accesses straight into these counters: the bus then
    // counts there itself, without the call through the hooks.
    CBusField<CHitCounts*> m_pHits = nullptr;
    // Set when the hooks write the CPU memory lines straight to this log (the execution
    // trace): the bus then writes them there itself, without the call through the hooks,
    // and the fast path of the console's memory and the 32K card writes them too.
    CBusField<CTraceLog*> m_pTrace = nullptr;
    // Set when the CPU map's addresses are known (CBreakpointMap::LowBits): the bus asks
    // for the device of an access and tests it only where a breakpoint may stand.
    CBusField<const std::uint64_t*> m_cpuBpAddresses = nullptr;

    bool Logging() const { return m_traceOn || m_patchOn; }
    bool AnyMemoryInstrument() const {
        return m_traceOn || m_patchOn || m_hitCounting || m_cpuBps || m_gromBps || m_vdpBps;
    }

private:
    // Stateless, so one serves every context.
    inline static CBusHooks s_noHooks;
};
