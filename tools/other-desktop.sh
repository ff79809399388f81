#!/usr/bin/env bash
# Runs the tests of build/ again as on another user's desktop, to catch what passes only
# with this machine's fonts and profile:
# - the fonts the windows ask for ("Courier New", Liberation Mono, DejaVu Sans Mono) are
#   hidden from fontconfig, so the lists fall back to the desktop's fixed-pitch font, Noto
#   Mono (installed here: without a fixed-pitch face left the run would test nothing), and
#   other families are preferred for "monospace" and "sans-serif" (the dialogs' font);
# - HOME is a new empty folder, which must still be empty afterwards: no test may write
#   into the profile of whoever runs it.
# Run after ./test (.ci/run does); extra arguments go to ctest.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
[ -f "$BUILD/CTestTestfile.cmake" ] || { echo "other-desktop: build first with ./test" >&2; exit 1; }
source "$ROOT/tools/packages.sh"
need_packages fonts-noto-mono

conf="$BUILD/other-desktop/fonts.conf"
mkdir -p "$(dirname "$conf")"
cat >"$conf" <<'XML'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="family"><string>Courier New</string></patelt></pattern>
      <pattern><patelt name="family"><string>Liberation Mono</string></patelt></pattern>
      <pattern><patelt name="family"><string>DejaVu Sans Mono</string></patelt></pattern>
    </rejectfont>
  </selectfont>
  <alias binding="strong">
    <family>monospace</family>
    <prefer><family>Noto Mono</family><family>Nimbus Mono PS</family><family>DejaVu Sans</family></prefer>
  </alias>
  <alias binding="strong">
    <family>sans-serif</family>
    <prefer><family>DejaVu Serif</family><family>Liberation Serif</family></prefer>
  </alias>
</fontconfig>
XML

# fontconfig's spacing 100 is a monospaced face: anything else and the fall-back under test
# is not there.
monospace="$(FONTCONFIG_FILE="$conf" fc-match -f '%{family}' monospace 2>/dev/null || true)"
if [ "$(FONTCONFIG_FILE="$conf" fc-match -f '%{spacing}' monospace 2>/dev/null || true)" != 100 ]; then
  echo "other-desktop: \"${monospace:-?}\" stands for monospace with the three families hidden, and it is" \
    "not fixed-pitch: the fall-back font is missing (fonts-noto-mono)" >&2
  exit 1
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
echo "Tests again with other fonts ($monospace for monospace) and an empty HOME ($home)"
cd "$BUILD"
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
  HOME="$home" FONTCONFIG_FILE="$conf" QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"

left="$(cd "$home" && find . -mindepth 1 | head -n 20)"
if [ -n "$left" ]; then
  echo "The tests wrote into HOME:" >&2
  echo "$left" >&2
  exit 1
fi
