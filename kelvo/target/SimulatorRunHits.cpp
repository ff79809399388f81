// The run of instructions with the debugger's hit counters counting straight.
#include <cstdint>

// PC, WP and the hit counters' block of the run in host registers (SimulatorRun.h, CPinned),
// with gcc on x86-64: declared before any function of this file, which then leaves the
// registers to them.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
register std::uint64_t g_runPc asm("r10");
register std::uint64_t g_runWp asm("r11");
register std::uint64_t g_runBlock asm("r9");
#define KELVO_RUN_PINNED_PC g_runPc
#define KELVO_RUN_PINNED_WP g_runWp
#define KELVO_RUN_PINNED_BLOCK g_runBlock
#endif

#include "kelvo/target/SimulatorRun.h"

template CSimulator::RunResult CSimulator::RunIn<CSimulator::FastMode::hits>(std::uint32_t, std::int64_t,
                                                                           const std::uint64_t*, CTraceLog*);
