// Simulated clock rate of the TMS9900 interpreter, as a multiple of a real console
// (3 MHz): a loop of register and scratch-pad instructions in console ROM with its
// workspace in the scratch pad: every instrument off, the debugger's hit counting on
// (breakpoints obeyed, empty maps, logs off), and every switch on with empty hooks; run
// through Execute as the debugger runs, and as single steps; and the same loop on a
// yardstick of the plainest interpreter (ReferenceTms9900.h), alone and in turn with the
// simulator in one process for the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "bench/ReferenceTms9900.h"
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

// The simulator set up to run a program at >0100 with workspace >8300, instruments as
// asked.
struct LoopRig {
    LoopRig(Instruments instruments, const std::vector<std::uint16_t>& program, Roster roster)
        : sim(folder.path), machine(sim), debugHooks(trace, patch, hits, maps, &machine) {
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
        ctx.m_pHooks = &hooks;
        ctx.m_traceOn = ctx.m_patchOn = ctx.m_hitCounting = instruments == Instruments::emptyHooksLogging;
        // The debugger's own hooks: hit counting on, breakpoints obeyed with empty maps, the
        // logs closed and off.
        if (instruments == Instruments::hitCounting) {
            hits.SetEnabled(true);
            debugHooks.Sync(ctx);
        }
        sim.SetContext(&ctx);
        sim.m_pc = 0x0100;
        sim.m_wp = 0x8300;
    }
    ~LoopRig() { sim.SetContext(nullptr); }

    Folder folder;
    CSimulator sim;
    EmptyHooks hooks;
    CDebugContext ctx;
    CTraceLog trace, patch;
    CHitCounts hits;
    BreakpointMaps maps;
    CBpSimulator machine;
    CDebugHooks debugHooks;
};

void RunLoop(benchmark::State& state, Instruments instruments, const std::vector<std::uint16_t>& program = kLoop,
             Roster roster = Roster::full, Drive drive = Drive::execute) {
    LoopRig rig(instruments, program, roster);
    CSimulator& sim = rig.sim;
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
}

// The yardstick (ReferenceTms9900.h) on the same program, from the same start.
void StartReference(CReferenceTms9900& ref, bool counting) {
    ref.Load(0x0100, kLoop);
    ref.pc = 0x0100;
    ref.wp = 0x8300;
    ref.counting = counting;
}

void RunReference(benchmark::State& state, bool counting) {
    CReferenceTms9900 ref;
    StartReference(ref, counting);
    for (auto _ : state) {
        ref.Run(1000);
        benchmark::DoNotOptimize(ref.cycles);
    }
    state.counters["instructions"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                                                        benchmark::Counter::kIsRate);
    ReportSimulated(state, 0, ref.instructions);
}

// The simulator and the yardstick in turn, a slice of each per iteration, each timed on its
// own: whatever the machine's load does to one it does to the other within a few
// microseconds, so their ratio holds where each figure alone swings.  Before timing, both
// run the same instructions and must agree on the cycles (the yardstick counts as the
// console's memory does) and on the hit counts of the loop's words.
void AgainstReference(benchmark::State& state, Instruments instruments) {
    const bool counting = instruments == Instruments::hitCounting;
    LoopRig rig(instruments, kLoop, Roster::full);
    CSimulator& sim = rig.sim;
    CReferenceTms9900 ref;
    StartReference(ref, counting);
    const std::int64_t cycles0 = sim.m_cycles;
    sim.Execute(10000);
    ref.Run(10000);
    if (sim.m_cycles - cycles0 != ref.cycles || sim.m_pc != ref.pc) {
        state.SkipWithError("the yardstick does not run as the simulator does");
        return;
    }
    if (counting)
        for (int a = 0x0100; a < 0x0116; a += 2)
            for (int set = 0; set < 3; ++set)
                if (rig.hits.Get(CHitCounts::sCpu, a, set == 0, set == 1, set == 2) !=
                    (set == 0 ? ref.readHits : set == 1 ? ref.writeHits : ref.executeHits)[a >> 1]) {
                    state.SkipWithError("the yardstick counts otherwise than the simulator");
                    return;
                }
    // The thread's own processor time: a slice during which the machine's other work took
    // the core is not counted against either.
    auto now = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    constexpr std::uint32_t kSlice = 10000;
    double k = 0, r = 0;
    for (auto _ : state) {
        const double t0 = now();
        for (std::uint32_t done = 0; done < kSlice; done += 1000) benchmark::DoNotOptimize(sim.Execute(1000).ran);
        const double t1 = now();
        ref.Run(kSlice);
        benchmark::DoNotOptimize(ref.cycles);
        const double t2 = now();
        k += t1 - t0;
        r += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations()) * kSlice;
    state.counters["kelvo_Mips"] = n / k * 1e-6;
    state.counters["reference_Mips"] = n / r * 1e-6;
    state.counters["ratio"] = r / k;  // the simulator's speed as a part of the yardstick's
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
void BM_ReferenceScratchPadLoop(benchmark::State& state) { RunReference(state, false); }
void BM_ReferenceScratchPadLoopHitCounting(benchmark::State& state) { RunReference(state, true); }
// Run pinned to one core (taskset -c N) for a steady ratio.
void BM_ScratchPadLoopAgainstReference(benchmark::State& state) { AgainstReference(state, Instruments::off); }
void BM_ScratchPadLoopHitCountingAgainstReference(benchmark::State& state) {
    AgainstReference(state, Instruments::hitCounting);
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
BENCHMARK(BM_ReferenceScratchPadLoop)->Apply(FixedIterations);
BENCHMARK(BM_ReferenceScratchPadLoopHitCounting)->Apply(FixedIterations);
BENCHMARK(BM_ScratchPadLoopAgainstReference)->MinTime(2.0);
BENCHMARK(BM_ScratchPadLoopHitCountingAgainstReference)->MinTime(2.0);
