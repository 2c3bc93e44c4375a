# SPDX-License-Identifier: Zlib
# Sourced by the window tests: a private X server for one test run.
#   needs TOOL...          exit 77 (skipped) when a tool is not installed
#   start_x_server WORK    starts Xvfb, exports DISPLAY; stops it (and $menu) on exit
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
