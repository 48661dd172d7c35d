#!/usr/bin/env bash
# Installs the Debian packages Velmora builds, tests and runs with. Idempotent: packages already
# present are left alone, so a second run does nothing.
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
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
