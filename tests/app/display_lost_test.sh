#!/bin/sh
# kivmenu in a real SDL2 window whose X server goes away: it must end at once, with status 1 and
# a message, and never spin on the dead connection. The server goes alone, and then together
# with a request to end (SIGTERM), the case in which tearing the window down used to hang.
#   display_lost_test.sh KIVMENU WORKDIR      (exit 77: skipped, no Xvfb/xdotool)
set -u
kivmenu=$1
work=$2
. "$(dirname "$0")/xserver.sh"
needs Xvfb xdotool
rm -rf "$work" && mkdir -p "$work"
failures=0

# One run, in folder $2: start a server and the menu, take the server away (with SIGTERM to the
# menu when $1 is "term"), then give the menu five seconds to end.
run() {
  mkdir -p "$work/$2"
  start_x_server "$work/$2"
  "$kivmenu" --scale 1 2>"$work/$2/stderr.txt" &
  menu=$!
  if ! timeout 20 xdotool search --sync --onlyvisible --name '^kivmenu$' >/dev/null; then
    echo "display lost test: no kivmenu window"
    failures=$((failures + 1))
    stop_x_server
    return
  fi
  [ "$1" = term ] && kill "$menu"
  kill -9 "$xvfb"
  for _ in $(seq 50); do kill -0 "$menu" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$menu" 2>/dev/null; then
    echo "display lost test ($1): kivmenu still running 5 s after its display went away"
    kill -9 "$menu"
    failures=$((failures + 1))
    return
  fi
  wait "$menu"
  status=$?
  if [ "$status" -ne 1 ]; then
    echo "display lost test ($1): kivmenu ended with $status, not 1"
    failures=$((failures + 1))
  fi
  if ! grep -q "the connection to the display was lost" "$work/$2/stderr.txt"; then
    echo "display lost test ($1): no message on stderr:"
    cat "$work/$2/stderr.txt"
    failures=$((failures + 1))
  fi
  menu=""
}

run alone 1
for n in 2 3 4; do run term "$n"; done
[ "$failures" -eq 0 ] && echo "display lost test: kivmenu ended at once each time"
exit $((failures > 0))
