#!/bin/sh
# SPDX-License-Identifier: Zlib
# Builds the menu's web page with Debian's emscripten: build.sh [BUILD_DIR] (default build-web).
# The page lands in BUILD_DIR/page, each file with its .gz (and .br) copy.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"
# Debian's emscripten finds its JavaScript tools (acorn ...) among Debian's node modules.
NODE_PATH="${NODE_PATH:-$(dirname "$(dpkg -L node-acorn | grep '/nodejs/acorn$' | head -n 1)")}"
export NODE_PATH
# Emscripten's toolchain looks for headers in its own sysroot and under / only, never /usr: the
# menu files' reader, toml++, used header-only, is named to CMake from its Debian package.
toml_header="$(dpkg -L libtomlplusplus-dev 2>/dev/null | grep '/toml++/toml.h$' | head -n 1 || true)"
if [ -z "$toml_header" ]; then
  echo "build.sh: toml++ is not installed: install libtomlplusplus-dev" >&2
  exit 1
fi
toml_include="$(dirname "$(dirname "$toml_header")")"
# A folder configured before the page joined the root project would be refused by CMake.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cd "$root"
emcmake cmake --preset web -B "$build" -DTOMLPLUSPLUS_INCLUDE_DIR="$toml_include"
cmake --build "$build"
# Precompressed copies of every file of the page, which web/serve.sh (and a server set up as
# docs/web.md says) sends to a browser that takes them: gzip, and brotli where it is installed.
find "$build/page" -type f ! -name '*.gz' ! -name '*.br' | while read -r file; do
  gzip -9 -n -k -f "$file"
  if command -v brotli >/dev/null 2>&1; then brotli -q 11 -k -f "$file"; fi
done
echo "page: $build/page"
