#!/bin/sh
# SPDX-License-Identifier: Zlib
# The examples as a user builds programs of their own: the build installed into a scratch
# prefix, the examples installed with it (share/doc/libkivlib-dev/examples) configured and built
# against it with find_package(kivlib COMPONENTS window), colouring and make_sprites built again
# with a plain compiler line and pkg-config's flags alone. Each example
# is run headless with an input script and its snapshots are checked against what its drawing
# must show (check_snapshots.py); then sprites runs in a window on an X server (Xvfb), and its
# window must show, pixel for pixel, the headless snapshot of the same moment.
#   examples_test.sh SOURCE_DIR BUILD_DIR WORKDIR CMAKE CXX WINDOW_BUILT LIBDIR
# WINDOW_BUILT is 1 when the build has the window component (the entry point and the SDL2 back
# end); LIBDIR is where the libraries go below the prefix (lib/x86_64-linux-gnu). Exit 77: skipped, without it, or without pkg-config, Pillow, Xvfb, xdotool, ImageMagick.
set -u
source_dir=$1
build_dir=$2
work=$3
cmake=$4
cxx=$5
window_built=$6
libdir=$7
here=$(dirname "$0")
. "$source_dir/tests/app/xserver.sh"
if [ "$window_built" != 1 ]; then
  echo "$0: this build has no window component (no entry point or no SDL2 back end), skipped"
  exit 77
fi
needs pkg-config
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import PIL' >/dev/null 2>&1; then python=$candidate; break; fi
done
[ -n "$python" ] || { echo "$0: no python3 with Pillow, skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work"
prefix=$work/prefix
fail() { echo "examples test: $*"; exit 1; }

"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" || fail "install failed"
examples=$prefix/share/doc/libkivlib-dev/examples
for file in include/platform/program.h include/platform/sdl_backend.h \
            "$libdir/cmake/kivlib/kivlibWindowTargets.cmake" "$libdir/pkgconfig/kivlib-window.pc" \
            share/doc/libkivlib-dev/examples/CMakeLists.txt; do
  [ -f "$prefix/$file" ] || fail "the installed package has no $file"
done

# With CMake, as the installed examples' CMakeLists.txt says.
"$cmake" -S "$examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 \
  || { cat "$work/cmake.log"; fail "configure of $examples failed"; }
"$cmake" --build "$work/cmake" >>"$work/cmake.log" 2>&1 \
  || { cat "$work/cmake.log"; fail "build of $examples failed"; }

# With pkg-config: the window's programs, and the library alone; its flags name the standard.
PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
export PKG_CONFIG_PATH
mkdir -p "$work/pc"
"$cxx" -o "$work/pc/colouring" "$examples/colouring.cpp" \
  $(pkg-config --cflags --libs kivlib-window) || fail "colouring does not build with pkg-config"
"$cxx" -o "$work/pc/make_sprites" "$examples/make_sprites.cpp" \
  $(pkg-config --cflags --libs kivlib) || fail "make_sprites does not build with pkg-config"
"$work/pc/make_sprites" "$work/pc/sprites.spr" || fail "make_sprites ended with $?"
cmp "$work/pc/sprites.spr" "$work/cmake/sprites.spr" \
  || fail "the two make_sprites wrote different sprite files"

# Runs example $1 headless on the script on stdin; its snapshots go to $work/$2.
headless() {
  program=$1
  shots=$work/$2
  shift 2
  mkdir -p "$shots"
  cat >"$shots.txt"
  "$program" --headless --script "$shots.txt" --snapshots "$shots" "$@" 2>"$shots.err"
  status=$?
  [ "$status" -eq 0 ] || { cat "$shots.err"; fail "$program ended with $status, not 0"; }
}

headless "$work/cmake/palette_cycle" palette <<SCRIPT
wait 500
snapshot forward1.png
wait 100
snapshot forward2.png
click left
wait 100
snapshot back1.png
wait 100
snapshot back2.png
click right
wait 200
SCRIPT

headless "$work/cmake/sprites" sprites --sprites "$work/cmake/sprites.spr" <<SCRIPT
wait 300
move 200 150
wait 100
snapshot ball.png
move 400 300
wait 100
snapshot moved.png
click left
wait 100
move 100 400
wait 100
snapshot stamped.png
click right
wait 200
SCRIPT

headless "$work/pc/colouring" colouring <<SCRIPT
wait 300
move 600 460
wait 100
snapshot page.png
move 150 300
click left
wait 100
move 600 460
wait 100
snapshot walls.png
move 20 20
click left
wait 100
move 600 460
wait 100
snapshot sky.png
click right
wait 200
SCRIPT

headless "$work/cmake/score_line" score <<SCRIPT
wait 300
snapshot score.png
click left
wait 100
click left
wait 100
snapshot scored.png
click right
wait 200
SCRIPT

# The BIOS keyboard and clock: a key and a typed letter shown, Escape ends; the animation at the
# tick that machine time gives, any key ends it.
headless "$work/cmake/press_any_key" keys <<SCRIPT
wait 300
snapshot title_on.png
wait 250
snapshot title_off.png
key H
wait 100
snapshot h.png
type "a"
wait 100
snapshot a.png
key Escape
wait 100
SCRIPT

headless "$work/cmake/tick_animation" ticks <<SCRIPT
wait 1000
snapshot one_second.png
wait 2000
snapshot three_seconds.png
key Space
wait 100
SCRIPT

# A sprite file that is not there is told, and nothing runs.
"$work/cmake/sprites" --headless --script "$work/sprites.txt" --sprites "$work/none.spr" \
  2>"$work/none.err"
status=$?
[ "$status" -eq 2 ] || fail "sprites without its file ended with $status, not 2"
grep -q "none.spr: no such file" "$work/none.err" \
  || fail "sprites without its file said: $(cat "$work/none.err")"

failed=0
for example in palette sprites colouring score keys ticks; do
  "$python" "$here/check_snapshots.py" "$example" "$work/$example" || failed=1
done
[ "$failed" -eq 0 ] || exit 1

# In a window: the ball moved to (200, 150) must look as ball.png does; the right button ends.
needs Xvfb xdotool import compare
start_x_server "$work"
(cd "$work/cmake" && exec ./sprites --scale 1 2>"$work/window.err") &
menu=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^sprites$' | head -n 1)
[ -n "$wid" ] || { cat "$work/window.err"; fail "no sprites window"; }
xdotool mousemove --window "$wid" 200 150
sleep 1
import -window "$wid" "$work/window.png"
xdotool click 3
for _ in $(seq 50); do kill -0 "$menu" 2>/dev/null || break; sleep 0.1; done
kill -0 "$menu" 2>/dev/null && fail "sprites still runs after the right button"
wait "$menu"
status=$?
menu=""
[ "$status" -eq 0 ] || { cat "$work/window.err"; fail "sprites in the window ended with $status"; }
diff=$(compare -metric AE "$work/window.png" "$work/sprites/ball.png" null: 2>&1)
echo "examples test: the window differs from the headless snapshot in $diff pixels"
[ "$diff" = "0" ]
