#!/bin/sh
# Builds the menu's web page with Debian's emscripten: build.sh [BUILD_DIR] (default build-web).
# The page lands in BUILD_DIR/page.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"
# Debian's emscripten finds its JavaScript tools (acorn ...) among Debian's node modules.
NODE_PATH="${NODE_PATH:-$(dirname "$(dpkg -L node-acorn | grep '/nodejs/acorn$' | head -n 1)")}"
export NODE_PATH
# A folder configured before the page joined the root project would be refused by CMake.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cd "$root"
emcmake cmake --preset web -B "$build"
cmake --build "$build"
echo "page: $build/page"
