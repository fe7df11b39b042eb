#!/usr/bin/env bash
# Installs the Debian 12 packages Corvane needs to build, run and test. Safe to run again:
# it only calls apt-get when something is missing. With --package it also installs what
# scripts/package.sh needs to build and check the Debian package.
set -euo pipefail
PKGS=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-serialport-dev qt6-svg-dev
      libqcustomplot-dev libgl-dev libgtest-dev googletest socat xvfb xauth fonts-dejavu-core poppler-utils locales
      clang-14 libclang-rt-14-dev libfuzzer-14-dev ccache
      libcups2-dev cups cups-client printer-driver-dymo)
if [ "${1:-}" = "--package" ]; then
  PKGS+=(dpkg-dev fakeroot file help2man lintian desktop-file-utils shared-mime-info xdg-utils
         libfile-mimeinfo-perl libxml2-utils)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
