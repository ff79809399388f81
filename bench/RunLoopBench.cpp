// Speed of the TMS9900 run loop: one Jog slice of 6000 instructions on a small loop,
// with empty breakpoint maps and with a program-counter breakpoint that never matches;
// and Run slices (20 ms of wall time each) with hit counting off and on, as x_realtime
// (simulated time over wall time); and CSimulator::Execute alone on the same programs.
#include "bench/Simulated.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/UserPrompt.h"

#include <benchmark/benchmark.h>

namespace {

// INC R0 / INC R0 / JMP >0100, for the jog; for the run, a loop of register and scratch-pad
// instructions, as the simulator's benchmark runs.
const std::initializer_list<std::uint16_t> kJogProgram = {0x0580, 0x0580, 0x10FD};
const std::initializer_list<std::uint16_t> kRunProgram = {0x0201, 0x0400, 0xC081, 0xA0C2, 0x0584, 0xC803,
                                                          0x8320, 0x0A13, 0x0601, 0x16F8, 0x10F5};

class QuietShell : public CAppShell {
public:
    void UpdateAllDocuments(bool) override {}
    void PostAgain(unsigned token, int) override { last = token; }
    bool RunTraceSetup(CTraceSetup&) override { return false; }
    void OpenUrl(const std::string&) override {}
    unsigned last = 0;
};

// The debugger on a simulated console, its program at >0100 with workspace >8300.
struct Rig {
    explicit Rig(std::initializer_list<std::uint16_t> program) {
        app.SetShell(&shell);
        app.InitInstance(m.folder.Path());
        m.Put(0x0100, program);
        m.Start(0x0100, 0x8300);
    }
    // A program-counter breakpoint at >0200, where the programs never go.
    void AddUnmatchedPcBreakpoint() {
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tPc;
        bp->m_key = 0xFFF00000u | 0x0200;
        bp->m_size = 1;
        bp->m_active = 1;
        app.m_bpMaps[0].Add(std::move(bp));
    }
    TestMachine m;
    CDebuggerApp app{m.S()};
    QuietShell shell;
};

void JogSlice(benchmark::State& state, bool withBreakpoint) {
    Rig rig(kJogProgram);
    CDebuggerApp& app = rig.app;
    QuietShell& shell = rig.shell;
    if (withBreakpoint) rig.AddUnmatchedPcBreakpoint();
    app.RunLoop(6000);
    const std::uint32_t first = rig.m.S().m_instructionCount;
    for (auto _ : state) app.AgainDue(shell.last);
    ReportSimulated(state, first, rig.m.S().m_instructionCount);
    state.SetItemsProcessed(state.iterations() * 6000);
}

void RunSlices(benchmark::State& state, bool hitCounting) {
    Rig rig(kRunProgram);
    CDebuggerApp& app = rig.app;
    QuietShell& shell = rig.shell;
    TestMachine& m = rig.m;
    if (hitCounting != app.m_hitCounts.IsEnabled()) app.m_hitCounts.SetEnabled(hitCounting);
    app.RunLoop(0);
    const std::int64_t start = m.S().m_timeNs;
    const std::uint32_t first = m.S().m_instructionCount;
    for (auto _ : state) app.AgainDue(shell.last);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(m.S().m_timeNs - start) * 1e-9, benchmark::Counter::kIsRate);
    ReportSimulated(state, first, m.S().m_instructionCount);
}

// CSimulator::Execute alone, 6000 instructions an iteration, in the debugger's context as a
// slice leaves it: what the slices' own work is measured against.  pcBreakpoint: the Jog
// slice's breakpoint that never matches, its addresses handed to Execute as the run loop does.
void ExecuteCounts(benchmark::State& state, std::initializer_list<std::uint16_t> program, bool hitCounting,
                   bool pcBreakpoint) {
    Rig rig(program);
    CDebuggerApp& app = rig.app;
    TestMachine& m = rig.m;
    if (pcBreakpoint) rig.AddUnmatchedPcBreakpoint();
    if (hitCounting != app.m_hitCounts.IsEnabled()) app.m_hitCounts.SetEnabled(hitCounting);
    app.RunLoop(1);  // a walk's step, and its "AGAIN" brings the context up to date
    app.AgainDue(rig.shell.last);
    const std::uint64_t* pcStops = pcBreakpoint ? app.m_bpMaps[0].LowBits() : nullptr;
    const std::uint32_t first = m.S().m_instructionCount;
    for (auto _ : state) benchmark::DoNotOptimize(m.S().Execute(6000, INT64_MAX, pcStops));
    ReportSimulated(state, first, m.S().m_instructionCount);
    state.SetItemsProcessed(state.iterations() * 6000);
}

void BM_ExecuteJogProgram(benchmark::State& state) { ExecuteCounts(state, kJogProgram, false, false); }
void BM_ExecuteJogProgramPcStops(benchmark::State& state) { ExecuteCounts(state, kJogProgram, false, true); }
void BM_ExecuteRunProgram(benchmark::State& state) { ExecuteCounts(state, kRunProgram, false, false); }
void BM_ExecuteRunProgramHitCounting(benchmark::State& state) { ExecuteCounts(state, kRunProgram, true, false); }

void BM_JogSlice(benchmark::State& state) { JogSlice(state, false); }
void BM_RunSlice(benchmark::State& state) { RunSlices(state, false); }
void BM_RunSliceHitCounting(benchmark::State& state) { RunSlices(state, true); }
void BM_JogSliceWithPcBreakpoint(benchmark::State& state) { JogSlice(state, true); }

}  // namespace

BENCHMARK(BM_JogSlice)->Apply(FixedIterations);
BENCHMARK(BM_JogSliceWithPcBreakpoint)->Apply(FixedIterations);
BENCHMARK(BM_RunSlice)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_RunSliceHitCounting)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_ExecuteJogProgram)->Apply(FixedIterations);
BENCHMARK(BM_ExecuteJogProgramPcStops)->Apply(FixedIterations);
BENCHMARK(BM_ExecuteRunProgram)->Apply(FixedIterations);
BENCHMARK(BM_ExecuteRunProgramHitCounting)->Apply(FixedIterations);
