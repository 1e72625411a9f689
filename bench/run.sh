#!/usr/bin/env bash
# Builds the program and the benchmarks in release mode (own build folder) and
# prints one line per figure: `name: value unit`. Needs Xvfb (and sway for the
# Wayland figures); takes about six minutes, most of it the 20 s CPU samples.
#   TAVREL_BENCH_BUILD  build folder (default: build-bench beside the sources)
#   TAVREL_CPU_SECONDS  length of each CPU sample (default 20)
#   TAVREL_CPU_ROUNDS   saver/scroller sample pairs per speed (default 2)
#   TAVREL_AGENT_SECONDS  the idle agent's sample of waiting (default 60)
#   TAVREL_BENCH_ONLY   measure only the figures whose names contain one of these words
#                       (for example `startup` or `cpu`); default: all
#   TAVREL_WIN_BUILD_DIR  the Windows build (default: build-win beside the
#                       sources); where it holds Tavrel/Tavrel.scr, its figures
#                       under Wine are printed after the Linux ones
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TAVREL_BENCH_BUILD:-$ROOT/build-bench}
CPU_SECONDS=${TAVREL_CPU_SECONDS:-20}
CPU_ROUNDS=${TAVREL_CPU_ROUNDS:-2}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_BENCH=ON >/dev/null
ninja -C "$BUILD" -j2 tavrel_app tavrel-idle bench_decode bench_window bench_barewindow bench_scroller bench_floor bench_firstframe >/dev/null
# The Wayland figures' virtual pointer (a test helper; there when Wayland is).
ninja -C "$BUILD" -j2 wayland_vpointer e2e_hostwindow >/dev/null 2>&1 || true
ninja -C "$BUILD" -j2 bench_waylandfloor >/dev/null 2>&1 || true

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
    # The Wine server of the bench's own prefix, if the Windows figures started one.
    if [ -d "$WORK/wine/prefix" ]; then
        WINEPREFIX=$WORK/wine/prefix wineserver -k 2>/dev/null || true
    fi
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
XPID=$!
PIDS+=($XPID)
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$WORK/display")

# The program folder: the executable, its section pictures and a settings file.
PROG=$WORK/prog
mkdir -p "$PROG"
cp "$BIN/Tavrel.scr" "$BIN/tavrela.jpg" "$BIN/tavrelb.jpg" "$PROG/"
# The 2x sections, for a screen of device pixel ratio 2, where the build has them.
for f in "$BIN"/tavrel?@2x.jpg; do [ -e "$f" ] && cp "$f" "$PROG/"; done
HAVE2X=0
[ -e "$PROG/tavrela@2x.jpg" ] && HAVE2X=1
# CAPTIONS=1 in the caller's environment turns the Latin and English lines on.
settings() {
    printf '[settings]\nspeed=%s\npixels=%s\nfixed size=1\nLatin=%s\nEnglish=%s\n' "$1" "$2" \
        "${CAPTIONS:-0}" "${CAPTIONS:-0}" >"$PROG/tavrelsvr.ini"
}
settings 50 1

# A figure that cannot be measured says so and the others still run.
FAILED=0
ONLY=${TAVREL_BENCH_ONLY:-}
wanted() {   # TAVREL_BENCH_ONLY: words, any of which the figure's name contains
    local w
    [ -z "$ONLY" ] && return 0
    for w in $ONLY; do [[ $1 == *"$w"* ]] && return 0; done
    return 1
}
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
step switch_stall "$B/bench_window" stall "$PROG" 10
step repaint "$B/bench_window" repaint "$PROG" 200 1
step rss_sync_mb "$B/bench_window" rss-sync "$PROG" 40
step rss_mb "$B/bench_window" rss "$PROG" 40
# The same on a screen of device pixel ratio 2 (the window then takes the 2x
# sections where they are there; the logical screen is half the X screen).
[ "$HAVE2X" = 1 ] || echo "note: no 2x sections in $BIN; the 2x figures use the 1x ones" >&2
step switch_stall_2x env QT_SCALE_FACTOR=2 "$B/bench_window" stall "$PROG" 10 2x
step rss_mb_2x env QT_SCALE_FACTOR=2 "$B/bench_window" rss "$PROG" 40 2x

