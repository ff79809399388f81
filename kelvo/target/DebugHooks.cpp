/*
 * Connects the simulated bus to the debugger's logs, hit counters and breakpoint maps. Sync copies
 * their state into the context and installs this object as its hooks; from then on the bus calls
 * the Log, Count and Test methods, which pass each access to the right log, counter or map. The
 * searches for PC, opcode and GPL breakpoints are not part of the bus hooks and use maps of their
 * own.
 */
#include "kelvo/target/DebugHooks.h"

#include "kelvo/target/HitCounts.h"
#include "kelvo/target/TraceLog.h"

namespace {
// Map indexes of the simulated types.
constexpr int kPcMap = 0, kGplPcMap = 1, kCpuMap = 2, kGromMap = 3, kVdpMap = 4, kCruMap = 5,
              kOpcodeMap = 6, kGplOpcodeMap = 7;
// The GPL interpreter runs FMT sub-instructions from here on.
constexpr int kFmtRoutine = 0x04E0;
}  // namespace

// No context is touched here: a default context keeps its empty hooks until Sync is called with
// it.
CDebugHooks::CDebugHooks(CTraceLog& trace, CTraceLog& patch, CHitCounts& hits,
                         BreakpointMaps& maps, CBpMachine* machine)
    : m_trace(trace), m_patch(patch), m_hits(hits), m_maps(maps), m_machine(machine) {}

// The flags are copies, so Sync has to run again after a map gets its first breakpoint or loses
// its last, or after a log or the counters are switched. The context also keeps pointers to this
// object, the counters and the trace, which must outlive their use there.
void CDebugHooks::Sync(CDebugContext& ctx) {
    ctx.m_cpuBps = !m_maps[kCpuMap].IsEmpty();
    ctx.m_gromBps = !m_maps[kGromMap].IsEmpty();
    ctx.m_vdpBps = !m_maps[kVdpMap].IsEmpty();
    ctx.m_cruBps = !m_maps[kCruMap].IsEmpty();
    // A log that is on but takes no access lines (the patch log as it starts) costs the
    // bus nothing.
    ctx.m_traceOn = m_trace.TakesAccessLines();
    ctx.m_patchOn = m_patch.TakesAccessLines();
    ctx.m_hitCounting = m_hits.IsEnabled();
    ctx.m_pHooks = this;
    // Set even while counting is off; m_hitCounting tells the bus whether to count. The trace
    // pointer and m_traceOn work together in the same way.
    ctx.m_pHits = &m_hits;
    ctx.m_pTrace = &m_trace;
    ctx.m_cpuBpAddresses = m_maps[kCpuMap].LowBits();
}

void CDebugHooks::LogConflict(int count, int space, int address, int write,
                              int instructionAddress, int gplAddress) {
    const bool memory = space == busMemory;
    // The logs and counters take the direction the other way round, 1 for a read, so write is
    // inverted throughout the Log and Count methods. The breakpoint searches take it unchanged.
    m_trace.LogConflict(count, memory, address, !write, instructionAddress, gplAddress);
    m_patch.LogConflict(count, memory, address, !write, instructionAddress, gplAddress);
}

void CDebugHooks::LogMemory(int address, int write, int value, int previousValue,
                            int instructionAddress, int gplAddress) {
    // The patch log gets no CPU memory lines, unlike the VDP, GROM and CRU lines below.
    m_trace.LogMemory(address, !write, value, previousValue, instructionAddress, gplAddress);
}

void CDebugHooks::LogVdp(int vdpAddress, int write, int value, int instructionAddress,
                         int gplAddress) {
    m_trace.LogVdp(vdpAddress, !write, value, instructionAddress, gplAddress);
    m_patch.LogVdp(vdpAddress, !write, value, instructionAddress, gplAddress);
}

void CDebugHooks::LogGrom(int gromAddress, int write, int value, int instructionAddress,
                          int gplAddress) {
    m_trace.LogGrom(gromAddress, !write, value, instructionAddress, gplAddress);
    m_patch.LogGrom(gromAddress, !write, value, instructionAddress, gplAddress);
}

