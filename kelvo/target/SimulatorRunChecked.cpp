// The run of instructions with CPU breakpoints of known addresses, or counting by the hooks.
#include "kelvo/target/SimulatorRun.h"

template CSimulator::RunResult CSimulator::RunIn<CSimulator::FastMode::checked>(std::uint32_t, std::int64_t,
                                                                           const std::uint64_t*, CTraceLog*);
template void CSimulator::StepIn<CSimulator::FastMode::checked>();
