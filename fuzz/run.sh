#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time on a copy of
# its seed corpus (the committed corpus never grows).
# Usage: fuzz/run.sh [seconds per target, default 20] [target ...]
# Environment: TAVREL_FUZZ_BUILD_DIR (default <repo>/build-fuzz),
#              TAVREL_FUZZ_WORK_DIR (default a new temporary folder; kept when
#              a target fails, so its reproducer stays).
# Exit status: 0 when every target ran clean, 1 when any found a failure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_inifile fuzz_inttext fuzz_mode fuzz_jpeg fuzz_sections fuzz_xscreensaver)
build="${TAVREL_FUZZ_BUILD_DIR:-$here/build-fuzz}"
work="${TAVREL_FUZZ_WORK_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tavrel-fuzz.XXXXXX")}"
mkdir -p "$work"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DTAVREL_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# A picture may take at most the decoder's own pixel limit; anything larger
# than these limits, or slower than the timeout, is a failure.
limits=(-rss_limit_mb=512 -malloc_limit_mb=300 -timeout=5)
failed=0
printf '%-14s %12s %8s %s\n' target executions seconds status
for t in "${targets[@]}"; do
  corpus="$work/$t/corpus"
  rm -rf "$work/$t"
  mkdir -p "$corpus" "$work/$t/artifacts"
  cp "$here/fuzz/corpus/$t/"* "$corpus/"
  log="$work/$t/log.txt"
  start=$(date +%s)
  set +e
  "$build/fuzz/$t" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/$t/artifacts/" "$corpus" >"$log" 2>&1
  rc=$?
  set -e
  elapsed=$(( $(date +%s) - start ))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$rc" -eq 0 ]; then
    status=ok
  else
    status="FAILED (exit $rc)"
    failed=1
  fi
  printf '%-14s %12s %8s %s\n' "$t" "${execs:-?}" "$elapsed" "$status"
  if [ "$rc" -ne 0 ]; then
    grep -E 'ERROR:|SUMMARY:|^    #[0-9]' "$log" | head -n 40 | sed 's/^/    /' >&2 || true
    for a in "$work/$t/artifacts/"*; do
      [ -e "$a" ] && echo "    reproducer: $a" >&2
    done
    echo "    log: $log" >&2
  fi
done

if [ "$failed" -eq 0 ] && [ -z "${TAVREL_FUZZ_WORK_DIR:-}" ]; then
  rm -rf "$work"
fi
exit "$failed"
