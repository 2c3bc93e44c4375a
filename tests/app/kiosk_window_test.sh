#!/bin/sh
# SPDX-License-Identifier: Zlib
# kivmenu --kiosk in a real SDL2 window on an X server (Xvfb), with xdotool: the window fills the
# screen, the exit zone shows the menu again and the program goes on, a module left alone goes
# back to the menu after the idle time (the window woken for it), and the operator's
# Ctrl+Shift+Escape ends it with status 0.
#   kiosk_window_test.sh KIVMENU WORKDIR    (exit 77: skipped, no Xvfb/xdotool)
set -u
kivmenu=$1
work=$2
. "$(dirname "$0")/xserver.sh"
needs Xvfb xdotool
rm -rf "$work" && mkdir -p "$work"
start_x_server "$work"
trace="$work/trace.txt"

"$kivmenu" --kiosk --idle-return 2 --trace 2>"$trace" &
menu=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'kivmenu$' | head -n 1)
[ -n "$wid" ] || { echo "kiosk window test: no kivmenu window"; exit 1; }
xdotool windowfocus --sync "$wid"

shown() { grep -c -x "picture $1" "$trace"; }
# Waits up to 10 s for picture NAME to have been shown COUNT times.
wait_shown() {
  for _ in $(seq 100); do
    [ "$(shown "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

fail() {
  echo "kiosk window test: $*"
  echo "its trace:"; cat "$trace"
  exit 1
}

eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 1024 ] || fail "the window is ${WIDTH}x$HEIGHT, not the screen"
# Scale 2 on the 1280x1024 screen: the 1280x960 picture 32 rows down.
over "$wid" 1120 872 Salir || fail "no exit zone under the pointer"
sleep 0.5
xdotool click 1
wait_shown mu.pcx 2 || fail "the exit zone did not show the menu again"
kill -0 "$menu" 2>/dev/null || fail "the exit zone ended the menu"
over "$wid" 106 536 "Módulo 6153" || fail "no module zone under the pointer"
xdotool click 1
wait_shown _3.pcx 1 || fail "the click did not open the module"
wait_shown mu.pcx 3 || fail "the module did not go back to the menu after the idle time"
grep -q -x "idle return" "$trace" || fail "no idle return in the trace"
sleep 0.5
xdotool key ctrl+shift+Escape
for _ in $(seq 100); do kill -0 "$menu" 2>/dev/null || break; sleep 0.1; done
kill -0 "$menu" 2>/dev/null && fail "Ctrl+Shift+Escape did not end the menu"
wait "$menu"
status=$?
menu=""
[ "$status" -eq 0 ] || fail "kivmenu ended with $status, not 0"
echo "kiosk window test: fullscreen, the exit zone and the idle time went back to the menu, the operator ended it"
