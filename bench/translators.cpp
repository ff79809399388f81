// The execution trace disassembles every executed instruction, so the disassemblers sit
// on the run loop's path whenever tracing is on.
#include <benchmark/benchmark.h>

#include <vector>

#include "kelvo/engine/Asm9900.h"
#include "kelvo/engine/Disasm9900.h"
#include "kelvo/engine/DisasmGpl.h"

static void BM_DisassembleTms9900(benchmark::State& state) {
    int op = 0;
    for (auto _ : state) {
        int extra = 0;
        benchmark::DoNotOptimize(DisassembleTms9900(op, 0x8300, 0x1234, 0xA000, extra, false));
        // The step is odd, so the opcode takes all 65536 values before one repeats: >0000, >0101
        // and so on to >FFFF, then >0100.
        op = (op + 0x0101) & 0xFFFF;
    }
}
BENCHMARK(BM_DisassembleTms9900);

static void BM_DisassembleGpl(benchmark::State& state) {
    std::vector<std::uint8_t> bytes(33, 0x8F);
    int op = 0;
    for (auto _ : state) {
        // The cast keeps the low byte, so the opcode runs from 0 to 255 and starts again, while
        // the 32 bytes after it stay >8F.
        bytes[0] = static_cast<std::uint8_t>(op++);
        int length = 0, depth = 0;
        benchmark::DoNotOptimize(DisassembleGpl(bytes, 0x6000, length, depth, false));
    }
}
BENCHMARK(BM_DisassembleGpl);

static void BM_AssembleTms9900(benchmark::State& state) {
    // One fixed line with an indexed and an auto-increment operand.
    for (auto _ : state)
        benchmark::DoNotOptimize(AssembleTms9900("MOV @>8300(R1),*R2+", 0xA000));
}
BENCHMARK(BM_AssembleTms9900);
