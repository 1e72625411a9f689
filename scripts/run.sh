#!/usr/bin/env bash
# Sets everything up, builds, and starts the saver full screen.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tavrel needs a graphical display: DISPLAY is not set. Run this from a desktop session." >&2
  exit 2
fi
"$here/scripts/setup.sh"
exec "${TAVREL_BUILD_DIR:-$here/build}/bin/Tavrel.scr" /s
