#!/usr/bin/env bash
# Installs what this project needs on Debian 12, only what is missing, then
# configures and builds it. Used by scripts/run.sh and scripts/test.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev libturbojpeg0-dev libxcb1-dev libxcb-screensaver0-dev
  libgtest-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core fonts-urw-base35
  xvfb xdotool x11-utils imagemagick xscreensaver desktop-file-utils
  python3 python3-tk util-linux
  dbus mate-screensaver libglib2.0-bin strace dpkg-dev lintian xdg-user-dirs
  g++-mingw-w64-x86-64-posix mingw-w64 wine wine64 nasm openbox
  qt6-wayland qt6-base-private-dev libwayland-dev wayland-protocols libsystemd-dev plasma-wayland-protocols gsettings-desktop-schemas
  sway xwayland grim swayidle wtype x11-xserver-utils
  mutter kwin-wayland
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="${TAVREL_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TAVREL_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
