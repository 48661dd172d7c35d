#!/usr/bin/env bash
# Fails when a C++ file of ours differs from what the project's .clang-format makes of it, and
# names the files. Fix with: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--fix" ]; then
  git ls-files -z '*.h' '*.cpp' | xargs -0 -n 50 -P "$(nproc)" clang-format -i
  exit 0
fi
# clang-format's own report names each file and line it would change (one process, so its lines
# never interleave).
bad="$(git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*clang-format-violations.*/\1/p' | sort -u)"
if [ -n "$bad" ]; then
  echo "not formatted as .clang-format says ($(clang-format --version)):" >&2
  echo "$bad" | sed 's/^/  /' >&2
  echo "fix with: scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "formatting: every C++ file as .clang-format says"
