#!/bin/sh
# SPDX-License-Identifier: Zlib
# What the build makes for `man` and the desktop, as it would be installed (BUILD_DIR/share):
# each man page renders with no warning, names every option and command its program's --help
# names, and holds no path of the build; each page is also there compressed, as it is installed;
# the desktop entry passes desktop-file-validate; the icon is there at each size, a PNG of that
# size.
#   man_test.sh SOURCE_DIR BUILD_DIR KIVMENU [KIVPCX [KIVPICTURES]]
# Exit 77: skipped, without groff (the pages are checked only with it).
set -u
source_dir=$1
build_dir=$2
kivmenu=$3
kivpcx=${4:-}
kivpictures=${5:-}
share=$build_dir/share
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The options a help names: --name, the longest spelling.
options_of() {
  grep -o -E -- '(^|[^A-Za-z0-9-])--[a-z0-9][a-z0-9-]*' | sed 's/^[^-]*//' | sort -u
}

# Whether the rendered page (stdin) has `word` whole, not only as part of a longer one.
has_word() {
  grep -q -E -- "(^|[^A-Za-z0-9-])$1([^A-Za-z0-9-]|\$)"
}

# The page PROGRAM.1 renders clean and names every option of HELP_TEXT.
check_page() {
  program=$1
  help_text=$2
  page=$share/man/man1/$program.1
  if [ ! -f "$page" ]; then
    fail "the build made no man page $page"
    return
  fi
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
  # The page as a reader sees it, without the overstrikes of bold and underline.
  text=$(groff -man -Tutf8 "$page" 2>/dev/null | sed "s/.$(printf '\b')//g")
  [ -n "$text" ] || fail "$page renders empty"
  for option in $(printf '%s\n' "$help_text" | options_of); do
    printf '%s\n' "$text" | has_word "$option" || fail "$page does not name $option"
  done
  for path in "$source_dir" "$build_dir"; do
    ! grep -q -F "$path" "$page" || fail "$page names the build's $path"
  done
  gzip -dc "$page.gz" 2>/dev/null | cmp -s - "$page" || fail "$page.gz does not hold $page"
  # A file name with hyphens (kivmenu-NNN.png) stays whole on its line at any width.
  for name in $(printf '%s\n' "$help_text" | grep -o -E '[A-Za-z0-9_]+(-[A-Za-z0-9_]+)+\.[a-z]{2,4}' |
    sort -u); do
    for width in 60 65 70 75 80 85 90 95 100 110 120; do
      groff -man -Tutf8 -rLL="${width}n" "$page" 2>/dev/null | sed "s/.$(printf '\b')//g" |
        grep -q -F -- "$name" || fail "$page breaks $name across a line at width $width"
    done
  done
}

# The pages, with the options of every help: for kivpcx, its own and each command's.
if command -v groff >/dev/null 2>&1; then
  check_page kivmenu "$("$kivmenu" --help)"
  if [ -n "$kivpcx" ]; then
    commands=$("$kivpcx" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
    [ -n "$commands" ] || fail "kivpcx --help lists no commands"
    helps=$("$kivpcx" --help)
    for command in $commands; do
      helps="$helps
$("$kivpcx" "$command" --help)"
      groff -man -Tutf8 "$share/man/man1/kivpcx.1" 2>/dev/null | sed "s/.$(printf '\b')//g" |
        grep -q -E "^ +$command\$" || fail "kivpcx.1 has no part for the command $command"
    done
    check_page kivpcx "$helps"
  fi
  [ -n "$kivpictures" ] && check_page kivpictures "$("$kivpictures" --help)"
else
  echo "groff not found: the man pages are not checked"
fi

entry=$source_dir/share/applications/kivmenu.desktop
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
else
  echo "desktop-file-validate not found (Debian desktop-file-utils): the entry is not validated"
fi
grep -q -x 'Exec=kivmenu' "$entry" || fail "$entry does not start kivmenu"
grep -q -x 'Icon=kivmenu' "$entry" || fail "$entry does not show the kivmenu icon"

# A PNG's width and height are the first two numbers of its header chunk, big-endian.
png_size() {
  od -A n -t u1 -j 16 -N 8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" \
                                                $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}
for size in 48 64 128; do
  icon=$share/icons/hicolor/${size}x${size}/apps/kivmenu.png
  if [ ! -f "$icon" ]; then
    fail "the build made no icon $icon"
  elif [ "$(od -A n -t x1 -N 8 "$icon" | tr -d ' ')" != 89504e470d0a1a0a ]; then
    fail "$icon is no PNG file"
  elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
    fail "$icon is $(png_size "$icon"), not ${size}x${size}"
  fi
done

[ "$failures" -eq 0 ] || exit 1
command -v groff >/dev/null 2>&1 || exit 77
echo "man pages, desktop entry and icons: all checked"
