#!/usr/bin/env bash
# Installs the Debian packages Velmora builds, tests and runs with. Idempotent: packages already
# present are left alone, so a second run does nothing.
#   --web  also the web version's toolchain and browser test (emscripten, Chromium, node, the
#          tools that unpack and prepare Debian source packages) and a deb-src entry for
#          `apt-get source`. CI and scripts/build-web.sh ask for it; the play command stays light.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libglm-dev libsqlite3-dev libbullet-dev
  libsdl2-dev libgles-dev libegl-dev libfreetype-dev libstb-dev fonts-dejavu-core
  nlohmann-json3-dev libfmt-dev libcurl4-openssl-dev ca-certificates
  nginx-light python3
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri
  clang libclang-rt-dev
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

# `apt-get source` needs the source lists of the release the machine runs.
src_list=/etc/apt/sources.list.d/velmora-web-src.sources
if [ "$web" = 1 ] && [ ! -f "$src_list" ]; then
  . /etc/os-release
  $SUDO tee "$src_list" >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME $VERSION_CODENAME-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $VERSION_CODENAME-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $SUDO apt-get update -qq
  updated=1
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
