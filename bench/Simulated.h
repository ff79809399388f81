#pragma once
// What tools/callgrind.sh needs of a benchmark: a fixed number of iterations when
// BENCH_ITERATIONS is set (callgrind then counts two known run lengths, and their
// difference cancels the set-up), and the simulated instructions a run executed as the
// counter "simulated" (a total, not a rate).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

inline void FixedIterations(benchmark::internal::Benchmark* b) {
    if (const char* n = std::getenv("BENCH_ITERATIONS"))
        if (const long long count = std::atoll(n); count > 0) b->Iterations(count);
}

inline void ReportSimulated(benchmark::State& state, std::uint32_t first, std::uint32_t last) {
    state.counters["simulated"] = static_cast<double>(static_cast<std::uint32_t>(last - first));
}
