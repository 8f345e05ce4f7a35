#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  librecast-dev libglm-dev nlohmann-json3-dev libstb-dev libfmt-dev libtinygltf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  mono-mcs mono-runtime libmono-system-runtime-serialization4.0-cil
  xvfb
  desktop-file-utils appstream dpkg-dev file
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: installed ${missing[*]}"
