#!/bin/sh
# SPDX-License-Identifier: Zlib
# kivmenu in a real SDL2 window that goes away under it: its X server killed, alone and then
# together with a request to end (SIGTERM), the case in which tearing the window down used to
# hang; or the window destroyed from outside (xdotool windowclose). Each time it must end at
# once, with status 1 and its one line on stderr, and never spin on the dead connection. Asked
# to stop (SIGTERM, SIGINT) it ends within a second with 128 + the signal and says nothing,
# SIGINT also when it was ignored at start, as in a background job.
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

# One run, in folder $2: start a server and the menu, then act as $1 says (server: kill the
# server; term: SIGTERM and kill the server; close: destroy the window; a signal name: send it,
# with SIGINT ignored from the start for INT-ignored), and give the menu $3 tenths of a second
# to end. Sets $status and $said (its stderr); empty when it did not end.
run() {
  how=$1
  status=""
  said=""
  mkdir -p "$work/$2"
  start_x_server "$work/$2"
  case $how in
    INT-ignored) env --ignore-signal=INT "$kivmenu" --scale 1 2>"$work/$2/stderr.txt" & ;;
    *) env --default-signal=INT "$kivmenu" --scale 1 2>"$work/$2/stderr.txt" & ;;
  esac
  menu=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'kivmenu$' | head -n 1)
  if [ -z "$wid" ]; then
    fail "no kivmenu window"
    stop_x_server
    return
  fi
  case $how in
    term) kill "$menu"; kill -9 "$xvfb" ;;
    server) kill -9 "$xvfb" ;;
    close) xdotool windowclose "$wid" 2>/dev/null ;;
    *) kill -s "${how%-ignored}" "$menu" ;;
  esac
  for _ in $(seq "$3"); do kill -0 "$menu" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$menu" 2>/dev/null; then
    fail "kivmenu still running $3 tenths of a second after it was told"
    kill -9 "$menu"
    stop_x_server
    return
  fi
  wait "$menu"
  status=$?
  menu=""
  said=$(cat "$work/$2/stderr.txt")
  stop_x_server
}

# The run ended with status $1 and said exactly $2 on stderr.
expect() {
  [ -n "$status" ] || return  # told already: it did not end
  [ "$status" = "$1" ] || fail "kivmenu ended with ${status:-nothing}, not $1"
  if [ "$said" != "$2" ]; then
    fail "stderr is not \"$2\" but:"
    echo "$said"
  fi
}

lost="kivmenu: the connection to the display was lost"
run server 1 50
expect 1 "$lost"
# A stop that is done before the server is noticed gone ends as a stop.
for n in 2 3 4; do
  run term "$n" 50
  [ "$status" = 143 ] && [ -z "$said" ] || expect 1 "$lost"
done
run close 5 50
expect 1 "kivmenu: the window was closed from outside"
run TERM 6 10
expect 143 ""
run INT 7 10
expect 130 ""
run INT-ignored 8 10
expect 130 ""
[ "$failures" -eq 0 ] && echo "display lost test: kivmenu ended at once each time"
exit $((failures > 0))
