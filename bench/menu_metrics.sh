#!/bin/sh
# SPDX-License-Identifier: Zlib
# The menu as a whole, on this host, on a private Xvfb: start-up as the window shows it (window
# shown, first picture pixels, settled picture), the time from a pointer move to the cursor's
# pixels at the new place (MOVES moves, default 100), peak memory of the windowed run and of a
# headless run that opens one module and leaves, and CPU while idle with the mouse still
# (scripts/idle_cpu.sh). The window figures come from bench/xprobe.cpp (BUILD_DIR/bench/xprobe).
#   bench/menu_metrics.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
moves=${MOVES:-100}
kivmenu=$build/app/kivmenu
probe=$build/bench/xprobe
for program in "$kivmenu" "$probe"; do
  if [ ! -x "$program" ]; then
    echo "menu_metrics: $program is not built (xprobe needs libx11-dev, libxext-dev, libxtst-dev)" >&2
    exit 1
  fi
done
work=$(mktemp -d)
menu=""
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
# Under set -e a kill that finds nothing would end the trap before the clean-up.
trap 'kill $menu $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# Each probe's figures are kept first, so that a probe that fails ends the script (set -e).
startup=$("$probe" startup -- "$kivmenu" --scale 1)
echo "$startup" | sed 's/^/start to /'

"$kivmenu" --scale 1 &
menu=$!
latency=$("$probe" latency --moves "$moves")
echo "$latency" | sed 's/^/pointer /'
echo "peak memory, window: $(awk '/VmHWM/ {print $2}' "/proc/$menu/status") KiB"
kill "$menu"
wait "$menu" 2>/dev/null || true
menu=""

printf 'wait 500\nmove 50 250\nclick left\nwait 500\nmove 540 410\nclick left\nwait 500\nmove 560 420\nclick left\n' \
  >"$work/run.txt"
/usr/bin/time -f "%M" -o "$work/headless-rss" "$kivmenu" --headless --script "$work/run.txt" \
  >/dev/null || true
echo "peak memory, headless: $(cat "$work/headless-rss") KiB"
kill $xvfb 2>/dev/null || true
"$here/../scripts/idle_cpu.sh" "$kivmenu" 10
