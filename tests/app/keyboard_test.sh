#!/bin/sh
# SPDX-License-Identifier: Zlib
# kivmenu in a real SDL2 window on an X server (Xvfb), run with the keyboard alone (xdotool
# key): Tab to a module, Enter, Tab to its text page, Space, Escape back twice (each time to
# the zone that opened the screen left), round the menu both ways with Shift+Tab, Tab and the
# arrows, keypad Enter on the exit zone. At each step the
# window's title must name the zone under the pointer, the host pointer must stand where the keys
# put the menu's, and the trace must show the menu acting on each click the keys made (a press
# and a release at the same instant).
#   keyboard_test.sh KIVMENU WORKDIR    (exit 77: skipped, no Xvfb/xdotool)
set -u
kivmenu=$1
work=$2
. "$(dirname "$0")/xserver.sh"
needs Xvfb xdotool
rm -rf "$work" && mkdir -p "$work"
start_x_server "$work"
trace="$work/trace.txt"

# F12's screenshots land in the folder the menu runs in.
(cd "$work" && exec "$kivmenu" --scale 1 --trace 2>"$trace") &
menu=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'kivmenu$' | head -n 1)
[ -n "$wid" ] || { echo "keyboard test: no kivmenu window"; exit 1; }
xdotool windowfocus --sync "$wid"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y: the window's place on the screen
window_x=$X
window_y=$Y
# The host pointer over the window, in no zone: the keys must take it along.
xdotool mousemove --window "$wid" 10 10

fail() {
  echo "keyboard test: $*"
  echo "its trace:"; cat "$trace"
  exit 1
}

# Polls `condition` (a command) for up to 20 s.
wait_until() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

saved=0
screenshots_saved() { [ "$(grep -c '^kivmenu: saved' "$trace")" -ge "$saved" ]; }
# Presses the keys, then F12: once its screenshot is saved the window has taken the keys before
# it too, in order.
press() {
  press_at 12 "$@"
}
# The same with DELAY ms between the keys (xdotool's own is 12).
press_at() {
  delay=$1
  shift
  saved=$((saved + 1))
  xdotool key --delay "$delay" "$@" F12
  wait_until screenshots_saved || fail "the window did not take the keys $*"
}

pointer() {
  eval "$(xdotool getmouselocation --shell)"
  echo "$((X - window_x)) $((Y - window_y))"
}

# A new screen sets its zones once its picture has faded in; until then the keys do nothing.
# Presses KEY until the host pointer moves.
press_once_ready() {
  from=$(pointer)
  for _ in $(seq 50); do
    press "$1"
    [ "$(pointer)" != "$from" ] && return 0
  done
  fail "$1 never moved the pointer from $from"
}

# A screen shown again has its zones at once, but takes no click (the menu ignores a button
# held over a change of screen) until its picture has faded in. Presses KEY until `condition`
# (a command) holds, waiting up to 3 s each time: for a key that does nothing on the screen
# the click leads to.
press_until() {
  key=$1
  shift
  for _ in $(seq 10); do
    xdotool key "$key"
    for _ in $(seq 30); do
      "$@" && return 0
      sleep 0.1
    done
  done
  fail "$key never brought about: $*"
}

title_is() { [ "$(xdotool getwindowname "$wid")" = "$1" ]; }
in_trace() { [ "$(grep -c -x "$1" "$trace")" -ge "$2" ]; }
ended() { ! kill -0 "$menu" 2>/dev/null; }

# expect TITLE "X Y": the title names the zone under the pointer, and the host pointer is at
# window pixel (X, Y).
expect() {
  wait_until title_is "$1" || fail "the title is \"$(xdotool getwindowname "$wid")\", not \"$1\""
  [ "$(pointer)" = "$2" ] || fail "the pointer is at $(pointer), not $2, under \"$1\""
}
# expect_line LINE N: the trace has shown LINE N times.
expect_line() {
  wait_until in_trace "$1" "$2" || fail "no \"$1\" (time $2) in the trace"
}

press_once_ready Tab
expect "Módulo 6152 — kivmenu" "284 174"  # menu zone 1, at its centre
press Tab
expect "Módulo 6153 — kivmenu" "53 252"
press Return
expect_line "picture _3.pcx" 1
expect "kivmenu" "53 252"  # in none of the module's zones
press_once_ready Tab
expect "Volver — kivmenu" "542 416"
press Tab
expect "Texto — kivmenu" "143 414"
press space
expect_line "picture t_6153.pcx" 1
expect "kivmenu" "143 414"
press_once_ready Right
expect "Volver — kivmenu" "471 412"
press Escape
expect_line "picture _3.pcx" 2
# Focus goes back to the zone that opened the page, not to where its back zone was.
expect "Texto — kivmenu" "143 414"
press_until Escape in_trace "picture mu.pcx" 2
# And to the module's zone, not to the menu's exit zone, where the module's back zone lies.
expect "Módulo 6153 — kivmenu" "53 252"
press shift+Tab shift+Tab
expect "Salir — kivmenu" "568 422"
press shift+Tab
expect "Módulo QZV — kivmenu" "585 225"
press Down
expect "Salir — kivmenu" "568 422"
press Tab
expect "Módulo 6152 — kivmenu" "284 174"  # round from the last zone to the first
press Up
expect "Salir — kivmenu" "568 422"  # and back
# Keys that come faster than the host pointer's motion comes back (a burst from a switch
# device, a quick typist): each goes on from where the one before put the pointer, also right
# after the user's own move.
xdotool mousemove --window "$wid" 5 5
expect "kivmenu" "5 5"
press_at 1 Tab Tab Tab
expect "Módulo 6154 — kivmenu" "130 252"
press_at 1 shift+Tab shift+Tab shift+Tab
expect "Salir — kivmenu" "568 422"
press_until KP_Enter ended
wait "$menu"
status=$?
menu=""
[ "$status" -eq 0 ] || fail "kivmenu ended with $status, not 0"

expected="picture mu.pcx
click menu zone 2
picture _3.pcx
click 6153 zone 2
picture t_6153.pcx
click 6153-text zone 1
picture _3.pcx
click 6153 zone 1
picture mu.pcx
click menu zone 10"
if [ "$(grep -v '^kivmenu: saved' "$trace")" != "$expected" ]; then
  fail "the run went otherwise"
fi
echo "keyboard test: the menu ran from start to end on the keyboard alone"
