#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, never the
# user's: the prefix, and HOME with it (so the prefix's Desktop and AppData
# stay inside it), live in TAVREL_WINE_HOME. The first call creates the
# prefix; called without a program it only does that.
set -euo pipefail
home="${TAVREL_WINE_HOME:?set TAVREL_WINE_HOME to the folder that holds the Wine prefix}"
mkdir -p "$home"
export HOME="$home"
export WINEPREFIX="$home/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # One creation at a time, when tests start in parallel.
  exec 9>"$home/.create.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  flock -u 9
fi
[ $# -gt 0 ] || exit 0
exec wine "$@"
