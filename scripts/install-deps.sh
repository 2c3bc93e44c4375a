#!/bin/sh
# Installs every Debian package that the build, the tests and the window need (Debian 12).
# Run as root or through sudo.
set -eu
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
packages="build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libsdl2-dev libfreetype-dev libimagequant-dev fonts-dejavu-core
  clang-format clang-tidy
  libx11-dev python3 python3-pil imagemagick xvfb xauth xdotool clang libclang-rt-14-dev valgrind liballegro4-dev"
echo "install-deps: apt-get update"
$SUDO apt-get update -qq
echo "install-deps: installing $(echo $packages | wc -w) packages"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $packages >/dev/null
echo "install-deps: done"
