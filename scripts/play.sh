#!/usr/bin/env bash
# Builds Velmora and opens the game window. Arguments go to the game (see `velmora --help`).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
exec "${VELMORA_BUILD_DIR:-$here/build}/velmora" "$@"
