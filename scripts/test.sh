#!/usr/bin/env bash
# Builds Velmora with its tests and runs every test under a private X server (rendering tests
# draw into a hidden window with Mesa's software renderer). Where emscripten is installed
# (`scripts/install-deps.sh --web`, as CI does), the web version is built too and one more test
# plays it in headless Chromium.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
web_args=(-DVELMORA_WEB_SITE= -DVELMORA_WEB_NODE_PATH=)
if command -v emcc >/dev/null; then
  werror=()  # warnings as errors there too when asked for here
  for a in "$@"; do case "$a" in -DVELMORA_WERROR=*) werror+=("$a") ;; esac; done
  "$here/scripts/build-web.sh" "${werror[@]}"
  cache="${VELMORA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-web}"
  # The browser driver, from npm, beside the web libraries (never a browser of its own).
  node_dir="$cache/node"
  mkdir -p "$node_dir"
  exec 7>"$node_dir/.lock"
  flock 7
  if ! cmp -s "$here/tests/web/package-lock.json" "$node_dir/package-lock.json" ||
     [ ! -d "$node_dir/node_modules/playwright-core" ]; then
    cp "$here/tests/web/package.json" "$here/tests/web/package-lock.json" "$node_dir/"
    (cd "$node_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
  fi
  flock -u 7
  web_args=(-DVELMORA_WEB_SITE="${VELMORA_WEB_BUILD_DIR:-$here/build-web}/site"
            -DVELMORA_WEB_NODE_PATH="$node_dir/node_modules")
fi
"$here/scripts/build.sh" -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON "${web_args[@]}" "$@"
build="${VELMORA_BUILD_DIR:-$here/build}"
export LIBGL_ALWAYS_SOFTWARE=1
jobs="$(nproc)"
cd "$build"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
fi
exec ctest --output-on-failure -j "$jobs"
