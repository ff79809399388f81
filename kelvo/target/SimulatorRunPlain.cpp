// The run of instructions with no instrument on the fast path's memory.
#include "kelvo/target/SimulatorRun.h"

template CSimulator::RunResult CSimulator::RunIn<CSimulator::FastMode::plain>(std::uint32_t, std::int64_t,
                                                                           const std::uint64_t*, CTraceLog*);
template void CSimulator::StepIn<CSimulator::FastMode::plain>();
