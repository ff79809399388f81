// Speed of the TMS9900 run loop: one Jog slice of 6000 instructions on a small loop,
// with empty breakpoint maps and with a program-counter breakpoint that never matches;
// and Run slices (20 ms of wall time each) with hit counting off and on, as x_realtime
// (simulated time over wall time).
#include "bench/Simulated.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/UserPrompt.h"

#include <benchmark/benchmark.h>

namespace {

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
    TestMachine m;
    CDebuggerApp app{m.S()};
    QuietShell shell;
};

void JogSlice(benchmark::State& state, bool withBreakpoint) {
    // INC R0 / INC R0 / JMP >0100
    Rig rig({0x0580, 0x0580, 0x10FD});
    CDebuggerApp& app = rig.app;
    QuietShell& shell = rig.shell;
    if (withBreakpoint) {
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tPc;
        bp->m_key = 0xFFF00000u | 0x0200;
        bp->m_size = 1;
        bp->m_active = 1;
        app.m_bpMaps[0].Add(std::move(bp));
    }
    app.RunLoop(6000);
    const std::uint32_t first = rig.m.S().m_instructionCount;
    for (auto _ : state) app.AgainDue(shell.last);
    ReportSimulated(state, first, rig.m.S().m_instructionCount);
    state.SetItemsProcessed(state.iterations() * 6000);
}

void RunSlices(benchmark::State& state, bool hitCounting) {
    // A loop of register and scratch-pad instructions, as the simulator's benchmark runs.
    Rig rig({0x0201, 0x0400, 0xC081, 0xA0C2, 0x0584, 0xC803, 0x8320, 0x0A13, 0x0601, 0x16F8, 0x10F5});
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

void BM_JogSlice(benchmark::State& state) { JogSlice(state, false); }
void BM_RunSlice(benchmark::State& state) { RunSlices(state, false); }
void BM_RunSliceHitCounting(benchmark::State& state) { RunSlices(state, true); }
void BM_JogSliceWithPcBreakpoint(benchmark::State& state) { JogSlice(state, true); }

}  // namespace

BENCHMARK(BM_JogSlice)->Apply(FixedIterations);
BENCHMARK(BM_JogSliceWithPcBreakpoint)->Apply(FixedIterations);
BENCHMARK(BM_RunSlice)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_RunSliceHitCounting)->Apply(FixedIterations)->UseRealTime();
