#!/usr/bin/env bash
# Host instructions per simulated instruction of the simulator's benchmark loops, counted by
# valgrind, which the load of a shared machine does not move (wall-clock figures swing by
# a factor of two); with them the data reads and writes and the mispredicted branches
# (indirect ones in brackets) per simulated instruction, in cachegrind's model of the
# caches and branch predictors.  Each benchmark runs twice, with a short and a long fixed
# number of iterations (BENCH_ITERATIONS, see bench/Simulated.h); the difference of the
# counts over the difference of the simulated instructions cancels the set-up.  The
# yardstick (bench/ReferenceTms9900.h) runs the scratch-pad loop for comparison.
#   tools/callgrind.sh            every loop below
#   tools/callgrind.sh REGEX      only the benchmarks whose name matches
# Needs valgrind and the benchmarks built (./test or cmake --build build).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BENCH="${BENCH_DIR:-$ROOT/build/bench}"  # BENCH_DIR: another build's bench/
command -v valgrind >/dev/null || { echo "tools/callgrind.sh needs valgrind (apt-get install valgrind)"; exit 1; }
filter="${1:-.}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# program, benchmark, short and long iteration counts (an iteration of sim_bench and of the
# rig loops is 1000 instructions, of a Jog slice and an Execute loop 6000, of a Run slice
# 20 ms).
loops=(
  "sim_bench BM_ScratchPadLoop 20 60"
  "sim_bench BM_ScratchPadLoopHitCounting 20 60"
  "sim_bench BM_ReferenceScratchPadLoop 20 60"
  "sim_bench BM_ReferenceScratchPadLoopHitCounting 20 60"
  "sim_bench BM_PortLoopHitCounting 20 60"
  "sim_bench BM_ScratchPadLoopSingleSteps 20 60"
  "sim_bench BM_ScratchPadLoopHitCountingSingleSteps 20 60"
  "cards_bench BM_Loop32kHitCounting 20 60"
  "cards_bench BM_Loop32kNoInstruments 20 60"
  "trace_bench BM_NoInstruments 20 60"
  "trace_bench BM_HitCountsNoBreakpoints 20 60"
  "trace_bench BM_HitCountsCpuBreakpointElsewhere 20 60"
  "trace_bench BM_ExecutionTraceOn 5 15"
  "trace_bench BM_ExecutionTraceWithDisassembly 5 15"
  "RunLoopBench BM_JogSlice 3 9"
  "RunLoopBench BM_JogSliceWithPcBreakpoint 3 9"
  "RunLoopBench BM_RunSlice 2 6"
  "RunLoopBench BM_RunSliceHitCounting 2 6"
  "RunLoopBench BM_ExecuteJogProgram 3 9"
  "RunLoopBench BM_ExecuteJogProgramPcStops 3 9"
  "RunLoopBench BM_ExecuteRunProgram 3 9"
  "RunLoopBench BM_ExecuteRunProgramHitCounting 3 9"
)

# One run: prints "simulated-instructions" and the counts of cachegrind's events.
events="Ir Dr Dw Bcm Bim"
measure() {
  local program="$1" name="$2" iterations="$3" out="$work/out.$RANDOM"
  BENCH_ITERATIONS="$iterations" valgrind --tool=cachegrind --cache-sim=yes --branch-sim=yes \
    --cachegrind-out-file="$out" \
    "$BENCH/bench_$program" --benchmark_filter="^$name(/|$)" --benchmark_format=json \
    >"$out.json" 2>"$out.log" || { cat "$out.log" >&2; exit 1; }
  python3 - "$out" "$out.json" $events <<'PY'
import json, sys
names = totals = None
for line in open(sys.argv[1]):
    if line.startswith("events:"):
        names = line.split()[1:]
    elif line.startswith("summary:"):
        totals = dict(zip(names, map(int, line.split()[1:])))
runs = json.load(open(sys.argv[2]))["benchmarks"]
print(int(runs[0]["simulated"]), *(totals.get(e, 0) for e in sys.argv[3:]))
PY
}

printf '%-16s %-42s %9s %7s %7s %s\n' program benchmark "host/sim" "reads" "writes" "mispredicted (indirect)"
for entry in "${loops[@]}"; do
  read -r program name short long <<<"$entry"
  [[ "$name" =~ $filter ]] || continue
  one="$(measure "$program" "$name" "$short")"
  two="$(measure "$program" "$name" "$long")"
  python3 - "$program" "$name" $one $two <<'PY'
import sys
program, name = sys.argv[1:3]
a = list(map(int, sys.argv[3:9]))
b = list(map(int, sys.argv[9:15]))
ir, dr, dw, bcm, bim = [(y - x) / (b[0] - a[0]) for x, y in zip(a[1:], b[1:])]
print("%-16s %-42s %9.1f %7.1f %7.1f %.2f (%.2f)" % (program, name, ir, dr, dw, bcm + bim, bim))
PY
done
