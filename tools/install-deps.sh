#!/bin/bash
# Installs the Debian packages the game and its tests need, where missing.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config
  libsdl2-dev zlib1g-dev libpng-dev libjpeg-dev
  libgl-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0
  libgtest-dev
  espeak-ng
  libx11-dev
  xvfb
  xdotool
  x11-utils
  imagemagick
  libenet-dev
  libfreetype-dev
  fonts-dejavu-core
  clang libclang-rt-dev  # clang and its libFuzzer runtime: the fuzz targets
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
