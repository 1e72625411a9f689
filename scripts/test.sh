#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
build="${TAVREL_BUILD_DIR:-$here/build}"
ctest --test-dir "$build" --output-on-failure -j2
