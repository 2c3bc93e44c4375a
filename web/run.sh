#!/bin/sh
# SPDX-License-Identifier: Zlib
# The menu as a web page in one command; installs what is missing first (as root or via sudo).
#   web/run.sh [PORT]   build the page, then serve it on http://127.0.0.1:PORT/ (default 8080)
#   web/run.sh test     build the page, then the browser tests against the native kivmenu
#                       and kivpcx (KIVMENU_NATIVE and the kivpcx of its build, or both
#                       built here in build-web-native)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# need COMMAND PACKAGE: adds PACKAGE to the list of missing ones when COMMAND is not on PATH.
need() {
  command -v "$1" >/dev/null 2>&1 || missing="$missing $2"
}

# Debian's emscripten, cmake and ninja (which emscripten does not pull in), toml++, for the test chromium
# and npm (which Debian's nodejs leaves out), then playwright-core from web/package-lock.json.
install_missing() {
  missing=""
  need em++ emscripten
  need cmake cmake
  need ninja ninja-build
  # The menu files' TOML reader, used header-only by the page as by the program.
  [ -f /usr/include/toml++/toml.h ] || missing="$missing libtomlplusplus-dev"
  if [ "$1" = test ]; then
    need chromium chromium
    need npm npm
  fi
  if [ -n "$missing" ]; then
    echo "run.sh: installing$missing"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
  fi
  if [ "$1" = test ] && [ ! -d "$root/web/node_modules/playwright-core" ]; then
    (cd "$root/web" && npm ci --no-audit --no-fund)
  fi
}

# The kivpcx of a native build publishes the page that build makes: a build configured before
# emscripten was installed (as install_missing may just have done) is told to make it now.
native_page() {
  cmake -S "$root" -B "$1" -UKIVMENU_EMCMAKE -DKIVMENU_BUILD_PAGE=ON >&2
  cmake --build "$1" --target kivpcx kivmenu_web_page >&2
}

native_menu() {
  if [ -n "${KIVMENU_NATIVE:-}" ]; then
    native_page "$(dirname "$(dirname "$KIVMENU_NATIVE")")"
    echo "$KIVMENU_NATIVE"
    return
  fi
  build="$root/build-web-native"
  # kivpcx too, with the page its build makes, for the test of kivpcx publish.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVLIB_BUILD_TESTS=OFF \
    -DKIVLIB_BUILD_BENCH=OFF -DKIVLIB_BUILD_TOOLS=ON -DKIVMENU_BUILD_PAGE=ON >&2
  cmake --build "$build" --target kivmenu kivpcx kivmenu_web_page >&2
  echo "$build/app/kivmenu"
}

mode="${1:-8080}"
install_missing "$mode"
"$root/web/build.sh" "$root/build-web"
if [ "$mode" = test ]; then
  native="$(native_menu)"
  KIVMENU_NATIVE="$native" KIVMENU_WEB_PAGE="$root/build-web/page" node --test "$root/web/test/"
else
  exec "$root/web/serve.sh" "$root/build-web/page" "$mode"
fi
