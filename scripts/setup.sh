#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian 12 package Quorvane needs to build, test and run.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-svg-dev qt6-qpa-plugins libgl-dev
  libsndfile1-dev libsdl2-dev libsamplerate0-dev libxcb1-dev libx11-dev libxrandr-dev
  libxcb-shape0-dev libxcb-xfixes0-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool trayer x11-utils x11-xserver-utils xcompmgr sox xtrace
  dpkg-dev lintian devscripts desktop-file-utils appstream openbox dbus-daemon dbus-bin weston qt6-wayland
  at-spi2-core libglib2.0-bin
  fonts-liberation fonts-dejavu-core poppler-utils
  qt6-httpserver-dev qt6-websockets-dev liblo-dev liblo-tools libqrencode-dev chromium
  librtmidi-dev libltc-dev jackd2 libjack-jackd2-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node.js and npm for the Companion module, from Debian unless a Node.js is there already (one
# from another source carries its own npm, and Debian's npm would conflict with it).
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Companion module's dependencies, exactly as its lock file has them; again only when the
# lock file has changed since the last install, so that the tests never need the network.
companion="$(cd "$(dirname "$0")/.." && pwd)/integrations/companion"
if ! cmp -s "$companion/package-lock.json" "$companion/node_modules/.quorvane-lock"; then
  echo "setup: npm ci in integrations/companion"
  (cd "$companion" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$companion/package-lock.json" "$companion/node_modules/.quorvane-lock"
fi
