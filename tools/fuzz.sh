#!/usr/bin/env bash
# Fuzzes one reader for a while: tools/fuzz.sh NAME MINUTES  (NAME: a fuzz/NAME.cpp, e.g.
# devices; "tools/fuzz.sh list" names them; "tools/fuzz.sh build" builds them all).  Builds
# the harness with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/, starts from the seeds the project's writers make and the reproducers in
# fuzz/regressions/NAME, and keeps the corpus it grows in build-fuzz/corpus/NAME.  A finding
# is written to build-fuzz/findings/NAME/; once mended, copy it into fuzz/regressions/NAME/
# so that ./test replays it from then on.
#
# Each run works in a folder of its own (build-fuzz/run/NAME.PID, removed at the end) and
# may write no file larger than FUZZ_FILE_MB (64 by default) nor hold more than
# FUZZ_RSS_MB (4096) of memory, so that several harnesses can run side by side.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
JOBS="${FUZZ_JOBS:-8}"
name="${1:-}"
minutes="${2:-1}"
harnesses() {
  for f in "$ROOT"/fuzz/*.cpp "$ROOT"/fuzz/qt/*.cpp; do
    n=$(basename "$f" .cpp)
    case "$n" in FuzzSupport|Replay) ;; *) echo "$n" ;; esac
  done
}
if [ "$name" = list ] || [ -z "$name" ]; then
  harnesses
  [ -n "$name" ] || { echo "usage: tools/fuzz.sh NAME MINUTES | list | build"; exit 1; }
  exit 0
fi
if [ "$name" != build ]; then
  [ -f "$ROOT/fuzz/$name.cpp" ] || [ -f "$ROOT/fuzz/qt/$name.cpp" ] || { echo "no harness fuzz/$name.cpp (tools/fuzz.sh list)"; exit 1; }
  [[ "$minutes" =~ ^[0-9]+$ ]] || { echo "MINUTES must be a whole number"; exit 1; }
fi
command -v clang++ >/dev/null || { echo "tools/fuzz.sh needs clang (apt-get install clang)"; exit 1; }

# The interpreter forces its hot path inline (always_inline) into one run function per way
# of accessing memory; with the sanitizers' checks and the fuzzer's counters in every
# inlined access clang takes more than twenty minutes over those files.  The harnesses
# look for faults, not speed, so inlining is left to the compiler: the attribute's name is
# made the harmless "unused" (as tools/sanitize.sh does).  Only the harnesses and what they
# link are built, benchmarks and tests left out.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -Dalways_inline=unused"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$ROOT"
fi
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTISUITE_LIBFUZZER=ON -DTISUITE_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" "${launcher[@]}" >/dev/null
fi
if [ "$name" = build ]; then
  targets=()
  for n in $(harnesses); do targets+=(--target "fuzz_$n"); done
  exec cmake --build "$BUILD" -j "$JOBS" "${targets[@]}"
fi
# Harnesses started side by side take turns at the build (one regenerates build.ninja).
mkdir -p "$BUILD"
if command -v flock >/dev/null 2>&1; then
  flock "$BUILD/.build-lock" cmake --build "$BUILD" -j "$JOBS" --target "fuzz_$name"
else
  cmake --build "$BUILD" -j "$JOBS" --target "fuzz_$name"
fi

corpus="$BUILD/corpus/$name"
findings="$BUILD/findings/$name"
mkdir -p "$corpus" "$findings" "$BUILD/run"
run="$(mktemp -d "$BUILD/run/$name.XXXXXX")"
trap 'rm -rf "$run"' EXIT
TISUITE_WRITE_SEEDS="$corpus/seeds" "$BUILD/fuzz/fuzz_$name"
mv -f "$corpus/seeds/"* "$corpus/" 2>/dev/null || true
rmdir "$corpus/seeds" 2>/dev/null || true
inputs=("$corpus")
[ -d "$ROOT/fuzz/regressions/$name" ] && inputs+=("$ROOT/fuzz/regressions/$name")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The harness's files go into the run's folder (fuzz::Scratch) and nowhere else.
export TISUITE_FUZZ_SCRATCH="$run" TMPDIR="$run"
# A file grown past the limit makes its write fail (EFBIG) rather than kill the harness:
# the readers are to report a short disk as they do on any full disk.
trap '' XFSZ
ulimit -f $(( ${FUZZ_FILE_MB:-64} * 1024 ))
# libFuzzer grows inputs to 4 KB unless told otherwise; a source line of several KB (an
# operand nested thousands deep) must be within reach of the assembler's harness.
max_len=()
case "$name" in morsk) max_len=(-max_len=16384) ;; esac
cd "$run"
"$BUILD/fuzz/fuzz_$name" -max_total_time=$((minutes * 60)) -timeout=10 -handle_xfsz=0 -rss_limit_mb="${FUZZ_RSS_MB:-4096}" \
  "${max_len[@]}" -artifact_prefix="$findings/" "${inputs[@]}"
