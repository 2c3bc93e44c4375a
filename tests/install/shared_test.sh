#!/bin/sh
# SPDX-License-Identifier: Zlib
# BUILD_SHARED_LIBS=ON: the library and its machine are built as shared libraries, each with a
# SONAME of the major and minor version, and no static archive; a program linked on them
# (tests/consumer/main.cpp) needs them by those names and runs.
#   shared_test.sh SOURCE_DIR WORKDIR CMAKE GENERATOR CXX VERSION
# Exit 77: skipped, without readelf (binutils).
set -u
source_dir=$1
work=$2
cmake=$3
generator=$4
cxx=$5
version=$6
fail() { echo "shared library test: $*"; exit 1; }
command -v readelf >/dev/null 2>&1 || { echo "no readelf, skipped"; exit 77; }
soversion=$(echo "$version" | cut -d. -f1-2)

rm -rf "$work" && mkdir -p "$work"
build=$work/build
"$cmake" -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DKIVLIB_BUILD_TESTS=OFF \
  -DKIVLIB_BUILD_BENCH=OFF -DKIVLIB_BUILD_TOOLS=OFF -DKIVLIB_BUILD_SDL=OFF >"$work/log" 2>&1 \
  || { cat "$work/log"; fail "configure failed"; }
"$cmake" --build "$build" --target kivlib --parallel 2 >>"$work/log" 2>&1 \
  || { cat "$work/log"; fail "build failed"; }

for library in kivlib/libkivlib platform/libkivlib_platform; do
  name=$(basename "$library")
  [ -e "$build/$library.a" ] && fail "BUILD_SHARED_LIBS=ON built $name.a"
  [ -f "$build/$library.so.$version" ] || fail "no $name.so.$version: $(ls "$build/$(dirname "$library")")"
  soname=$(readelf -d "$build/$library.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "$name.so.$soversion" ] || fail "$name.so has the SONAME \"$soname\""
done

"$cxx" -std=c++20 -o "$work/consumer" "$source_dir/tests/consumer/main.cpp" \
  -I"$source_dir/kivlib/include" -I"$build/kivlib/include" -I"$source_dir/platform/include" \
  -L"$build/kivlib" -L"$build/platform" -lkivlib -lkivlib_platform \
  -Wl,-rpath,"$build/kivlib:$build/platform" 2>"$work/consumer.err" \
  || fail "the consumer does not link: $(cat "$work/consumer.err")"
# The program needs the library by its SONAME, and the library its machine.
needs() {
  readelf -d "$1" | grep -q "(NEEDED).*\[$2\]" || fail "$(basename "$1") does not need $2"
}
needs "$work/consumer" "libkivlib.so.$soversion"
needs "$build/kivlib/libkivlib.so" "libkivlib_platform.so.$soversion"
"$work/consumer" || fail "the consumer on the shared libraries ended with $?"
echo "shared library test: libkivlib.so.$soversion and libkivlib_platform.so.$soversion"
