#!/bin/sh
# SPDX-License-Identifier: Zlib
# The Debian packages as a user gets them: made by cpack from the build, unpacked into a
# scratch folder (dpkg-deb -x), and the unpacked kivmenu run headless from a folder outside the
# tree with no --pictures. It must find the pictures installed beside it and show what the
# build's kivmenu shows on the source tree's, snapshot for snapshot; without them it must say
# so. The control fields must declare what the programs link and the font the tools draw with,
# and the -dev package hold the library in the multiarch folder. Each package carries the
# copyright file (zlib), the changelog of its version and its guides; the version is the one the
# installed <kivlib/version.h> and kivlib.pc give. lintian --pedantic finds no error and no
# warning in either. The man pages and the desktop entry are checked when the tree installs them
# (cmake/desktop.cmake).
#   package_test.sh SOURCE_DIR BUILD_DIR WORKDIR CPACK KIVMENU WINDOW_BUILT KIVPCX_BUILT
#                   KIVPICTURES_BUILT LIBDIR
# WINDOW_BUILT, KIVPCX_BUILT and KIVPICTURES_BUILT are 1 when the build has the SDL2 window,
# kivpcx and kivpictures; LIBDIR is where the libraries go below /usr (lib/x86_64-linux-gnu).
# Exit 77: skipped, without dpkg-deb or cpack; or when the man pages or the desktop entry are
# there but man or desktop-file-validate is not, or lintian is not (scripts/install-deps.sh
# installs them).
set -u
source_dir=$1
build_dir=$2
work=$3
cpack=$4
built_menu=$5
window_built=$6
kivpcx_built=$7
kivpictures_built=$8
libdir=$9
. "$source_dir/tests/app/xserver.sh"
needs dpkg-deb "$cpack"
fail() { echo "package test: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
"$cpack" --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
menu_deb=$(ls "$work"/out/kivmenu_*.deb)
dev_deb=$(ls "$work"/out/libkivlib-dev_*.deb)
[ -f "$menu_deb" ] && [ -f "$dev_deb" ] || fail "cpack made $(ls "$work/out")"
menu_root=$work/kivmenu
dev_root=$work/libkivlib-dev
dpkg-deb -x "$menu_deb" "$menu_root" || fail "dpkg-deb -x $menu_deb failed"
dpkg-deb -x "$dev_deb" "$dev_root" || fail "dpkg-deb -x $dev_deb failed"

# What each package holds.
has() {
  root=$1
  shift
  for file in "$@"; do
    [ -e "$root/usr/$file" ] || fail "$(basename "$root") has no /usr/$file"
  done
}
has "$menu_root" bin/kivmenu
[ "$kivpcx_built" = 1 ] && has "$menu_root" bin/kivpcx
[ "$kivpictures_built" = 1 ] && has "$menu_root" bin/kivpictures
for picture in "$source_dir"/pictures/*.pcx; do
  cmp -s "$picture" "$menu_root/usr/share/kivmenu/pictures/$(basename "$picture")" \
    || fail "kivmenu holds no copy of $(basename "$picture") in /usr/share/kivmenu/pictures"
done
has "$dev_root" include/kivlib/kivlib.h include/kivlib/version.h "$libdir/libkivlib.a" \
  "$libdir/cmake/kivlib/kivlibConfig.cmake" "$libdir/pkgconfig/kivlib.pc"
[ -e "$dev_root/usr/bin" ] && fail "libkivlib-dev holds programs: $(ls "$dev_root/usr/bin")"

# The dependencies declared, as dpkg-deb -I shows them.
depends_on() {
  deb=$1
  shift
  dpkg-deb -I "$deb" >"$work/info.txt" || fail "dpkg-deb -I $deb failed"
  depends=$(sed -n 's/^ Depends: //p' "$work/info.txt")
  for package in "$@"; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" \
      || fail "$(basename "$deb") does not depend on $package: Depends: $depends"
  done
}
depends_on "$menu_deb" libpng16-16 fonts-dejavu-core
[ "$window_built" = 1 ] && depends_on "$menu_deb" libsdl2-2.0-0
depends_on "$dev_deb" libpng-dev
[ "$window_built" = 1 ] && depends_on "$dev_deb" libsdl2-dev

# One version: the installed header's, the .pc's, and the package's before its revision.
header_version=$(sed -n 's/^#define KIVLIB_VERSION "\(.*\)"$/\1/p' \
  "$dev_root/usr/include/kivlib/version.h")
[ -n "$header_version" ] || fail "the installed <kivlib/version.h> defines no KIVLIB_VERSION"
pc_version=$(sed -n 's/^Version: //p' "$dev_root/usr/$libdir/pkgconfig/kivlib.pc")
[ "$pc_version" = "$header_version" ] \
  || fail "kivlib.pc gives version $pc_version, <kivlib/version.h> $header_version"

# Each package's /usr/share/doc: the copyright file, machine-readable, zlib; the changelog,
# compressed, whose latest entry is the package's version; and the guides.
for deb in "$menu_deb" "$dev_deb"; do
  package=$(dpkg-deb -f "$deb" Package)
  version=$(dpkg-deb -f "$deb" Version)
  case $version in
    "$header_version"-*) ;;
    *) fail "$package is version $version, the headers $header_version" ;;
  esac
  doc=$work/$package/usr/share/doc/$package
  head -n 1 "$doc/copyright" 2>/dev/null | grep -q '^Format: .*copyright-format/1.0/' \
    || fail "$package has no machine-readable /usr/share/doc/$package/copyright"
  grep -q '^License: Zlib$' "$doc/copyright" || fail "$package's copyright names no zlib licence"
  top=$(gzip -dc "$doc/changelog.Debian.gz" 2>/dev/null | head -n 1)
  echo "$top" | grep -q "^[a-z0-9.+-]* ($version) " \
    || fail "$package's changelog.Debian.gz starts with \"$top\", not version $version"
done
# Each program says the package's version, GNU style.
for program in kivmenu kivpcx kivpictures; do
  [ -x "$menu_root/usr/bin/$program" ] || continue
  said=$("$menu_root/usr/bin/$program" --version | head -n 1)
  [ "$said" = "$program $header_version" ] \
    || fail "$program --version says \"$said\", not \"$program $header_version\""
done
has "$menu_root" share/doc/kivmenu/menus.md share/doc/kivmenu/authoring.md \
  share/doc/kivmenu/web.md share/doc/kivmenu/examples/museum/menu.toml
has "$dev_root" share/doc/libkivlib-dev/library.md share/doc/libkivlib-dev/examples/CMakeLists.txt
for example in "$source_dir"/examples/*.cpp; do
  cmp -s "$example" "$dev_root/usr/share/doc/libkivlib-dev/examples/$(basename "$example")" \
    || fail "libkivlib-dev holds no copy of examples/$(basename "$example")"
done

# The unpacked menu, run from a folder of its own: the installed pictures, as the build's
# kivmenu shows the source tree's.
cat >"$work/run.txt" <<SCRIPT
wait 300
move 300 250
wait 50
snapshot menu.png
move 50 250
click left
wait 500
snapshot module.png
move 540 410
click left
wait 500
move 560 420
click left
wait 500
SCRIPT
# Runs kivmenu $1 in $work/$2 with no --pictures; its trace in $work/$2.trace, snapshots beside.
menu_run() {
  mkdir -p "$work/$2"
  (cd "$work/$2" && exec "$1" --headless --trace --script ../run.txt --snapshots .) \
    2>"$work/$2.trace"
}
menu_run "$built_menu" built || { cat "$work/built.trace"; fail "the build's kivmenu failed"; }
menu_run "$menu_root/usr/bin/kivmenu" unpacked \
  || { cat "$work/unpacked.trace"; fail "the unpacked kivmenu ended with $?"; }
expected_trace="picture mu.pcx
click menu zone 2
picture _3.pcx
click 6153 zone 1
picture mu.pcx
click menu zone 10"
[ "$(cat "$work/unpacked.trace")" = "$expected_trace" ] \
  || fail "the unpacked kivmenu traced: $(cat "$work/unpacked.trace")"
for shot in menu.png module.png; do
  cmp -s "$work/built/$shot" "$work/unpacked/$shot" \
    || fail "the unpacked kivmenu's $shot differs from the build's"
done
installed=$menu_root/usr/share/kivmenu/pictures
"$menu_root/usr/bin/kivmenu" --help | grep -q "in $installed)" \
  || fail "the unpacked kivmenu's --help does not name $installed"

# Without them it says where it looked, and fails.
mv "$menu_root/usr/share/kivmenu" "$work/moved"
(cd "$work/unpacked" && "$menu_root/usr/bin/kivmenu" --headless --script ../run.txt) \
  2>"$work/none.err"
status=$?
mv "$work/moved" "$menu_root/usr/share/kivmenu"
[ "$status" -eq 1 ] || fail "with no pictures installed kivmenu ended with $status, not 1"
grep -q "bundled pictures are not installed (looked in $installed)" "$work/none.err" \
  || fail "with no pictures installed kivmenu said: $(cat "$work/none.err")"

# The man pages and the desktop entry, which the tree installs through cmake/desktop.cmake.
missing_tools=""
if [ -f "$source_dir/cmake/desktop.cmake" ]; then
  if command -v man >/dev/null 2>&1; then
    for page in kivmenu kivpcx kivpictures; do
      [ "$page" = kivpcx ] && [ "$kivpcx_built" != 1 ] && continue
      [ "$page" = kivpictures ] && [ "$kivpictures_built" != 1 ] && continue
      file=$(ls "$menu_root"/usr/share/man/man1/"$page".1* 2>/dev/null | head -n 1)
      [ -n "$file" ] || fail "kivmenu has no man page for $page in /usr/share/man/man1"
      man -l "$file" >"$work/$page.man" 2>"$work/$page.man.err" \
        || fail "man -l $file failed: $(cat "$work/$page.man.err")"
      [ -s "$work/$page.man.err" ] && fail "man -l $file warned: $(cat "$work/$page.man.err")"
      grep -q "$page" "$work/$page.man" || fail "man -l $file does not name $page"
    done
  else
    missing_tools="$missing_tools man"
  fi
  entry=$menu_root/usr/share/applications/kivmenu.desktop
  [ -f "$entry" ] || fail "kivmenu has no /usr/share/applications/kivmenu.desktop"
  if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" >"$work/desktop.err" 2>&1 \
      || fail "desktop-file-validate: $(cat "$work/desktop.err")"
  else
    missing_tools="$missing_tools desktop-file-validate"
  fi
  [ -n "$(find "$menu_root/usr/share/icons" -type f 2>/dev/null)" ] \
    || fail "kivmenu has no icon in /usr/share/icons"
else
  echo "package test: this tree installs no man pages or desktop entry (no cmake/desktop.cmake):"
  echo "  man -l and desktop-file-validate not run"
fi
# What Debian's own checker says of both, pedantic tags included: no error, no warning.
if command -v lintian >/dev/null 2>&1; then
  lintian --pedantic "$menu_deb" "$dev_deb" >"$work/lintian.txt" 2>&1
  grep -E '^[EW]: ' "$work/lintian.txt" >"$work/lintian.bad" \
    && fail "lintian --pedantic: $(cat "$work/lintian.bad")"
else
  missing_tools="$missing_tools lintian"
fi
if [ -n "$missing_tools" ]; then
  echo "package test: everything else passed; not installed:$missing_tools, skipped"
  exit 77
fi
echo "package test: $(basename "$menu_deb") and $(basename "$dev_deb") pass"