# --- The real program under Xvfb ----------------------------------------------
# CPU time of a program plus the X server over CPU_SECONDS (each process's own
# CPU clock, to the nanosecond: bench/cputime.py), the program started
# beforehand by the caller.
# Beside them, the program's context switches (all its threads, voluntary and
# not): each one is a wake-up of the processor.
cpu_sample() {   # pid -> prints processor seconds (program, X server) and switches
    local pid=$1 cpu c0 c1
    switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'; }
    sleep 3   # start-up and the first section load are not part of the sample
    c0=$(switches "$pid") || return 1
    cpu=$(python3 "$ROOT/bench/cputime.py" "$CPU_SECONDS" "$pid" "$XPID") || return 1
    c1=$(switches "$pid") || return 1
    echo "$cpu $((c1 - c0))"
}
stop() {
    kill "$@" 2>/dev/null || true
    wait "$@" 2>/dev/null || true
}
# The saver scrolling in a host window of the screen's size (the hosted mode
# scrolls at once, as a daemon-started saver does).
saver_cpu() {
    local host hostpid pid out
    settings "$1" "$2"
    "$B/bench_barewindow" --host >"$WORK/host.id" &
    hostpid=$!
    PIDS+=($hostpid)
    for _ in $(seq 200); do [ -s "$WORK/host.id" ] && break; sleep 0.05; done
    host=$(head -n1 "$WORK/host.id")
    "$PROG/Tavrel.scr" -window-id "$host" >"$WORK/tavrel.log" 2>&1 &
    pid=$!
    PIDS+=($pid)
    out=$(cpu_sample "$pid") || { sed 's/^/  /' "$WORK/tavrel.log" >&2; stop "$pid" "$hostpid"; return 1; }
    stop "$pid" "$hostpid"
    rm -f "$WORK/host.id"
    echo "$out"
}
# A yardstick program started for one sample: args log name, then its command.
yardstick_cpu() {
    local log=$WORK/$1.log pid out
    shift
    "$@" >"$log" 2>&1 &
    pid=$!
    PIDS+=($pid)
    out=$(cpu_sample "$pid") || { sed 's/^/  /' "$log" >&2; stop "$pid"; return 1; }
    stop "$pid"
    echo "$out"
}
# The reference: a bare window moving a strip of the same section, same delay
# and step, in the same X server.
scroller_cpu() { yardstick_cpu scroller "$B/bench_scroller" "$PROG/tavrela.jpg" "$1" "$2"; }
# Saver and reference in turn, CPU_ROUNDS times each; sums compared.
cpu_vs_scroller() {
    local name=$1 delay=$2 step=$3 r s x sp=0 sx=0 rp=0 rx=0
    for ((r = 0; r < CPU_ROUNDS; r++)); do
        read -r s x _ < <(saver_cpu "$delay" "$step") || return 1
        [ -n "$s" ] || return 1
        sp=$(awk -v a="$sp" -v b="$s" 'BEGIN { print a + b }'); sx=$(awk -v a="$sx" -v b="$x" 'BEGIN { print a + b }')
        read -r s x _ < <(scroller_cpu "$delay" "$step") || return 1
        [ -n "$s" ] || return 1
        rp=$(awk -v a="$rp" -v b="$s" 'BEGIN { print a + b }'); rx=$(awk -v a="$rx" -v b="$x" 'BEGIN { print a + b }')
    done
    awk -v sp="$sp" -v sx="$sx" -v rp="$rp" -v rx="$rx" -v t="$((CPU_SECONDS * CPU_ROUNDS))" -v n="$name" 'BEGIN {
        printf "%s_saver_pct: %.2f %%\n", n, sp / t * 100
        printf "%s_saver_x_pct: %.2f %%\n", n, sx / t * 100
        printf "%s_scroller_pct: %.2f %%\n", n, rp / t * 100
        printf "%s_scroller_x_pct: %.2f %%\n", n, rx / t * 100
        printf "%s_process_only: %.2f ratio\n", n, sp / rp
        printf "%s: %.2f ratio\n", n, (sp + sx) / (rp + rx)
    }'
}
step cpu_vs_scroller_default cpu_vs_scroller cpu_vs_scroller_default 50 1
step cpu_vs_scroller_fast cpu_vs_scroller cpu_vs_scroller_fast 10 4

