// The simulated machine with the debugger's instruments on the bus: hit counting with
// empty breakpoint maps, and the execution trace writing every instruction and access.
// x_realtime is simulated time over wall time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "kelvo/engine/Disasm9900.h"
#include "kelvo/target/BpSimulator.h"
#include "kelvo/target/DebugHooks.h"
#include "kelvo/target/HitCounts.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/TraceLog.h"

namespace {

// A loop in the scratch pad, workspace at >8300:
//   8320  0581        INC  R1
//   8322  C801 8340   MOV  R1,@>8340
//   8326  C0A0 8340   MOV  @>8340,R2
//   832A  A081        A    R1,R2
//   832C  10F9        JMP  >8320
constexpr std::uint16_t kLoop[] = {0x0581, 0xC801, 0x8340, 0xC0A0, 0x8340, 0xA081, 0x10F9};

struct Rig {
    Rig(bool instruments, bool traceOn, bool disassembly)
        : dir(std::filesystem::temp_directory_path() / ("kelvo_trace_bench_" + std::to_string(::getpid()))),
          sim((std::filesystem::create_directories(dir), dir)),
          machine(sim),
          hooks(trace, patch, hits, maps, &machine) {
        trace.Open((dir / "Trace.txt").string(), 65536, 1);
        patch.Open((dir / "Patch.txt").string(), 65536, 0);
        trace.SetSource(&machine);
        if (traceOn) {
            trace.m_on = 1;
            for (int s : {tsInstructions, tsCpuRead, tsCpuWrite, tsCpuValues, tsCpuPc})
                trace.SetSwitch(s, 1);
        }
        if (disassembly) {
            trace.SetSwitch(tsDisassembly, 1);
            trace.SetDisassemblers(
                [](int op, int w2, int w3, int address, int& extra, int generate) {
                    return DisassembleTms9900(op, w2, w3, address, extra, generate != 0);
                },
                nullptr);
        }
        hits.SetEnabled(instruments);
        for (std::size_t i = 0; i < std::size(kLoop); ++i)
            sim.WriteMemory(0x8320 + 2 * static_cast<int>(i), kLoop[i], nullptr);
        sim.m_wp = 0x8300;
        sim.m_pc = 0x8320;
        if (instruments) {
            sim.SetContext(&context);
            hooks.Sync(context);
        }
    }
    ~Rig() {
        sim.SetContext(nullptr);
        trace.Close();
        patch.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir;
    CSimulator sim;
    CBpSimulator machine;
    CTraceLog trace, patch;
    CHitCounts hits;
    BreakpointMaps maps;
    CDebugContext context;
    CDebugHooks hooks;
};

void Run(benchmark::State& state, bool instruments, bool traceOn, bool disassembly = false,
         bool cpuBreakpoint = false) {
    Rig rig(instruments, traceOn, disassembly);
    if (cpuBreakpoint) {
        // A write breakpoint on a word the loop never touches: every access then takes the
        // bus's general path and its breakpoint test.
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tCpuMemory;
        bp->m_key = 0xFFF00000u | 0xA000;
        bp->m_size = 1;
        bp->m_active = 1;
        bp->m_writeEnable = 1;
        rig.maps[CBp::MapIndex(CBp::tCpuMemory)].Add(std::move(bp));
        rig.hooks.Sync(rig.context);
    }
    const std::int64_t start = rig.sim.m_timeNs;
    for (auto _ : state) {
        // What the run loop does per instruction: log the PC, execute, look up PC breakpoints.
        rig.trace.LogInstruction(rig.sim.m_pc);
        rig.sim.ExecuteInstruction();
        benchmark::DoNotOptimize(rig.hooks.TestPc(rig.sim.m_pc, -1));
    }
    const double simulatedSeconds = static_cast<double>(rig.sim.m_timeNs - start) * 1e-9;
    state.counters["x_realtime"] = benchmark::Counter(simulatedSeconds, benchmark::Counter::kIsRate);
}

// The simulator's own speed, every instrument off, for comparison.
void BM_NoInstruments(benchmark::State& state) { Run(state, false, false); }
void BM_HitCountsNoBreakpoints(benchmark::State& state) { Run(state, true, false); }
void BM_HitCountsCpuBreakpointElsewhere(benchmark::State& state) { Run(state, true, false, false, true); }
void BM_ExecutionTraceOn(benchmark::State& state) { Run(state, true, true); }
void BM_ExecutionTraceWithDisassembly(benchmark::State& state) { Run(state, true, true, true); }

}  // namespace

BENCHMARK(BM_NoInstruments)->UseRealTime();
BENCHMARK(BM_HitCountsNoBreakpoints)->UseRealTime();
BENCHMARK(BM_HitCountsCpuBreakpointElsewhere)->UseRealTime();
BENCHMARK(BM_ExecutionTraceOn)->UseRealTime();
BENCHMARK(BM_ExecutionTraceWithDisassembly)->UseRealTime();
