#!/bin/sh
# SPDX-License-Identifier: Zlib
# kivmenu in a real SDL2 window on an X server (Xvfb), between the keyboard and the mouse: a
# module opened with Enter and left with Escape, then a press held on the same module must open
# it while the button is still down, trial after trial; and Enter after Escape opens the module
# that was left again rather than acting on whatever lay under the back zone.
#   held_press_test.sh KIVMENU WORKDIR [TRIALS]    (exit 77: skipped, no Xvfb/xdotool)
set -u
kivmenu=$1
work=$2
trials=${3:-20}
. "$(dirname "$0")/xserver.sh"
needs Xvfb xdotool
rm -rf "$work" && mkdir -p "$work"
start_x_server "$work"
trace="$work/trace.txt"

"$kivmenu" --scale 1 --trace 2>"$trace" &
menu=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'kivmenu$' | head -n 1)
[ -n "$wid" ] || { echo "held press test: no kivmenu window"; exit 1; }
xdotool windowfocus --sync "$wid"

fail() {
  echo "held press test: $*"
  echo "its trace:"; cat "$trace"
  exit 1
}
shown() { grep -c -x "picture $1" "$trace"; }
# Waits up to SECONDS for picture NAME to have been shown COUNT times.
wait_shown() {
  for _ in $(seq $(($3 * 10))); do
    [ "$(shown "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# KEY opens the module (the module shown once more), or leaves it (the menu once more), within
# SECONDS; then the new screen has faded in and takes clicks. Else fails with WHAT.
module=0
menus=1
opens() {
  xdotool key "$1"
  module=$((module + 1))
  wait_shown _3.pcx "$module" "$2" || fail "$3"
  sleep 0.8
}
leaves() {
  xdotool key "$1"
  menus=$((menus + 1))
  wait_shown mu.pcx "$menus" "$2" || fail "$3"
  sleep 0.8
}

over "$wid" 53 252 "Módulo 6153" || fail "no module zone under the pointer"
trial=1
while [ "$trial" -le "$trials" ]; do
  opens Return 20 "trial $trial: Enter did not open the module"
  leaves Escape 20 "trial $trial: Escape did not go back to the menu"
  xdotool mousemove --window "$wid" 50 250
  xdotool mousedown 1
  module=$((module + 1))
  wait_shown _3.pcx "$module" 1 || {
    xdotool mouseup 1
    fail "trial $trial: the held press did not open the module before its release"
  }
  xdotool mouseup 1
  sleep 0.8
  leaves Escape 20 "trial $trial: Escape did not leave the module"
  over "$wid" 53 252 "Módulo 6153" || fail "trial $trial: no module zone under the pointer"
  trial=$((trial + 1))
done

# Enter after Escape: the pointer goes back to the module's zone, not to the exit zone that lies
# under the module's back zone, so Enter opens the module again.
opens Return 20 "Enter did not open the module"
leaves Escape 20 "Escape did not leave the module"
opens Return 5 "Enter after Escape did not open the module again"
kill -0 "$menu" 2>/dev/null || fail "Enter after Escape ended the menu"
echo "held press test: $trials of $trials held presses acted before their release"
