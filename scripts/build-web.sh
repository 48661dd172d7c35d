#!/usr/bin/env bash
# Builds the web version (WebAssembly + WebGL 2) with Debian's emscripten into build-web/site/
# (or $VELMORA_WEB_BUILD_DIR/site): velmora.html, .js, .wasm, .data. The libraries are built once
# from Debian's source packages into ~/.cache/velmora-web (scripts/web-libs.sh). Extra arguments
# go to cmake. Serve the folder over HTTP, e.g. `python3 -m http.server -d build-web/site 8000`,
# and open http://127.0.0.1:8000/velmora.html.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" --web
# Emscripten's JavaScript optimizer needs Debian's acorn, whichever node runs it.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
cache="${VELMORA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-web}"
export VELMORA_WEB_CACHE="$cache"
"$here/scripts/web-libs.sh"
build="${VELMORA_WEB_BUILD_DIR:-$here/build-web}"
emcmake cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_WEB_PREFIX="$cache/prefix" "$@" >/dev/null
cmake --build "$build"
