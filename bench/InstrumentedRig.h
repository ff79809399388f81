#pragma once
// A simulated console with the debugger's instruments on its bus, as a run sees them: the
// two logs (open, off), the hit counters, empty breakpoint maps and the hooks between
// them.  A program of words is placed at an address and started there with workspace
// >8300; RunLikeTheLoop times what the run loop does.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/Simulated.h"
#include "kelvo/target/BpSimulator.h"
#include "kelvo/target/DebugHooks.h"
#include "kelvo/target/HitCounts.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/TraceLog.h"

struct InstrumentedRig {
    // instruments: the hooks are the bus's and the hit counters count; else the bus runs
    // with its default context (everything off).
    InstrumentedRig(const char* name, const std::vector<std::uint16_t>& program, int at, bool instruments)
        : dir(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()))),
          sim((std::filesystem::create_directories(dir), dir)),
          machine(sim),
          hooks(trace, patch, hits, maps, &machine) {
        trace.Open((dir / "Trace.txt").string(), 65536, 1);
        patch.Open((dir / "Patch.txt").string(), 65536, 0);
        trace.SetSource(&machine);
        hits.SetEnabled(instruments);
        for (std::size_t i = 0; i < program.size(); ++i)
            sim.WriteMemory(at + 2 * static_cast<int>(i), program[i], nullptr);
        sim.m_wp = 0x8300;
        sim.m_pc = static_cast<std::uint16_t>(at);
        if (instruments) {
            sim.SetContext(&context);
            hooks.Sync(context);
        }
    }
    ~InstrumentedRig() {
        sim.SetContext(nullptr);
        trace.Close();
        patch.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // What a run does: its instructions go through Execute, a thousand to an iteration,
    // with the trace's PC line before each when the trace is on and the PC breakpoints
    // looked up where the PC map may hold one, as the debugger's run loop does.
    // Reports x_realtime, simulated time over wall time.
    void RunLikeTheLoop(benchmark::State& state) {
        const std::int64_t start = sim.m_timeNs;
        const std::uint32_t first = sim.m_instructionCount;
        CTraceLog* const log = trace.Wants(tsInstructions) ? &trace : nullptr;
        const CBreakpointMap& pcMap = maps[CBp::MapIndex(CBp::tPc)];
        const std::uint64_t* const pcStops = pcMap.IsEmpty() ? nullptr : pcMap.LowBits();
        for (auto _ : state) {
            for (std::uint32_t done = 0; done < kPerIteration;) {
                const CSimulator::ExecuteResult r = sim.Execute(kPerIteration - done, INT64_MAX, pcStops, log);
                done += r.ran;
                if (r.why == CSimulator::executePc) benchmark::DoNotOptimize(hooks.TestPc(sim.m_pc, -1));
            }
        }
        const double simulatedSeconds = static_cast<double>(sim.m_timeNs - start) * 1e-9;
        state.counters["x_realtime"] = benchmark::Counter(simulatedSeconds, benchmark::Counter::kIsRate);
        ReportSimulated(state, first, sim.m_instructionCount);
    }
    static constexpr std::uint32_t kPerIteration = 1000;

    std::filesystem::path dir;
    CSimulator sim;
    CBpSimulator machine;
    CTraceLog trace, patch;
    CHitCounts hits;
    BreakpointMaps maps;
    CDebugContext context;
    CDebugHooks hooks;
};