void CDebugHooks::LogCru(int cruAddress, int output, int value, int bitCount,
                         int instructionAddress, int gplAddress, int previousValue) {
    // Output is inverted like write: SBO comes in as 1 and is logged as 0, TB comes in as 0 and is
    // logged as 1.
    m_trace.LogCru(cruAddress, !output, value, bitCount, instructionAddress, gplAddress,
                   previousValue);
    m_patch.LogCru(cruAddress, !output, value, bitCount, instructionAddress, gplAddress,
                   previousValue);
}

void CDebugHooks::CountCpu(int address, int write, int instructionAddress) {
    // The bus can also count straight through m_pHits, so not every counted CPU access passes
    // here.
    m_hits.CountCpu(address, !write, instructionAddress);
}

void CDebugHooks::CountVdp(int vdpAddress, int write, int cpuAddress) {
    m_hits.CountVdp(vdpAddress, !write, cpuAddress);
}

void CDebugHooks::CountGrom(int gromAddress, int write, int cpuAddress, int gplAddress) {
    m_hits.CountGrom(gromAddress, !write, cpuAddress, gplAddress);
}

void CDebugHooks::CountCru(int cruAddress, int output, int value, int bitCount) {
    m_hits.CountCru(cruAddress, !output, value, bitCount);
}

CBp* CDebugHooks::TestCpu(int address, int device, int page, int write, int pc, int gplAddress) {
    // The skip log receives the line of a breakpoint that was found but did not fire. Its second
    // log is null here, which keeps CPU breakpoints to the trace, as with the memory lines.
    return m_maps[kCpuMap].LookupCpu(address, device, page, write, m_machine,
                                     BpSkipLog{&m_trace, nullptr, pc, gplAddress});
}

CBp* CDebugHooks::TestGrom(int gromAddress, int portAddress, int device, int write, int pc,
                           int gplAddress) {
    // GROM breakpoints are looked up by port address as well as GROM address, and their skipped
    // ones go to both logs.
    return m_maps[kGromMap].LookupGrom(gromAddress, portAddress, device, write, m_machine,
                                       BpSkipLog{&m_trace, &m_patch, pc, gplAddress});
}

CBp* CDebugHooks::TestVdp(int vdpAddress, int write, int pc, int gplAddress) {
    return m_maps[kVdpMap].LookupVdp(vdpAddress, write, m_machine,
                                     BpSkipLog{&m_trace, &m_patch, pc, gplAddress});
}

CBp* CDebugHooks::TestCru(int cruAddress, int write, int pc, int gplAddress) {
    return m_maps[kCruMap].LookupCru(cruAddress, write, m_machine,
                                     BpSkipLog{&m_trace, &m_patch, pc, gplAddress});
}

CBp* CDebugHooks::TestPc(int pc, int gplAddress) {
    // The PC is both the key of the search and the address in the log line; the GPL address serves
    // the log line only.
    return m_maps[kPcMap].LookupPc(pc, m_machine, BpSkipLog{&m_trace, nullptr, pc, gplAddress});
}

CBp* CDebugHooks::TestOpcode(int opcode, int pc, int gplAddress) {
    return m_maps[kOpcodeMap].LookupOpcode(opcode, m_machine,
                                           BpSkipLog{&m_trace, nullptr, pc, gplAddress});
}

CBp* CDebugHooks::TestGplPc(int gplAddress, int portBase, int pc) {
    // Here the GPL address and the port base are the key, and pc is only logged.
    return m_maps[kGplPcMap].LookupGplPc(gplAddress, portBase, m_machine,
                                         BpSkipLog{&m_trace, &m_patch, pc, gplAddress});
}

CBp* CDebugHooks::TestGplOpcode(int opcode, int nextByte, int pc, int gplAddress) {
    // The processor's PC tells how the GPL opcode is to be taken: at >04E0 or above it is looked
    // up as an FMT sub-instruction, at >04DE as an ordinary one.
    return m_maps[kGplOpcodeMap].LookupGplOpcode(opcode, nextByte, pc >= kFmtRoutine, m_machine,
                                                 BpSkipLog{&m_trace, &m_patch, pc, gplAddress});
}
