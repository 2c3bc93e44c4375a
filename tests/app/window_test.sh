#!/bin/sh
# SPDX-License-Identifier: Zlib
# kivmenu in a real SDL2 window on an X server (Xvfb), driven through a module and back to the
# exit zone with xdotool. Screenshots of the window must equal, pixel for pixel, the headless
# snapshots of the same screens with the cursor at the same place.
#   window_test.sh KIVMENU WORKDIR      (exit 77: skipped, no Xvfb/xdotool/ImageMagick)
set -u
kivmenu=$1
work=$2
. "$(dirname "$0")/xserver.sh"
needs Xvfb xdotool import compare
rm -rf "$work" && mkdir -p "$work/window" "$work/headless"
start_x_server "$work"

"$kivmenu" --scale 1 --trace 2>"$work/window/trace.txt" &
menu=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'kivmenu$' | head -n 1)
[ -n "$wid" ] || { echo "window test: no kivmenu window"; exit 1; }

# Moves the pointer to window pixel (x, y), lets the menu settle, takes a screenshot.
shot() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 1
  import -window "$wid" "$work/window/$3"
}
# A click as a quick hand or a touchpad tap makes it, press and release at once, on the zone
# LABEL once the screen has set its zones.
click() {
  over "$wid" "$1" "$2" "$3" || exit 1
  xdotool click 1
  sleep 1
}

shot 50 250 menu.png
click 50 250 "Módulo 6153"
shot 300 300 module.png
click 540 410 Volver
shot 300 300 back.png
click 560 420 Salir
for _ in $(seq 50); do kill -0 "$menu" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$menu" 2>/dev/null; then
  echo "window test: kivmenu still runs after the click on the exit zone"; cat "$work/window/trace.txt"
  exit 1
fi
wait "$menu"
status=$?
menu=""

cat >"$work/script.txt" <<SCRIPT
wait 300
move 50 250
wait 100
snapshot menu.png
click left
wait 500
move 300 300
wait 100
snapshot module.png
move 540 410
click left
wait 500
move 300 300
wait 100
snapshot back.png
move 560 420
click left
wait 500
SCRIPT
"$kivmenu" --headless --script "$work/script.txt" --snapshots "$work/headless" || exit 1

failed=0
if [ "$status" -ne 0 ]; then echo "window test: kivmenu ended with $status, not 0"; failed=1; fi
expected="picture mu.pcx
click menu zone 2
picture _3.pcx
click 6153 zone 1
picture mu.pcx
click menu zone 10"
if [ "$(cat "$work/window/trace.txt")" != "$expected" ]; then
  echo "window test: the window run went otherwise:"; cat "$work/window/trace.txt"; failed=1
fi
for name in menu.png module.png back.png; do
  diff=$(compare -metric AE "$work/window/$name" "$work/headless/$name" null: 2>&1)
  echo "window test: $name differs from the headless snapshot in $diff pixels"
  [ "$diff" = "0" ] || failed=1
done
exit $failed
