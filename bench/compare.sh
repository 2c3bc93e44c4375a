#!/bin/sh
# SPDX-License-Identifier: Zlib
# Ours beside the peers, in one go: builds the benchmarks in Release, then runs ours, the
# Allegro 4 peer and the Pillow peer by turns for ROUNDS rounds (default 5) on the same inputs,
# and prints the table (bench/compare.py: each ratio within one round, the best round shown) with
# the machine and the date.
#   bench/compare.sh [BUILD_DIR]          environment: ROUNDS, MIN_TIME (seconds, default 0.3)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/bench-release}
rounds=${ROUNDS:-5}
min_time=${MIN_TIME:-0.3}
python=/usr/bin/python3  # the Debian python, which has Pillow
cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVLIB_BUILD_BENCH=ON \
  -DKIVLIB_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target kivlib_pcx_bench kivlib_shapes_bench kivlib_fill_bench \
  kivlib_sprite_bench kivlib_banked_bench kivlib_allegro_peer >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ours='^BM_(LoadPcx|SavePcx|Box|Line|Circle|FillCircle|Ellipse|FillEllipse|Paint|AreaFill|PutSprite|GetBlockPutBlock|PutByte|GetByte)/|^BM_memset$|^BM_memcpy/2048$'
for round in $(seq "$rounds"); do
  echo "compare: round $round of $rounds" >&2
  for b in pcx shapes fill sprite banked; do
    "$build/bench/kivlib_${b}_bench" --benchmark_filter="$ours" --benchmark_min_time="$min_time" \
      --benchmark_format=json >"$work/ours-$round-$b.json" 2>/dev/null
  done
  "$build/bench/kivlib_allegro_peer" --min-time "$min_time" >"$work/allegro-$round.tsv"
  "$python" "$here/peers/pillow_peer.py" --min-time "$min_time" >"$work/pillow-$round.tsv"
done
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) CPUs;" \
  "$(date -u '+%Y-%m-%d %H:%M UTC'); $rounds rounds, ratios within a round, the best round of each row."
echo
"$python" "$here/compare.py" "$work"
