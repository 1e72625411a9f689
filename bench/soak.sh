#!/usr/bin/env bash
# Hours of running: the real program (`Tavrel.scr /s`, full screen under its own
# Xvfb with openbox) at 1 ms / 997 px and at the defaults (50 ms / 1 px), each
# sampled once a minute for resident memory, open descriptors, threads and the
# X resources the server holds for it. Prints one line per sample and closing
# figures per setting (first sample, after the first wrap, against the last).
# Not part of the test suite: an hour by default.
#   soak.sh [minutes per setting, default 30] [SPEED/PIXELS ...]
#   TAVREL_SOAK_BIN     folder of a built Tavrel.scr and its sections (default:
#                       a release build in TAVREL_BENCH_BUILD, as bench/run.sh)
#   TAVREL_BENCH_BUILD  build folder (default: build-bench beside the sources)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MINUTES=${1:-30}
shift || true
[ $# -gt 0 ] || set -- 1/997 50/1

# xrestop reads the X resources of each client (the X-Resource extension).
for tool in xrestop Xvfb openbox xprop; do
    command -v "$tool" >/dev/null && continue
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends xrestop xvfb openbox x11-utils
    break
done

BIN=${TAVREL_SOAK_BIN:-}
if [ -z "$BIN" ]; then
    BUILD=${TAVREL_BENCH_BUILD:-$ROOT/build-bench}
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_BENCH=ON >/dev/null
    ninja -C "$BUILD" -j2 tavrel_app >/dev/null
    BIN=$BUILD/bin
fi
exec python3 "$ROOT/bench/soak.py" --bin "$BIN" --minutes "$MINUTES" "$@"
