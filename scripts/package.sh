#!/usr/bin/env bash
# Sets up and builds (as scripts/setup.sh does), then makes the Debian package
# build/package/tavrel_VERSION_ARCH.deb; install it with
#   sudo apt-get install ./build/package/tavrel_*.deb
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
build="${TAVREL_BUILD_DIR:-$here/build}"
out="$build/package"
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
ls "$out"/tavrel_*.deb
