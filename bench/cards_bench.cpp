// A loop in the 32K memory expansion: code and memory operands on the 8-bit bus with its
// wait states, breakpoints obeyed with empty maps and hit counting on, as a run does it.
// x_realtime is simulated time over wall time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "kelvo/target/BpSimulator.h"
#include "kelvo/target/DebugHooks.h"
#include "kelvo/target/HitCounts.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/TraceLog.h"

namespace {

// Workspace at >8300:
//   A000  0581        INC  R1
//   A002  C801 A200   MOV  R1,@>A200
//   A006  C0A0 A200   MOV  @>A200,R2
//   A00A  A802 A202   A    R2,@>A202
//   A00E  10F8        JMP  >A000
constexpr std::uint16_t kLoop[] = {0x0581, 0xC801, 0xA200, 0xC0A0, 0xA200, 0xA802, 0xA202, 0x10F8};

struct Rig {
    explicit Rig(bool instruments)
        : dir(std::filesystem::temp_directory_path() / ("kelvo_cards_bench_" + std::to_string(::getpid()))),
          sim((std::filesystem::create_directories(dir), dir)),
          machine(sim),
          hooks(trace, patch, hits, maps, &machine) {
        trace.Open((dir / "Trace.txt").string(), 65536, 1);
        patch.Open((dir / "Patch.txt").string(), 65536, 0);
        trace.SetSource(&machine);
        hits.SetEnabled(instruments);
        for (std::size_t i = 0; i < std::size(kLoop); ++i)
            sim.WriteMemory(0xA000 + 2 * static_cast<int>(i), kLoop[i], nullptr);
        sim.m_wp = 0x8300;
        sim.m_pc = 0xA000;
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

void Run(benchmark::State& state, bool instruments) {
    Rig rig(instruments);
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

void BM_Loop32kHitCounting(benchmark::State& state) { Run(state, true); }
void BM_Loop32kNoInstruments(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(BM_Loop32kHitCounting)->UseRealTime();
BENCHMARK(BM_Loop32kNoInstruments)->UseRealTime();
