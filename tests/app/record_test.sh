#!/bin/sh
# SPDX-License-Identifier: Zlib
# kivmenu in a real SDL2 window on an X server (Xvfb) with --show-zones and --record, driven
# with xdotool through a module and back to the exit zone, with F12 screenshots on the way.
# - The recorded script, played headless, must give the same screens and snapshots equal,
#   pixel for pixel, to the F12 screenshots.
# - The window shows the zone outlines; the screenshots (display memory) do not.
# - The recording takes the place of an old script only at the end; --record naming a FIFO is
#   refused at once with status 2, not waited on.
#   record_test.sh KIVMENU WORKDIR      (exit 77: skipped, no Xvfb/xdotool/ImageMagick)
set -u
kivmenu=$1
work=$2
. "$(dirname "$0")/xserver.sh"
needs Xvfb xdotool import compare convert
rm -rf "$work" && mkdir -p "$work/window" "$work/headless"
start_x_server "$work"
printf 'the old script\n' >"$work/recorded.txt"

(cd "$work/window" && exec "$kivmenu" --scale 1 --trace --show-zones --record ../recorded.txt \
  2>trace.txt) &
menu=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'kivmenu$' | head -n 1)
[ -n "$wid" ] || { echo "record test: no kivmenu window"; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null

# Pointer to window pixel (x, y), settle, F12, and a screenshot of the window as shown.
shot() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 1
  xdotool key F12
  sleep 0.3
  import -window "$wid" "$work/window/$3"
}
# A press held a moment, on the zone LABEL once the screen has set its zones.
click() {
  over "$wid" "$1" "$2" "$3" || exit 1
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 1
}

shot 300 120 menu-window.png
click 50 250 "Módulo 6153"
shot 300 300 module-window.png
click 540 410 Volver
click 560 420 Salir
for _ in $(seq 50); do kill -0 "$menu" 2>/dev/null || break; sleep 0.1; done
wait "$menu"
status=$?
menu=""

failed=0
if [ "$status" -ne 0 ]; then echo "record test: kivmenu ended with $status, not 0"; failed=1; fi
"$kivmenu" --headless --trace --script "$work/recorded.txt" --snapshots "$work/headless" \
  2>"$work/headless/trace.txt"
replay=$?
if [ "$replay" -ne 0 ]; then echo "record test: the replay ended with $replay, not 0"; failed=1; fi
grep -v '^kivmenu: saved' "$work/window/trace.txt" >"$work/window/screens.txt"
if ! cmp -s "$work/window/screens.txt" "$work/headless/trace.txt"; then
  echo "record test: the replay went otherwise:"; diff "$work/window/screens.txt" "$work/headless/trace.txt"
  failed=1
fi
for name in kivmenu-000.png kivmenu-001.png; do
  diff=$(compare -metric AE "$work/window/$name" "$work/headless/$name" null: 2>&1)
  echo "record test: $name differs from the replayed snapshot in $diff pixels"
  [ "$diff" = "0" ] || failed=1
done

mkfifo "$work/fifo"
timeout 10 "$kivmenu" --record "$work/fifo" 2>"$work/fifo.txt"
fifo_status=$?
if [ "$fifo_status" -ne 2 ] || ! grep -q "not a regular file" "$work/fifo.txt"; then
  echo "record test: --record naming a FIFO ended with $fifo_status, not 2:"; cat "$work/fifo.txt"
  failed=1
fi

# Colour of pixel (x, y) of an image, as ImageMagick names it.
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# Zone 1 of the menu starts at (14, 148), the back zone of the module at (505, 390): their
# edge is outlined in the window only; a pixel far from any zone looks the same in both.
check_outline() {
  window=$work/window/$1 screenshot=$work/window/$2
  if [ "$(pixel "$window" "$3" "$4")" = "$(pixel "$screenshot" "$3" "$4")" ]; then
    echo "record test: no zone outline at $3,$4 in $1"; failed=1
  fi
  if [ "$(pixel "$window" 320 60)" != "$(pixel "$screenshot" 320 60)" ]; then
    echo "record test: $1 differs from $2 away from the zones"; failed=1
  fi
}
check_outline menu-window.png kivmenu-000.png 300 148
check_outline module-window.png kivmenu-001.png 540 390
exit $failed
