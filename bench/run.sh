#!/usr/bin/env bash
# Builds the program and the benchmarks in release mode (own build folder) and
# prints one line per figure: `name: value unit`. Needs Xvfb; takes about
# three minutes, most of it the two 30 s CPU samples.
#   TAVREL_BENCH_BUILD  build folder (default: build-bench beside the sources)
#   TAVREL_CPU_SECONDS  length of each CPU sample (default 30)
#   TAVREL_BENCH_ONLY   measure only the figures whose names contain this word
#                       (for example `startup` or `cpu`); default: all
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TAVREL_BENCH_BUILD:-$ROOT/build-bench}
CPU_SECONDS=${TAVREL_CPU_SECONDS:-30}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_BENCH=ON >/dev/null
ninja -C "$BUILD" -j2 tavrel_app bench_decode bench_window bench_barewindow bench_firstframe >/dev/null

BIN=$BUILD/bin
B=$BUILD/bench
WORK=$(mktemp -d /tmp/tavrel-bench-XXXXXX)
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

# The program's own state (single-instance lock, kept position) stays in the
# work folder, away from the user's.
mkdir -p -m 700 "$WORK/runtime"
mkdir -p "$WORK/home/.config"
export XDG_RUNTIME_DIR=$WORK/runtime HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
export QT_QPA_PLATFORM=xcb

# A private X server, black root (the start-up timer looks for pixels on it).
exec 3>"$WORK/display"
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -br -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$WORK/display")

# The program folder: the executable, its section pictures and a settings file.
PROG=$WORK/prog
mkdir -p "$PROG"
cp "$BIN/Tavrel.scr" "$BIN/tavrela.jpg" "$BIN/tavrelb.jpg" "$PROG/"
settings() { printf '[settings]\nspeed=%s\npixels=%s\nfixed size=1\n' "$1" "$2" >"$PROG/tavrelsvr.ini"; }
settings 50 1

# A figure that cannot be measured says so and the others still run.
FAILED=0
ONLY=${TAVREL_BENCH_ONLY:-}
wanted() { [ -z "$ONLY" ] || [[ $1 == *"$ONLY"* ]]; }
step() {
    local name=$1
    shift
    wanted "$name" || return 0
    "$@" 2>"$WORK/step.log" || {
        echo "$name: failed"
        sed 's/^/  /' "$WORK/step.log" >&2
        FAILED=1
    }
}

# --- In-process figures ------------------------------------------------------
step decode_vs_floor env QT_QPA_PLATFORM=offscreen "$B/bench_decode" "$BIN/tavrelb.jpg" 15
step switch_stall "$B/bench_window" stall "$BIN" 10
step repaint "$B/bench_window" repaint "$BIN" 200 1
step rss_sync_mb "$B/bench_window" rss-sync "$BIN" 40
step rss_mb "$B/bench_window" rss "$BIN" 40

# --- The real program under Xvfb ----------------------------------------------
# CPU share of Tavrel.scr while it scrolls, hosted in a window of the screen's
# size (the hosted mode scrolls at once, as a daemon-started saver does).
cpu_pct() {
    local name=$1 host hostpid pid t0 t1 hz
    wanted "$name" || return 0
    settings "$2" "$3"
    "$B/bench_barewindow" --host >"$WORK/host.id" &
    hostpid=$!
    PIDS+=($hostpid)
    for _ in $(seq 200); do [ -s "$WORK/host.id" ] && break; sleep 0.05; done
    host=$(head -n1 "$WORK/host.id")
    "$PROG/Tavrel.scr" -window-id "$host" >"$WORK/tavrel.log" 2>&1 &
    pid=$!
    PIDS+=($pid)
    sleep 3   # start-up and the first section load are not part of the sample
    ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; }
    hz=$(getconf CLK_TCK)
    if t0=$(ticks 2>/dev/null) && sleep "$CPU_SECONDS" && t1=$(ticks 2>/dev/null); then
        awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$CPU_SECONDS" -v n="$name" \
            'BEGIN { printf "%s: %.2f %%\n", n, (b - a) / hz / s * 100 }'
    else
        echo "$name: failed (the program ended early)"
        sed 's/^/  /' "$WORK/tavrel.log" >&2
        FAILED=1
    fi
    kill "$pid" "$hostpid" 2>/dev/null || true
    wait "$pid" "$hostpid" 2>/dev/null || true
    rm -f "$WORK/host.id"
}
cpu_pct cpu_scroll_default_pct 50 1
cpu_pct cpu_scroll_fast_pct 10 4

# Start-up: exec to the first frame that shows the picture (run mode, position
# 0), against a bare Qt program showing one empty window; same server, same run.
# Beside it, for scale, the same bare program with one line of text: what the
# first text drawn costs any program (startup_text is not a target).
settings 50 1
rm -rf "$WORK/home/.config"/*
if ! wanted startup_ms; then
    :
elif tavrel=$("$B/bench_firstframe" --runs 7 --name startup_tavrel --jpeg "$PROG/tavrela.jpg" -- "$PROG/Tavrel.scr" /s 2>"$WORK/ff.log") &&
   bare=$("$B/bench_firstframe" --runs 7 --name startup_bare -- "$B/bench_barewindow" 2>"$WORK/ff.log") &&
   text=$("$B/bench_firstframe" --runs 7 --name startup_bare_text -- "$B/bench_barewindow" --text 2>"$WORK/ff.log"); then
    echo "$tavrel"
    echo "$bare"
    echo "$text"
    awk -v t="${text#*: }" -v b="${bare#*: }" 'BEGIN { printf "startup_text: %.2f ratio\n", (t + 0) / (b + 0) }'
    awk -v t="${tavrel#*: }" -v b="${bare#*: }" 'BEGIN { printf "startup_ms: %.2f ratio\n", (t + 0) / (b + 0) }'
else
    echo "startup_ms: failed"
    sed 's/^/  /' "$WORK/ff.log" >&2
    FAILED=1
fi
exit "$FAILED"
