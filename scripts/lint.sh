#!/bin/sh
# SPDX-License-Identifier: Zlib
# Checks the formatting of every source file, then runs clang-tidy on the library and the
# platform layer against the compile commands of a build folder.
#   scripts/lint.sh BUILD_DIR   check (non-zero exit on any finding)
#   scripts/lint.sh --fix       reformat the files in place
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i $files
  exit 0
fi
build=${1:?usage: scripts/lint.sh BUILD_DIR | --fix}
echo "clang-format: checking $(echo "$files" | wc -w) files"
clang-format --dry-run -Werror $files
lib_files=$(git ls-files 'kivlib/src/*.cpp' 'kivlib/src/class/*.cpp' 'platform/src/*.cpp' \
  'platform/backends/headless/*.cpp' 'platform/backends/sdl2/*.cpp')
echo "clang-tidy: checking $(echo "$lib_files" | wc -w) files"
echo "$lib_files" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet
echo "lint: clean"
