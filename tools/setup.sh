# Shared by ./run and ./test: install what is missing, then configure and build in build/.
# Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

# The fonts: Liberation Mono stands in for the windows' "Courier New", DejaVu Sans Mono after it.
# poppler-utils: the printing tests compare a printed PDF page, as pdftoppm renders it, with the preview.
PACKAGES=(g++ cmake ninja-build qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core poppler-utils)
# What only the tests need, named by ./test.
PACKAGES+=(${TEST_PACKAGES[@]+"${TEST_PACKAGES[@]}"})

source "$ROOT/tools/packages.sh"
need_packages "${PACKAGES[@]}"

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j "$(nproc)"
