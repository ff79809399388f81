// Speed of the TMS9900 run loop: one Jog slice of 6000 instructions on a small loop,
// with empty breakpoint maps and with a program-counter breakpoint that never matches.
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

void JogSlice(benchmark::State& state, bool withBreakpoint) {
    TestMachine m;
    CDebuggerApp app(m.S());
    QuietShell shell;
    app.SetShell(&shell);
    app.InitInstance(m.folder.Path());
    // INC R0 / INC R0 / JMP >0100
    m.Put(0x0100, {0x0580, 0x0580, 0x10FD});
    m.Start(0x0100, 0x8300);
    if (withBreakpoint) {
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tPc;
        bp->m_key = 0xFFF00000u | 0x0200;
        bp->m_size = 1;
        bp->m_active = 1;
        app.m_bpMaps[0].Add(std::move(bp));
    }
    app.RunLoop(6000);
    for (auto _ : state) app.AgainDue(shell.last);
    state.SetItemsProcessed(state.iterations() * 6000);
}

void BM_JogSlice(benchmark::State& state) { JogSlice(state, false); }
void BM_JogSliceWithPcBreakpoint(benchmark::State& state) { JogSlice(state, true); }

}  // namespace

BENCHMARK(BM_JogSlice);
BENCHMARK(BM_JogSliceWithPcBreakpoint);
