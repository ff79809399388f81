// The simulated machine with the debugger's instruments on the bus: hit counting with
// empty breakpoint maps, and the execution trace writing every instruction and access.
// x_realtime is simulated time over wall time.
#include <memory>

#include "bench/InstrumentedRig.h"
#include "kelvo/engine/Disasm9900.h"

namespace {

// A loop in the scratch pad, workspace at >8300:
//   8320  0581        INC  R1
//   8322  C801 8340   MOV  R1,@>8340
//   8326  C0A0 8340   MOV  @>8340,R2
//   832A  A081        A    R1,R2
//   832C  10F9        JMP  >8320
const std::vector<std::uint16_t> kLoop = {0x0581, 0xC801, 0x8340, 0xC0A0, 0x8340, 0xA081, 0x10F9};

void Run(benchmark::State& state, bool instruments, bool traceOn, bool disassembly = false,
         bool cpuBreakpoint = false) {
    InstrumentedRig rig("kelvo_trace_bench", kLoop, 0x8320, instruments);
    if (traceOn) {
        rig.trace.m_on = 1;
        for (int s : {tsInstructions, tsCpuRead, tsCpuWrite, tsCpuValues, tsCpuPc}) rig.trace.SetSwitch(s, 1);
    }
    if (disassembly) {
        rig.trace.SetSwitch(tsDisassembly, 1);
        rig.trace.SetDisassemblers(
            [](int op, int w2, int w3, int address, int& extra, int generate) {
                return DisassembleTms9900(op, w2, w3, address, extra, generate != 0);
            },
            nullptr);
    }
    if (cpuBreakpoint) {
        // A write breakpoint on a word the loop never touches: every access is checked
        // against the map's addresses, and none leaves the fast path for its test.
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tCpuMemory;
        bp->m_key = 0xFFF00000u | 0xA000;
        bp->m_size = 1;
        bp->m_active = 1;
        bp->m_writeEnable = 1;
        rig.maps[CBp::MapIndex(CBp::tCpuMemory)].Add(std::move(bp));
    }
    if (instruments) rig.hooks.Sync(rig.context);
    rig.RunLikeTheLoop(state);
}

// The simulator's own speed, every instrument off, for comparison.
void BM_NoInstruments(benchmark::State& state) { Run(state, false, false); }
void BM_HitCountsNoBreakpoints(benchmark::State& state) { Run(state, true, false); }
void BM_HitCountsCpuBreakpointElsewhere(benchmark::State& state) { Run(state, true, false, false, true); }
void BM_ExecutionTraceOn(benchmark::State& state) { Run(state, true, true); }
void BM_ExecutionTraceWithDisassembly(benchmark::State& state) { Run(state, true, true, true); }

}  // namespace

BENCHMARK(BM_NoInstruments)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_HitCountsNoBreakpoints)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_HitCountsCpuBreakpointElsewhere)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_ExecutionTraceOn)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_ExecutionTraceWithDisassembly)->Apply(FixedIterations)->UseRealTime();
