#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the packages and the asset generator need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  cmake g++ make
  g++-mingw-w64-x86-64 mingw-w64-tools
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  g++-aarch64-linux-gnu qemu-user googletest
  wine64 xvfb imagemagick xdotool
  fonts-ipafont-gothic
  python3 python3-pil python3-fonttools fonts-dejavu-core
  locales
  msitools wixl faketime osslsigncode openssl
  git unzip
  libx11-dev libxext-dev libxrandr-dev libjpeg62-turbo-dev x11-xserver-utils
  dpkg-dev lintian man-db xscreensaver
  debhelper devscripts fakeroot pkgconf
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
  sway grim wtype weston
  libfreetype-dev libfontconfig-dev
  stress-ng  # load beside the tests: they must hold on a busy machine
  kwin-wayland  # a compositor that offers fractional scales, with a virtual back end (tests/wayland)
  swaylock  # a locker above the rain (tools/wayland's figures)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
