#!/bin/sh
# SPDX-License-Identifier: Zlib
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# all six at once for SECONDS_EACH seconds (15) on their seeds and kept findings, with their
# dictionaries (tests/fuzz/dict/), one process each or FUZZ_CORES cores shared among them, on
# inputs of up to 40,000 bytes so that the PCX reader's 10,000-byte blocks are crossed; the
# menu file and image map targets on inputs of up to FILE_MAX_LEN bytes (40,000; their readers
# take files up to 1 MiB, which scripts/fuzz_long.sh tries). Prints a line of executions,
# coverage and findings for each target; fails when any of them found something. For CI;
# scripts/fuzz_long.sh is the long run.
set -eu
case "${1:-}" in
  -h | --help)
    echo "usage: $0   (settings from the environment: BUILD, SECONDS_EACH, FUZZ_CORES, FILE_MAX_LEN)"
    exit 0
    ;;
  ?*)
    echo "$0: takes no arguments; see --help" >&2
    exit 2
    ;;
esac
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-fuzz}
SECONDS_EACH=${SECONDS_EACH:-15}
FILE_MAX_LEN=${FILE_MAX_LEN:-40000}
targets="pcx_memory pcx_vesa sprite_file input_script menu_file image_map"

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIVLIB_FUZZ=ON -DKIVLIB_SANITIZE=ON -DKIVLIB_BUILD_TESTS=OFF -DKIVLIB_BUILD_BENCH=OFF \
  -DKIVLIB_BUILD_SDL=OFF -DKIVLIB_BUILD_TOOLS=OFF >/dev/null
cmake --build "$BUILD" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)

# A target's share of FUZZ_CORES, in sixteenths: the slower a run of it, the larger its share,
# so that all reach about the same number of executions. Without FUZZ_CORES, one process each.
share() {
  case "$1" in
    pcx_memory) echo 7 ;;
    pcx_vesa) echo 3 ;;
    sprite_file | menu_file) echo 2 ;;
    *) echo 1 ;;
  esac
}
# The longest input a target is given.
max_len() {
  case "$1" in
    menu_file | image_map) echo "$FILE_MAX_LEN" ;;
    *) echo 40000 ;;
  esac
}
workers() {
  n=$(((${FUZZ_CORES:-0} * $(share "$1") + 8) / 16))
  if [ "$n" -lt 1 ]; then n=1; fi
  echo "$n"
}

# Fork mode runs the workers. A target stops at its first finding, which is kept as a file in
# its findings folder: a fuzzer that went on would only find it again.
pids=""
for t in $targets; do
  work="$BUILD/fuzz-work/$t"
  mkdir -p "$work" "$work-findings"
  kept=""
  if [ -d "tests/fuzz/regressions/$t" ]; then kept="tests/fuzz/regressions/$t"; fi
  dict=""
  if [ -f "tests/fuzz/dict/$t.dict" ]; then dict="-dict=tests/fuzz/dict/$t.dict"; fi
  "$BUILD/tests/fuzz/fuzz_$t" -fork="$(workers "$t")" -max_len="$(max_len "$t")" \
    -max_total_time="$SECONDS_EACH" -artifact_prefix="$work-findings/" $dict \
    "$work" "tests/fuzz/corpus/$t" $kept >"$work.log" 2>&1 &
  pids="$pids $!"
done

# The last progress line of a log holds the totals over all workers, e.g.
# "#2043131: cov: 1480 ft: 5030 corp: 912 exec/s 6811 oom/timeout/crash: 0/0/0 time: 300s ...".
# Prints TARGET's line from LOG; fails when it found something (or the fuzzer's exit STATUS
# says so) or did not run.
report() {
  line=$(grep '^#[0-9]*: cov:' "$2" | tail -n 1 |
    sed -n 's|^#\([0-9]*\): cov: \([0-9]*\) ft: \([0-9]*\) .* oom/timeout/crash: \([0-9/]*\) .*|\1 executions, cov: \2 ft: \3, oom/timeout/crash: \4|p')
  if [ -z "$line" ]; then
    echo "fuzz: $1 did not run, see $2"
    return 1
  fi
  echo "fuzz: $1 $line"
  case "$3:$line" in 0:*" 0/0/0") return 0 ;; esac
  echo "fuzz: $1 FOUND something, see $2 and the files in $BUILD/fuzz-work/$1-findings/"
  return 1
}

status=0
set -- $targets
for pid in $pids; do
  if wait "$pid"; then code=0; else code=$?; fi
  report "$1" "$BUILD/fuzz-work/$1.log" "$code" || status=1
  shift
done
exit $status
