#!/usr/bin/env bash
# Builds Velmora with its tests and runs every test under a private X server (rendering tests
# draw into a hidden window with Mesa's software renderer).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON "$@"
build="${VELMORA_BUILD_DIR:-$here/build}"
export LIBGL_ALWAYS_SOFTWARE=1
jobs="$(nproc)"
cd "$build"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
fi
exec ctest --output-on-failure -j "$jobs"
