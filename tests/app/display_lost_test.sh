#!/bin/sh
# kivmenu in a real SDL2 window that goes away under it: its X server killed, alone and then
# together with a request to end (SIGTERM), the case in which tearing the window down used to
# hang; or the window destroyed from outside (xdotool windowclose). Each time it must end at
# once, with status 1 and its one line on stderr, and never spin on the dead connection.
#   display_lost_test.sh KIVMENU WORKDIR      (exit 77: skipped, no Xvfb/xdotool)
set -u
kivmenu=$1
work=$2
. "$(dirname "$0")/xserver.sh"
needs Xvfb xdotool
rm -rf "$work" && mkdir -p "$work"
failures=0

fail() {
  echo "display lost test ($how): $1"
  failures=$((failures + 1))
}

# One run, in folder $2: start a server and the menu, then take the window away as $1 says
# (server, term: the server and SIGTERM, close: the window alone), and give the menu five
# seconds to end with status 1 and exactly the line $3 on stderr.
run() {
  how=$1
  mkdir -p "$work/$2"
  start_x_server "$work/$2"
  "$kivmenu" --scale 1 2>"$work/$2/stderr.txt" &
  menu=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^kivmenu$' | head -n 1)
  if [ -z "$wid" ]; then
    fail "no kivmenu window"
    stop_x_server
    return
  fi
  case $how in
    term) kill "$menu"; kill -9 "$xvfb" ;;
    server) kill -9 "$xvfb" ;;
    close) xdotool windowclose "$wid" 2>/dev/null ;;
  esac
  for _ in $(seq 50); do kill -0 "$menu" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$menu" 2>/dev/null; then
    fail "kivmenu still running 5 s after its window went away"
    kill -9 "$menu"
    stop_x_server
    return
  fi
  wait "$menu"
  status=$?
  menu=""
  [ "$status" -eq 1 ] || fail "kivmenu ended with $status, not 1"
  if [ "$(cat "$work/$2/stderr.txt")" != "$3" ]; then
    fail "stderr is not \"$3\" but:"
    cat "$work/$2/stderr.txt"
  fi
  stop_x_server
}

lost="kivmenu: the connection to the display was lost"
run server 1 "$lost"
for n in 2 3 4; do run term "$n" "$lost"; done
run close 5 "kivmenu: the window was closed from outside"
[ "$failures" -eq 0 ] && echo "display lost test: kivmenu ended at once each time"
exit $((failures > 0))
