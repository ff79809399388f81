// The run of instructions with the execution trace the bus writes itself.
#include "kelvo/target/SimulatorRun.h"

template CSimulator::RunResult CSimulator::RunIn<CSimulator::FastMode::traced>(std::uint32_t, std::int64_t,
                                                                           const std::uint64_t*, CTraceLog*);
template void CSimulator::StepIn<CSimulator::FastMode::traced>();
