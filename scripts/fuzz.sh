#!/usr/bin/env bash
# Runs each libFuzzer harness of fuzz/ for a fixed time (seconds, default 60) over its seeds and
# the regressions found before. Build them first (.ci/run does):
#   CC=clang CXX=clang++ VELMORA_BUILD_DIR=build-fuzz scripts/build.sh -DVELMORA_FUZZ=ON \
#     -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
# An input that fails is written to build-fuzz/fuzz-findings/; copy it into
# fuzz/regressions/<harness>/ with the fix, so that the fault stays found.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$here/build-fuzz}"
seconds="${1:-60}"
findings="$build/fuzz-findings"
mkdir -p "$findings"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

fuzz() {
  local name="$1"
  shift
  local corpus
  corpus="$(mktemp -d)"
  echo "== fuzz_$name for ${seconds}s"
  # The first folder gathers what this run finds; the others are only read.
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" "$corpus" "$@"; then
    echo "fuzz_$name failed: the input is in $findings/ (copy it into fuzz/regressions/$name/)"
    rm -rf "$corpus"
    return 1
  fi
  rm -rf "$corpus"
}

fuzz level_text "$here/assets/Levels" "$here/fuzz/regressions/level_text"
fuzz input_timeline "$here/fuzz/seeds/input_timeline" "$here/fuzz/regressions/input_timeline"
fuzz cloud_reply "$here/assets/cloud" "$here/fuzz/regressions/cloud_reply"
fuzz journal_replay "$here/fuzz/seeds/journal_replay" "$here/fuzz/regressions/journal_replay"
