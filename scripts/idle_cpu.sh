#!/bin/sh
# SPDX-License-Identifier: Zlib
# What kivmenu costs the host while the mouse is still: starts it in a window on a private
# Xvfb, waits for the menu, then reads its CPU time over SECONDS (default 10).
#   scripts/idle_cpu.sh [KIVMENU] [SECONDS]
set -eu
kivmenu=${1:-build/release/app/kivmenu}
seconds=${2:-10}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $menu $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")" "$kivmenu" --scale 1 &
menu=$!
sleep 3  # start-up and the first fade
ticks() { awk '{print $14 + $15}' "/proc/$menu/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
echo "kivmenu idle: $((after - before)) ticks of $hz/s in $seconds s =" \
  "$(awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN{printf "%.2f%% of one core", 100*t/hz/s}')"
