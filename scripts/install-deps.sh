#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or runs with.
# Safe to run again: packages already present are left as they are, and the
# package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libqt6svg6-dev
  libqt6opengl6-dev
  python3-pil libimage-exiftool-perl
  libexif-dev exiv2
  libgl-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev libwebp-dev libheif-dev liblcms2-dev
  libjxl-dev libjxl-tools
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libjpeg-turbo-progs
  clang libclang-rt-14-dev
  binutils file xvfb xauth python3
  desktop-file-utils appstream scdoc dpkg-dev lintian
  fonts-ipafont-gothic qt6-translations-l10n
  xdotool openbox x11-utils xclip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
