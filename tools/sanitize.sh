#!/usr/bin/env bash
# Builds the whole suite with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (benchmarks left out) and runs every test there, the fuzzing harnesses'
# replays included.  Any report fails the run.  Installs what is missing like ./test.
# Extra arguments go to ctest (e.g. -R Tulbar).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-asan"

PACKAGES=(clang cmake ninja-build qt6-base-dev libgtest-dev libgmock-dev fonts-liberation2 fonts-dejavu-core
  fonts-urw-base35)
source "$ROOT/tools/packages.sh"
need_packages "${PACKAGES[@]}"

# The interpreter forces its hot path inline (always_inline) into one run function per way
# of accessing memory; with UBSan's checks in every inlined access clang takes a quarter of
# an hour over that one file.  This build tests what the code does, not its speed, so it
# leaves inlining to the compiler: the attribute's name is made the harmless "unused".
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -Dalways_inline=unused"
if [ ! -f "$BUILD/build.ninja" ]; then
  # -O1 with line tables only: unoptimised, the build is a little quicker but the longest
  # tests take twice as long; reports still name files and lines.
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTISUITE_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$BUILD" -j "$(nproc)"

# Leaks inside the system's fontconfig (loaded by Qt) are not ours: the suppressions name
# that library and nothing of the project's.
export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan-suppressions.txt:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
