#!/usr/bin/env bash
# Installs what building and testing Velko needs (Debian/Ubuntu), then
# configures and builds into build/. Sourced by ./run and ./test.
set -euo pipefail

VELKO_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgtest-dev libxcb1-dev libxcb-xkb-dev libicu-dev
  fonts-dejavu-core
  xvfb xauth openbox x11-utils xdotool wmctrl
  xfwm4 metacity icewm
  weston xwayland qt6-wayland
  at-spi2-core python3-pyatspi dbus strace python3
  cups-daemon cups-client
  desktop-file-utils scrot
  syncthing curl gdb
)

velko_install_missing() {
  local missing=()
  for p in "${VELKO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# velko_build DIR [TARGET]: configures DIR and builds TARGET (default: all).
velko_build() {
  local dir="$1" target="${2:-all}"
  cmake -S "$VELKO_ROOT" -B "$dir" -G Ninja >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target "$target"
}

VELKO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
velko_install_missing
