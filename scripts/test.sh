#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite: the tests of the
# normal build, the same tests again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (leak checking on), and a short run of every fuzz
# target.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="$(nproc)"

echo "== Set-up and build"
"$here/scripts/setup.sh" -DTAVREL_WERROR=ON
build="${TAVREL_BUILD_DIR:-$here/build}"

echo "== Tests"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

if [ "${TAVREL_QUICK:-0}" != 1 ]; then
  echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  asan="$here/build-asan"
  cmake -S "$here" -B "$asan" -G Ninja -DTAVREL_SANITIZE=ON -DTAVREL_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$asan" -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS="suppressions=$here/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan" --output-on-failure -j"$jobs"

  echo "== Fuzz targets, a short bounded run each"
  "$here/fuzz/run.sh" 20
fi
