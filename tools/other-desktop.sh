#!/usr/bin/env bash
# Runs the tests of build/ again as on another user's desktop, to catch what passes only
# with this machine's fonts and profile:
# - the fonts the windows ask for ("Courier New", Liberation Mono, DejaVu Sans Mono) are
#   hidden from fontconfig, so the lists fall back to whatever fixed-pitch font is left,
#   and other families are preferred for "monospace" and "sans-serif" (the dialogs' font);
# - HOME is a new empty folder, which must still be empty afterwards: no test may write
#   into the profile of whoever runs it.
# Run after ./test (.ci/run does); extra arguments go to ctest.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
[ -f "$BUILD/CTestTestfile.cmake" ] || { echo "other-desktop: build first with ./test" >&2; exit 1; }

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
    <prefer><family>Noto Sans Mono</family><family>Nimbus Mono PS</family><family>DejaVu Sans</family></prefer>
  </alias>
  <alias binding="strong">
    <family>sans-serif</family>
    <prefer><family>DejaVu Serif</family><family>Liberation Serif</family></prefer>
  </alias>
</fontconfig>
XML

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
echo "Tests again with other fonts ($(FONTCONFIG_FILE="$conf" fc-match -f '%{family}' monospace 2>/dev/null ||
  echo '?') for monospace) and an empty HOME ($home)"
cd "$BUILD"
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
  HOME="$home" FONTCONFIG_FILE="$conf" QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure -j "$(nproc)" "$@"

left="$(cd "$home" && find . -mindepth 1 | head -n 20)"
if [ -n "$left" ]; then
  echo "The tests wrote into HOME:" >&2
  echo "$left" >&2
  exit 1
fi
