// The single step of the counting mode, apart from its run: the run's file keeps host
// registers for the run's own values (SimulatorRunHits.cpp), which a step, holding its
// values for one instruction only, allocates better itself.
#include "kelvo/target/SimulatorRun.h"

template void CSimulator::StepIn<CSimulator::FastMode::hits>();
