#!/usr/bin/env bash
# Fuzzes one reader for a while: tools/fuzz.sh NAME MINUTES  (NAME: a fuzz/NAME.cpp, e.g.
# devices; "tools/fuzz.sh list" names them).  Builds the harness with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, starts from the seeds
# the project's writers make and the reproducers in fuzz/regressions/NAME, and keeps the
# corpus it grows in build-fuzz/corpus/NAME.  A finding is written to
# build-fuzz/findings/NAME/; once mended, copy it into fuzz/regressions/NAME/ so that
# ./test replays it from then on.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
name="${1:-}"
minutes="${2:-1}"
if [ "$name" = list ] || [ -z "$name" ]; then
  for f in "$ROOT"/fuzz/*.cpp "$ROOT"/fuzz/qt/*.cpp; do
    n=$(basename "$f" .cpp)
    case "$n" in FuzzSupport|Replay) ;; *) echo "$n" ;; esac
  done
  [ -n "$name" ] || { echo "usage: tools/fuzz.sh NAME MINUTES"; exit 1; }
  exit 0
fi
[ -f "$ROOT/fuzz/$name.cpp" ] || [ -f "$ROOT/fuzz/qt/$name.cpp" ] || { echo "no harness fuzz/$name.cpp (tools/fuzz.sh list)"; exit 1; }
[[ "$minutes" =~ ^[0-9]+$ ]] || { echo "MINUTES must be a whole number"; exit 1; }
command -v clang++ >/dev/null || { echo "tools/fuzz.sh needs clang (apt-get install clang)"; exit 1; }

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTISUITE_LIBFUZZER=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$BUILD" -j "$(nproc)" --target "fuzz_$name"

corpus="$BUILD/corpus/$name"
findings="$BUILD/findings/$name"
mkdir -p "$corpus" "$findings"
TISUITE_WRITE_SEEDS="$corpus/seeds" "$BUILD/fuzz/fuzz_$name"
mv -f "$corpus/seeds/"* "$corpus/" 2>/dev/null || true
rmdir "$corpus/seeds" 2>/dev/null || true
inputs=("$corpus")
[ -d "$ROOT/fuzz/regressions/$name" ] && inputs+=("$ROOT/fuzz/regressions/$name")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$BUILD/fuzz/fuzz_$name" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix="$findings/" "${inputs[@]}"
