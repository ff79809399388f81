# need_packages PACKAGE...: installs the Debian packages that are missing when run as
# root (CI on a fresh machine); otherwise names the one command to run and stops.
# Sourced by tools/setup.sh and tools/sanitize.sh.
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Some packages are missing. Run this once, then try again:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
}
