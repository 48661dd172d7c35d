#!/usr/bin/env bash
# Installs the Debian packages Velmora builds, tests and runs with. Idempotent: packages already
# present are left alone, so a second run does nothing.
#   --web  also the web version's toolchain and browser test (emscripten, Chromium, node, the
#          tools that unpack and prepare Debian source packages) and deb-src entries for
#          `apt-get source`, copied from the machine's own package sources. CI and
#          scripts/build-web.sh ask for it; the play command stays light.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libglm-dev libsqlite3-dev libbullet-dev
  libsdl2-dev libgles-dev libegl-dev libfreetype-dev libstb-dev fonts-dejavu-core
  nlohmann-json3-dev libfmt-dev libcurl4-openssl-dev ca-certificates
  nginx-light python3
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri
  clang libclang-rt-dev clang-format
)
web=0
[ "${1:-}" = "--web" ] && web=1
if [ "$web" = 1 ]; then
  packages+=(emscripten chromium dpkg-dev tcl xz-utils)
  # A node (and npm) of the machine's own serves as well as Debian's.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0

# `apt-get source` needs source lists: made from the machine's own configured package sources
# (its mirror, its proxy-reachable address, its release), never from an address of ours, and made
# again when those change. A machine that lists deb-src entries of its own is left as it is.
src_dir="${VELMORA_APT_SOURCES_DIR:-/etc/apt/sources.list.d}"
src_main="${VELMORA_APT_SOURCES_LIST:-/etc/apt/sources.list}"
ours="velmora-web-src"
own_files() { ls "$src_dir"/*.sources "$src_dir"/*.list 2>/dev/null | grep -v "/$ours\." || true; }
# deb822 stanzas of Types deb, repeated as deb-src with everything else kept.
derived_sources() {
  for f in $(own_files | grep '\.sources$'); do
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/(^|\n)Enabled:[[:space:]]*no/ {
        sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done
}
# One-line `deb ...` entries as `deb-src ...`.
derived_list() {
  # A machine may have no sources.list at all (deb822 files only): nothing to take from there.
  { cat "$src_main" $(own_files | grep '\.list$') 2>/dev/null || true; } |
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p'
}
sync_source() {  # file, content: written (and true) only when it changes
  local file="$1" content="$2"
  if [ -z "$content" ]; then
    [ -f "$file" ] || return 1
    $SUDO rm -f "$file"
    return 0
  fi
  [ -f "$file" ] && [ "$(cat "$file")" = "$content" ] && return 1
  printf '%s\n' "$content" | $SUDO tee "$file" >/dev/null
}
if [ "$web" = 1 ] && ! grep -Eqs '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' "$src_main" $(own_files); then
  sources="$(derived_sources)" list="$(derived_list)"
  if [ -z "$sources" ] && [ -z "$list" ]; then
    echo "install-deps: no package sources are configured to take deb-src entries from" >&2
    exit 1
  fi
  changed=0
  sync_source "$src_dir/$ours.sources" "$sources" && changed=1
  sync_source "$src_dir/$ours.list" "$list" && changed=1
  if [ "$changed" = 1 ]; then
    $SUDO apt-get update -qq
    updated=1
  fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
[ "$updated" = 1 ] || $SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
