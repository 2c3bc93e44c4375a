#!/bin/sh
# SPDX-License-Identifier: Zlib
# Programs of one's own built with nothing but pkg-config's flags, as a plain compiler line does,
# under each of g++ and clang++ that is installed, warnings as errors: the library's consumer
# (main.cpp), and one that includes Xlib before the library (x11_first.cpp), which must print the
# version that pkg-config gives. clang 14 takes C++14 when not told, so the flags must name the
# standard the headers need.
#   pkg_config_test.sh SOURCE_DIR BUILD_DIR WORKDIR CMAKE LIBDIR
# Exit 77: skipped, without pkg-config, Xlib's (libx11-dev), or any of the two compilers.
set -u
source_dir=$1
build_dir=$2
work=$3
cmake=$4
libdir=$5
here=$source_dir/tests/consumer
fail() { echo "pkg-config test: $*"; exit 1; }
command -v pkg-config >/dev/null 2>&1 || { echo "no pkg-config, skipped"; exit 77; }
pkg-config --exists x11 || { echo "no x11.pc (libx11-dev), skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work"
"$cmake" --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" || fail "install failed"
PKG_CONFIG_PATH=$work/prefix/$libdir/pkgconfig
export PKG_CONFIG_PATH
version=$(pkg-config --modversion kivlib) || fail "pkg-config does not find kivlib"

compilers=0
for cxx in g++ clang++; do
  command -v "$cxx" >/dev/null 2>&1 || continue
  compilers=$((compilers + 1))
  flags="-Wall -Wextra -Werror"
  "$cxx" $flags -o "$work/consumer.$cxx" "$here/main.cpp" $(pkg-config --cflags --libs kivlib) \
    2>"$work/$cxx.err" || fail "$cxx: main.cpp with pkg-config's flags: $(cat "$work/$cxx.err")"
  "$work/consumer.$cxx" >/dev/null || fail "$cxx: the consumer ended with $?"
  "$cxx" $flags -o "$work/x11_first.$cxx" "$here/x11_first.cpp" \
    $(pkg-config --cflags --libs kivlib x11) 2>"$work/$cxx.err" \
    || fail "$cxx: Xlib before the library: $(cat "$work/$cxx.err")"
  printed=$("$work/x11_first.$cxx") || fail "$cxx: x11_first ended with $?"
  [ "$printed" = "$version $version" ] \
    || fail "$cxx: <kivlib/version.h> gives \"$printed\", pkg-config $version"
  echo "pkg-config test: $cxx builds both warning-free; version $version"
done
[ "$compilers" -gt 0 ] || { echo "neither g++ nor clang++, skipped"; exit 77; }
