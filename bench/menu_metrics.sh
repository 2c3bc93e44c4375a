#!/bin/sh
# The menu as a whole, on this host: time from start to its window on a private Xvfb, CPU while
# idle with the mouse still (scripts/idle_cpu.sh), and peak memory of a headless run that opens
# one module and leaves, and of the windowed run.
#   bench/menu_metrics.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
kivmenu=$build/app/kivmenu
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

start=$(date +%s%N)
"$kivmenu" --scale 1 &
menu=$!
xdotool search --sync --onlyvisible --name kivmenu >/dev/null
echo "start to window shown: $((($(date +%s%N) - start) / 1000000)) ms"
sleep 2
echo "peak memory, window: $(awk '/VmHWM/ {print $2}' "/proc/$menu/status") KiB"
kill "$menu"
wait "$menu" 2>/dev/null || true

printf 'wait 500\nmove 50 250\nclick left\nwait 500\nmove 540 410\nclick left\nwait 500\nmove 560 420\nclick left\n' \
  >"$work/run.txt"
/usr/bin/time -f "%M" -o "$work/headless-rss" "$kivmenu" --headless --script "$work/run.txt" \
  >/dev/null || true
echo "peak memory, headless: $(cat "$work/headless-rss") KiB"
kill $xvfb 2>/dev/null || true
"$here/../scripts/idle_cpu.sh" "$kivmenu" 10
