#pragma once
// The debugger's side of the simulated bus: every timed access the bus reports is
// written to the execution trace and the patch log, counted in the hit counters and
// tested against the access breakpoints.  The application owns the logs, the counters
// and the maps; this object only routes between them, and also gives the run loops
// their program-counter and opcode lookups with the right logs for "BP" lines.
#include "kelvo/target/BreakpointMap.h"
#include "kelvo/target/DebugContext.h"

class CBpMachine;
class CHitCounts;
class CTraceLog;

class CDebugHooks : public CBusHooks {
public:
    // machine: the simulation, which conditions read.
    CDebugHooks(CTraceLog& trace, CTraceLog& patch, CHitCounts& hits, BreakpointMaps& maps,
                CBpMachine* machine);

    // Brings the context's switches in line with the logs, counters and maps and makes
    // this object its hooks.  The bus reads only those switches before it calls a hook,
    // so this must run after any change of a log's on switch or access-line switches, of
    // hit counting or of a map, and before every step or run.
    void Sync(CDebugContext& ctx);

    void LogConflict(int count, int space, int address, int write, int instructionAddress,
                     int gplAddress) override;
    void LogMemory(int address, int write, int value, int previousValue, int instructionAddress,
                   int gplAddress) override;
    void LogVdp(int vdpAddress, int write, int value, int instructionAddress,
                int gplAddress) override;
    void LogGrom(int gromAddress, int write, int value, int instructionAddress,
                 int gplAddress) override;
    void LogCru(int cruAddress, int output, int value, int bitCount, int instructionAddress,
                int gplAddress, int previousValue) override;

    void CountCpu(int address, int write, int instructionAddress) override;
    void CountVdp(int vdpAddress, int write, int cpuAddress) override;
    void CountGrom(int gromAddress, int write, int cpuAddress, int gplAddress) override;
    void CountCru(int cruAddress, int output, int value, int bitCount) override;

    CBp* TestCpu(int address, int device, int page, int write, int pc, int gplAddress) override;
    CBp* TestGrom(int gromAddress, int portAddress, int device, int write, int pc,
                  int gplAddress) override;
    CBp* TestVdp(int vdpAddress, int write, int pc, int gplAddress) override;
    CBp* TestCru(int cruAddress, int write, int pc, int gplAddress) override;

    // Run-loop lookups.  The TMS9900 loop's "BP" lines go to the execution trace, the GPL
    // loop's to both logs.
    CBp* TestPc(int pc, int gplAddress);
    CBp* TestOpcode(int opcode, int pc, int gplAddress);
    CBp* TestGplPc(int gplAddress, int portBase, int pc);
    CBp* TestGplOpcode(int opcode, int nextByte, int pc, int gplAddress);

private:
    CTraceLog& m_trace;
    CTraceLog& m_patch;
    CHitCounts& m_hits;
    BreakpointMaps& m_maps;
    CBpMachine* m_machine;
};
