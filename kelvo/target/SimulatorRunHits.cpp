// The run of instructions with the debugger's hit counters counting straight.
#include "kelvo/target/SimulatorRun.h"

template CSimulator::RunResult CSimulator::RunIn<CSimulator::FastMode::hits>(std::uint32_t, std::int64_t,
                                                                           const std::uint64_t*, CTraceLog*);
template void CSimulator::StepIn<CSimulator::FastMode::hits>();
