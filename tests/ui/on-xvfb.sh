#!/usr/bin/env bash
# Runs a widget test on a private Xvfb through Qt's X11 platform, where the
# saver draws its scrolling controls straight onto their windows.
# Usage: on-xvfb.sh <test program> [arguments...]
set -euo pipefail
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 2560x1600x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb "$@"
