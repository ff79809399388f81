// Simulated clock rate of the TMS9900 interpreter, as a multiple of a real console
// (3 MHz): a loop of register and scratch-pad instructions in console ROM with its
// workspace in the scratch pad: every instrument off, the debugger's hit counting on
// (breakpoints obeyed, empty maps, logs off), and every switch on with empty hooks; run
// through Execute as the debugger runs, and as single steps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/Simulated.h"
#include "kelvo/target/BpSimulator.h"
#include "kelvo/target/BreakpointMap.h"
#include "kelvo/target/DebugHooks.h"
#include "kelvo/target/HitCounts.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/TraceLog.h"

namespace {

// LOOP at >0100, workspace >8300:
//   0100  0201 0400        START LI   R1,>0400
//   0104  C081             AGAIN MOV  R1,R2
//   0106  A0C2                   A    R2,R3
//   0108  0584                   INC  R4
//   010A  C803 8320              MOV  R3,@>8320
//   010E  0A13                   SLA  R3,1
//   0110  0601                   DEC  R1
//   0112  16F8                   JNE  AGAIN
//   0114  10F5                   JMP  START
const std::vector<std::uint16_t> kLoop = {0x0201, 0x0400, 0xC081, 0xA0C2, 0x0584, 0xC803,
                                          0x8320, 0x0A13, 0x0601, 0x16F8, 0x10F5};
// The ports, as the GPL interpreter and screen output use them:
//   0100  D060 9800        AGAIN MOVB @>9800,R1   (GROM data)
//   0104  D801 8C00              MOVB R1,@>8C00   (VDP data)
//   0108  10FB                   JMP  AGAIN
const std::vector<std::uint16_t> kPortLoop = {0xD060, 0x9800, 0xD801, 0x8C00, 0x10FB};

class EmptyHooks : public CBusHooks {};

struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kelvo_sim_bench_" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

enum class Instruments { off, emptyHooksLogging, hitCounting };

enum class Roster { full, withoutIdeAndUsbsm };

// How the loop is driven: by Execute, as the debugger's run loops do, or one
// ExecuteInstruction call per instruction, as single steps and the PIO link do.
enum class Drive { execute, singleSteps };

void RunLoop(benchmark::State& state, Instruments instruments, const std::vector<std::uint16_t>& program = kLoop,
             Roster roster = Roster::full, Drive drive = Drive::execute) {
    Folder folder;
    CSimulator sim(folder.path);
    // The machine as it was before the IDE and USB-SM cards joined it, to compare with.
    if (roster == Roster::withoutIdeAndUsbsm) {
        sim.InstallDevice(CSimulator::slotIde, nullptr);
        sim.InstallDevice(CSimulator::slotUsbsm, nullptr);
    }
    ByteString code;
    for (std::uint16_t w : program) {
        code.push_back(static_cast<std::uint8_t>(w >> 8));
        code.push_back(static_cast<std::uint8_t>(w));
    }
    sim.WriteDeviceMemory(code, 0, 0x0100, static_cast<int>(code.size()), 8, -1);
    EmptyHooks hooks;
    CDebugContext ctx;
    ctx.m_pHooks = &hooks;
    ctx.m_traceOn = ctx.m_patchOn = ctx.m_hitCounting = instruments == Instruments::emptyHooksLogging;
    // The debugger's own hooks: hit counting on, breakpoints obeyed with empty maps, the
    // logs closed and off.
    CTraceLog trace, patch;
    CHitCounts hits;
    BreakpointMaps maps;
    CBpSimulator machine(sim);
    CDebugHooks debugHooks(trace, patch, hits, maps, &machine);
    if (instruments == Instruments::hitCounting) {
        hits.SetEnabled(true);
        debugHooks.Sync(ctx);
    }
    sim.SetContext(&ctx);
    sim.m_pc = 0x0100;
    sim.m_wp = 0x8300;
    const std::int64_t start = sim.m_cycles;
    const std::uint32_t first = sim.m_instructionCount;
    for (auto _ : state) {
        if (drive == Drive::execute)
            benchmark::DoNotOptimize(sim.Execute(1000).ran);
        else
            for (int i = 0; i < 1000; ++i) sim.ExecuteInstruction();
    }
    const double cycles = static_cast<double>(sim.m_cycles - start);
    state.counters["x_realtime"] = benchmark::Counter(cycles / 3e6, benchmark::Counter::kIsRate);
    state.counters["instructions"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                                                        benchmark::Counter::kIsRate);
    ReportSimulated(state, first, sim.m_instructionCount);
    sim.SetContext(nullptr);
}

void BM_ScratchPadLoop(benchmark::State& state) { RunLoop(state, Instruments::off); }
void BM_ScratchPadLoopHitCounting(benchmark::State& state) { RunLoop(state, Instruments::hitCounting); }
void BM_PortLoopHitCounting(benchmark::State& state) { RunLoop(state, Instruments::hitCounting, kPortLoop); }
void BM_ScratchPadLoopSingleSteps(benchmark::State& state) {
    RunLoop(state, Instruments::off, kLoop, Roster::full, Drive::singleSteps);
}
void BM_ScratchPadLoopHitCountingSingleSteps(benchmark::State& state) {
    RunLoop(state, Instruments::hitCounting, kLoop, Roster::full, Drive::singleSteps);
}
void BM_ScratchPadLoopWithoutIdeAndUsbsm(benchmark::State& state) {
    RunLoop(state, Instruments::off, kLoop, Roster::withoutIdeAndUsbsm);
}
void BM_ScratchPadLoopHitCountingWithoutIdeAndUsbsm(benchmark::State& state) {
    RunLoop(state, Instruments::hitCounting, kLoop, Roster::withoutIdeAndUsbsm);
}
// Every instrument switch on, with hooks that do nothing: the cost of the bus's general
// instrument path alone.
void BM_ScratchPadLoopLoggingAndCounting(benchmark::State& state) {
    RunLoop(state, Instruments::emptyHooksLogging);
}

}  // namespace

BENCHMARK(BM_ScratchPadLoop)->Apply(FixedIterations);
BENCHMARK(BM_ScratchPadLoopHitCounting)->Apply(FixedIterations);
BENCHMARK(BM_PortLoopHitCounting)->Apply(FixedIterations);
BENCHMARK(BM_ScratchPadLoopSingleSteps)->Apply(FixedIterations);
BENCHMARK(BM_ScratchPadLoopHitCountingSingleSteps)->Apply(FixedIterations);
BENCHMARK(BM_ScratchPadLoopWithoutIdeAndUsbsm)->Apply(FixedIterations);
BENCHMARK(BM_ScratchPadLoopHitCountingWithoutIdeAndUsbsm)->Apply(FixedIterations);
BENCHMARK(BM_ScratchPadLoopLoggingAndCounting)->Apply(FixedIterations);
