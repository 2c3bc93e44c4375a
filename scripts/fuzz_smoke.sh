#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# all four at once for SECONDS_EACH seconds (15) on their seeds and kept findings; fails when
# any of them finds something. For CI. A long run of one target:
#   build-fuzz/tests/fuzz/fuzz_sprite_file -max_total_time=600 tests/fuzz/corpus/sprite_file
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-fuzz}
SECONDS_EACH=${SECONDS_EACH:-15}
targets="pcx_memory pcx_vesa sprite_file input_script"

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIVLIB_FUZZ=ON -DKIVLIB_SANITIZE=ON -DKIVLIB_BUILD_TESTS=OFF -DKIVLIB_BUILD_BENCH=OFF \
  -DKIVLIB_BUILD_SDL=OFF -DKIVLIB_BUILD_TOOLS=OFF >/dev/null
cmake --build "$BUILD" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)

pids=""
for t in $targets; do
  work="$BUILD/fuzz-work/$t"
  mkdir -p "$work"
  kept=""
  if [ -d "tests/fuzz/regressions/$t" ]; then kept="tests/fuzz/regressions/$t"; fi
  "$BUILD/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" "tests/fuzz/corpus/$t" $kept >"$work.log" 2>&1 &
  pids="$pids $!"
done
status=0
set -- $targets
for pid in $pids; do
  if wait "$pid"; then
    echo "fuzz_smoke: $1 $(grep -o 'DONE.*cov: [0-9]* ft: [0-9]*' "$BUILD/fuzz-work/$1.log")"
  else
    echo "fuzz_smoke: $1 FAILED, see $BUILD/fuzz-work/$1.log and the crash- file next to it"
    status=1
  fi
  shift
done
exit $status
