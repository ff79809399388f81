// A loop in the 32K memory expansion: code and memory operands on the 8-bit bus with its
// wait states, breakpoints obeyed with empty maps and hit counting on, as a run does it.
// x_realtime is simulated time over wall time.
#include "bench/InstrumentedRig.h"

namespace {

// Workspace at >8300:
//   A000  0581        INC  R1
//   A002  C801 A200   MOV  R1,@>A200
//   A006  C0A0 A200   MOV  @>A200,R2
//   A00A  A802 A202   A    R2,@>A202
//   A00E  10F8        JMP  >A000
const std::vector<std::uint16_t> kLoop = {0x0581, 0xC801, 0xA200, 0xC0A0, 0xA200, 0xA802, 0xA202, 0x10F8};

void Run(benchmark::State& state, bool instruments) {
    InstrumentedRig("kelvo_cards_bench", kLoop, 0xA000, instruments).RunLikeTheLoop(state);
}

void BM_Loop32kHitCounting(benchmark::State& state) { Run(state, true); }
void BM_Loop32kNoInstruments(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(BM_Loop32kHitCounting)->UseRealTime();
BENCHMARK(BM_Loop32kNoInstruments)->UseRealTime();
