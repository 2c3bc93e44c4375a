#!/bin/sh
# Builds the menu's web page with Debian's emscripten: build.sh [BUILD_DIR] (default build-web).
# The page lands in BUILD_DIR/page.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"
# Debian's emscripten finds its JavaScript tools (acorn ...) among Debian's node modules.
NODE_PATH="${NODE_PATH:-$(dirname "$(dpkg -L node-acorn | grep '/nodejs/acorn$' | head -n 1)")}"
export NODE_PATH
emcmake cmake -S "$root/web" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
echo "page: $build/page"
