# SPDX-License-Identifier: Zlib
# Sourced by the window tests: a private X server for one test run.
#   needs TOOL...          exit 77 (skipped) when a tool is not installed
#   start_x_server WORK    starts Xvfb, exports DISPLAY; stops it (and $menu) on exit
#   over WID X Y LABEL     the pointer to window pixel (X, Y), then waits until the title names
#                          the zone LABEL under it
needs() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$0: $tool not installed, skipped"; exit 77; }
  done
}

start_x_server() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$1/display" \
    2>"$1/xvfb.log" &
  xvfb=$!
  menu=""
  trap 'stop_x_server' EXIT
  for _ in $(seq 50); do [ -s "$1/display" ] && break; sleep 0.1; done
  DISPLAY=":$(cat "$1/display")"
  export DISPLAY
}

stop_x_server() {
  [ -n "$menu" ] && kill "$menu" 2>/dev/null
  kill "$xvfb" 2>/dev/null
}

# The title names the zone under the pointer once the screen shown has set its zones, after
# its picture and fade: a click from then on is one the menu takes, however long a loaded
# machine took to show the screen. A user waits for the screen in the same way.
over() {
  xdotool mousemove --window "$1" "$2" "$3"
  for _ in $(seq 200); do
    [ "$(xdotool getwindowname "$1")" = "$4 — kivmenu" ] && return 0
    sleep 0.1
  done
  echo "$0: the title is \"$(xdotool getwindowname "$1")\", not \"$4 — kivmenu\""
  return 1
}