# The floor: a bare xcb program that copies the strip on the server's side and
# sends the uncovered columns, one flush a tick (bench/floor.cpp). The saver
# with its captions on, as most people run it; the two take turns.
floor_cpu() { yardstick_cpu floor "$B/bench_floor" "$PROG/tavrela.jpg" "$1" "$2"; }
cpu_vs_floor() {
    local name=$1 delay=$2 step=$3 r s x c sp=0 sx=0 sc=0 fp=0 fx=0 fc=0
    for ((r = 0; r < CPU_ROUNDS; r++)); do
        read -r s x c < <(CAPTIONS=1 saver_cpu "$delay" "$step") || return 1
        [ -n "$s" ] || return 1
        sp=$(awk -v a="$sp" -v b="$s" 'BEGIN { print a + b }'); sx=$(awk -v a="$sx" -v b="$x" 'BEGIN { print a + b }')
        sc=$((sc + c))
        read -r s x c < <(floor_cpu "$delay" "$step") || return 1
        [ -n "$s" ] || return 1
        fp=$(awk -v a="$fp" -v b="$s" 'BEGIN { print a + b }'); fx=$(awk -v a="$fx" -v b="$x" 'BEGIN { print a + b }')
        fc=$((fc + c))
    done
    awk -v sp="$sp" -v sx="$sx" -v sc="$sc" -v fp="$fp" -v fx="$fx" -v fc="$fc" \
        -v t="$((CPU_SECONDS * CPU_ROUNDS))" -v n="$name" -v wake="$4" 'BEGIN {
        printf "%s_saver_pct: %.2f %%\n", n, sp / t * 100
        printf "%s_saver_x_pct: %.2f %%\n", n, sx / t * 100
        printf "%s_floor_pct: %.2f %%\n", n, fp / t * 100
        printf "%s_floor_x_pct: %.2f %%\n", n, fx / t * 100
        printf "%s: %.2f ratio\n", n, (sp + sx) / (fp + fx)
        if (wake) {
            printf "wakeups_per_s_saver: %.1f /s\n", sc / t
            printf "wakeups_per_s_floor: %.1f /s\n", fc / t
            printf "wakeups_per_s: %.2f ratio\n", fc ? sc / fc : 0
        }
    }'
}
step cpu_vs_floor_default cpu_vs_floor cpu_vs_floor_default 50 1 1
step cpu_vs_floor_fast cpu_vs_floor cpu_vs_floor_fast 10 4 0

