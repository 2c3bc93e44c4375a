#!/bin/sh
# SPDX-License-Identifier: Zlib
# Installs every Debian package that the build, the tests and the window need (Debian 12).
# Run it as root, or as a user who may use sudo: it calls sudo itself then.
set -eu
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: run this as root: apt-get needs it, and sudo is not installed" >&2
    exit 1
  fi
  SUDO=sudo
fi
packages="build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libsdl2-dev libfreetype-dev libimagequant-dev libtomlplusplus-dev libxml2-dev fonts-dejavu-core
  clang-format clang-tidy
  libx11-dev libxext-dev libxtst-dev
  python3 python3-pil imagemagick xvfb xauth xdotool clang libclang-rt-14-dev valgrind liballegro4-dev
  dpkg-dev man-db groff-base desktop-file-utils lintian"
echo "install-deps: apt-get update"
$SUDO apt-get update -qq
echo "install-deps: installing $(echo $packages | wc -w) packages"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $packages >/dev/null
echo "install-deps: done"
