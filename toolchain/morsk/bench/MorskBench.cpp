// Throughput of a whole two-pass assembly, in-process, of a generated GPL source.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "toolchain/morsk/Morsk.h"

namespace {

// Each block is five statements under its own label, so the symbol count grows with the input. The
// stream closes on return, which puts the whole file on disk before the caller assembles it.
std::filesystem::path WriteSource(int lines) {
    const auto dir = std::filesystem::temp_directory_path() / "morsk_bench";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "bench.gpl");
    out << ".define PTR >8320\n  DEF START\nSTART:\n";
    for (int i = 0; i < lines; ++i) {
        out << "L" << i << ": ST >20,@>8300\n"
            << "  DST L" << i << ",@PTR\n"
            << "  MOVE >10,G@L" << i << ",V@>0300\n"
            << "  CLR V@>1000(@>8304)\n"
            << "  BR G@START\n";
    }
    return dir;
}

// The source is written once, outside the timed loop. Fresh streams and a fresh CMorsk keep one
// iteration's output and symbols out of the next.
void BM_AssembleSource(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const auto dir = WriteSource(blocks);
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out, err;
        morsk::CMorsk morsk(in, out, err, dir);
        benchmark::DoNotOptimize(morsk.Run({"bench.gpl"}));
    }
    // Five statements a block: 200 blocks count as 1000 items.
    state.SetItemsProcessed(state.iterations() * blocks * 5);
}
BENCHMARK(BM_AssembleSource)->Arg(200)->Arg(2000);

}  // namespace