# The saver while nobody can see it: covered by a window, then the X server blanking.
settings 50 1
rm -rf "$WORK/home/.config"/*
step cpu_while_unseen python3 "$ROOT/bench/unseen.py" "$PROG" "$BUILD/tests/e2e_hostwindow" "$CPU_SECONDS"

# Start-up: exec to the first frame that shows the picture (run mode, position
# 0), against a bare Qt program showing one empty window; same server, same run.
# Beside it, for scale, the same bare program with one line of text: what the
# first text drawn costs any program (startup_text is not a target). The three
# take turns, three rounds of three starts each, so a machine that speeds up or
# slows down during the step weighs on all three alike; each figure is the
# median of a program's nine starts.
settings 50 1
rm -rf "$WORK/home/.config"/*
median_of() {   # the median of the per-start times of $1 in the log $2
    grep "^  $1 run " "$2" | awk '{ print $4 }' | sort -n |
        awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
startup_rounds() {
    local round
    : >"$WORK/ff.log"
    for round in 1 2 3; do
        "$B/bench_firstframe" --runs 3 --name startup_tavrel --jpeg "$PROG/tavrela.jpg" -- "$PROG/Tavrel.scr" /s \
            >/dev/null 2>>"$WORK/ff.log" || return 1
        "$B/bench_firstframe" --runs 3 --name startup_bare -- "$B/bench_barewindow" >/dev/null 2>>"$WORK/ff.log" || return 1
        "$B/bench_firstframe" --runs 3 --name startup_bare_text -- "$B/bench_barewindow" --text \
            >/dev/null 2>>"$WORK/ff.log" || return 1
    done
}
if ! wanted startup; then
    :
elif startup_rounds; then
    tavrel=$(median_of startup_tavrel "$WORK/ff.log")
    bare=$(median_of startup_bare "$WORK/ff.log")
    text=$(median_of startup_bare_text "$WORK/ff.log")
    echo "startup_tavrel_ms: $tavrel ms"
    echo "startup_bare_ms: $bare ms"
    echo "startup_bare_text_ms: $text ms"
    awk -v t="$text" -v b="$bare" 'BEGIN { printf "startup_text: %.2f ratio\n", t / b }'
    awk -v t="$tavrel" -v b="$bare" 'BEGIN { printf "startup_ms: %.2f ratio\n", t / b }'
    awk -v t="$tavrel" -v b="$text" 'BEGIN { printf "startup_vs_text: %.2f ratio\n", t / b }'
else
    echo "startup_ms: failed"
    sed 's/^/  /' "$WORK/ff.log" >&2
    FAILED=1
fi

# --- The Wayland path under a headless sway -----------------------------------
# The saver as a native Wayland client (bench/wayland.py, on the tests' sway
# session): cpu_vs_scroller_wayland at 50 ms/1 px (the saver plus sway against
# bench_scroller plus sway), startup_vs_text_wayland (exec to the first frame
# with the picture against bench_barewindow --text, seen through grim), and with
# sway's direct scan-out off as on real hardware (wlroots 0.15 never scans out a
# shared-memory buffer there): cpu_vs_floor_wayland at 50 ms/1 px and 10 ms/4 px
# (the scan-out figure beside it), cpu_native_vs_xwayland and rss_mb_wayland
# (the saver natively against the same saver an X11 client of Xwayland), and
# cpu_while_unseen_wayland (another workspace shown over the saver's).
if command -v sway >/dev/null && command -v grim >/dev/null && [ -x "$BUILD/tests/wayland_vpointer" ]; then
    settings 50 1
    wayland() {
        python3 "$ROOT/bench/wayland.py" "$PROG" "$B" "$BUILD/tests" "${DELAY:-50}" "${STEP:-1}" "$CPU_SECONDS" \
            "$CPU_ROUNDS" "$@"
    }
    step cpu_vs_scroller_wayland wayland cpu
    step startup_vs_text_wayland wayland startup
    # Against the bare Wayland client, with the captions on as against the X floor.
    if [ -x "$B/bench_waylandfloor" ]; then
        CAPTIONS=1 settings 50 1
        step cpu_vs_floor_wayland wayland floor noscanout
        step cpu_vs_floor_wayland_scanout wayland floor name=cpu_vs_floor_wayland_scanout
        CAPTIONS=1 settings 10 4
        DELAY=10 STEP=4 step cpu_vs_floor_wayland_fast wayland floor noscanout name=cpu_vs_floor_wayland_fast
        settings 50 1
    fi
    step cpu_native_vs_xwayland wayland xwayland noscanout
    step cpu_while_unseen_wayland wayland unseen noscanout
else
    echo "note: no sway, grim or wayland_vpointer; the Wayland figures are left out" >&2
fi
# The same floor under Mutter, GNOME's compositor (headless, 1920 x 1080).
if command -v mutter >/dev/null && command -v dbus-run-session >/dev/null && [ -x "$B/bench_waylandfloor" ]; then
    CAPTIONS=1 settings 50 1
    step cpu_vs_floor_wayland_mutter python3 "$ROOT/bench/mutter.py" "$PROG" "$B" 50 1 "$CPU_SECONDS" "$CPU_ROUNDS"
    settings 50 1
fi

# --- The idle agent, waiting under GNOME's compositor ------------------------
# Its resident memory and its wake-ups per minute over AGENT_SECONDS (default
# 60) of waiting, under a headless mutter of its own (bench/agent.py).
if command -v mutter >/dev/null && [ -x "$BIN/tavrel-idle" ]; then
    step agent python3 "$ROOT/bench/agent.py" "$BIN/tavrel-idle" "${TAVREL_AGENT_SECONDS:-60}"
else
    echo "note: no mutter or no tavrel-idle; the agent's figures are left out" >&2
fi

# --- The Windows build under Wine, beside the figures above -------------------
# Only where the Windows build is there (./scripts/build-windows.sh). Its file
# size beside the Linux program's; the Windows loader's decode time of
# tavrelb.jpg (file read included; the first decode, then the median of nine);
# and exec of `wine Tavrel.scr /s` to the first frame with the picture (median
# of five), on this X server with openbox, in a Wine prefix of the work folder.
# The first Wine start of the run creates the prefix and is not timed.
WIN=${TAVREL_WIN_BUILD_DIR:-$ROOT/build-win}
if [ -f "$WIN/Tavrel/Tavrel.scr" ]; then
    WINPROG=$WORK/winprog
    mkdir -p "$WINPROG"
    cp "$WIN/Tavrel/Tavrel.scr" "$WIN/Tavrel/tavrela.jpg" "$WIN/Tavrel/tavrelb.jpg" "$WINPROG/"
    export TAVREL_WINE_HOME=$WORK/wine
    WINE_RUN=$ROOT/tests/win/wine-run.sh
    scr_size() {
        echo "scr_bytes_linux: $(stat -c %s "$PROG/Tavrel.scr") bytes"
        echo "scr_bytes_windows: $(stat -c %s "$WINPROG/Tavrel.scr") bytes"
    }
    windows_decode() {
        [ -f "$WIN/bench/win_bench_decode.exe" ] || { echo "no $WIN/bench/win_bench_decode.exe" >&2; return 1; }
        "$WINE_RUN" >/dev/null
        "$WINE_RUN" "$WIN/bench/win_bench_decode.exe" "$WINPROG/tavrelb.jpg" 9 | tr -d '\r' | grep '^windows_decode'
    }
    windows_startup() {
        local wm
        "$WINE_RUN" >/dev/null
        openbox >"$WORK/openbox.log" 2>&1 &
        wm=$!
        PIDS+=($wm)
        for _ in $(seq 200); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.05
        done
        "$B/bench_firstframe" --runs 5 --name windows_startup --jpeg "$WINPROG/tavrela.jpg" -- \
            "$WINE_RUN" "$WINPROG/Tavrel.scr" /s
        stop "$wm"
    }
    step windows_scr_bytes scr_size
    step windows_decode windows_decode
    step windows_startup windows_startup
else
    echo "note: no Windows build in $WIN (./scripts/build-windows.sh); its figures are left out" >&2
fi
exit "$FAILED"
