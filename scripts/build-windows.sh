#!/usr/bin/env bash
# Builds the Windows program: installs the cross tools when missing, draws the
# pictures with the Linux build, cross-builds libjpeg-turbo once from Debian's
# source package, then cross-builds Tavrel.scr into build-win/Tavrel beside its
# sections, a folder ready to copy to a Windows machine, and packs that folder
# into the setup program build-win/Tavrel-setup.exe.
#   --test   then runs the Windows tests under Wine (core tests and end to end)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
run_tests=0
for a in "$@"; do
  case "$a" in
    --test) run_tests=1 ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
  esac
done

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

packages=(g++-mingw-w64-x86-64-posix mingw-w64 wine wine64 nasm dpkg-dev cmake ninja-build libgtest-dev
          xvfb openbox xdotool x11-utils imagemagick python3 util-linux nsis)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The pictures come from the Linux build's generator.
linux="${TAVREL_BUILD_DIR:-$here/build}"
if [ ! -f "$linux/CMakeCache.txt" ]; then
  "$here/scripts/setup.sh"
fi
cmake --build "$linux" --target tavrel_sections >/dev/null

win="${TAVREL_WIN_BUILD_DIR:-$here/build-win}"
deps="$win/deps"
jpeg="$deps/libjpeg-turbo"
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
if [ ! -f "$jpeg/lib/libturbojpeg.a" ]; then
  echo "== libjpeg-turbo for Windows (once)"
  # A private apt configuration with source entries derived from this
  # machine's own sources (same archives, type deb-src); the system's apt
  # configuration is left as it is.
  apt="$deps/apt"
  rm -rf "$apt" "$deps/src"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$deps/src"
  : > "$apt/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >> "$apt/sources.list"
  done
  n=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    sed 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" > "$apt/sources.list.d/src$n.sources"
  done
  aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
           -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
  apt-get -qq "${aptopts[@]}" update
  (cd "$deps/src" && apt-get -qq "${aptopts[@]}" source libjpeg-turbo >/dev/null)
  srcdir="$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
  [ -n "$srcdir" ] || { echo "apt-get source libjpeg-turbo gave no source folder" >&2; exit 1; }
  cmake -S "$srcdir" -B "$deps/jpeg-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON \
        -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_INSTALL_PREFIX="$jpeg" >/dev/null
  # Only the two static libraries are needed, not the library's own programs.
  nice cmake --build "$deps/jpeg-build" -j"$(nproc)" --target turbojpeg-static jpeg-static
  mkdir -p "$jpeg/lib" "$jpeg/include"
  cp "$deps/jpeg-build/libturbojpeg.a" "$deps/jpeg-build/libjpeg.a" "$jpeg/lib/"
  cp "$srcdir/turbojpeg.h" "$srcdir/jpeglib.h" "$srcdir/jmorecfg.h" "$srcdir/jerror.h" \
     "$deps/jpeg-build/jconfig.h" "$jpeg/include/"
fi

echo "== Tavrel.scr for Windows"
cmake -S "$here/src/win" -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE="${TAVREL_BUILD_TYPE:-Release}" \
      -DTAVREL_JPEG_PREFIX="$jpeg" -DTAVREL_ART_DIR="$linux/data/art" -DTAVREL_SECTIONS_DIR="$linux/bin" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$here/tests/win/wine-run.sh" >/dev/null
nice cmake --build "$win" -j"$(nproc)"
echo "The Windows program and its sections: $win/Tavrel"
echo "Its setup program: $win/Tavrel-setup.exe"

if [ "$run_tests" = 1 ]; then
  echo "== Windows tests under Wine"
  export TAVREL_WINE_HOME="$win/wine"
  "$here/tests/win/wine-run.sh"
  # One Wine server for all the test programs of the prefix, instead of one
  # started and stopped for each.
  HOME="$TAVREL_WINE_HOME" WINEPREFIX="$TAVREL_WINE_HOME/prefix" wineserver -p30
  status=0
  ctest --test-dir "$win" --output-on-failure -j"$(nproc)" || status=$?
  HOME="$TAVREL_WINE_HOME" WINEPREFIX="$TAVREL_WINE_HOME/prefix" wineserver -k || true
  exit "$status"
fi
