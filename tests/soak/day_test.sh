#!/bin/sh
# SPDX-License-Identifier: Zlib
# A day at the kiosk, headless: kivday's script of 23.5 hours of machine time played by kivmenu,
# whose trace must be kivday's, picture change for picture change. Without --kiosk the day ends
# on the exit zone (status 0); with it the exit zone shows the first screen again, so the script
# ends first (status 3), and the trace shows the idle returns and the exit zone's returns.
#   day_test.sh KIVDAY KIVMENU WORKDIR [--kiosk]
set -u
kivday=$1
kivmenu=$2
work=$3
kiosk=${4:-}
rm -rf "$work" && mkdir -p "$work"
"$kivday" $kiosk "$work/day.txt" "$work/expected.txt" || exit 1
# From a folder of no pictures, so that the menu takes its bundled ones.
(cd "$work" && "$kivmenu" --headless $kiosk --trace --script "$work/day.txt" 2>"$work/trace.txt")
status=$?
failed=0
if [ -n "$kiosk" ]; then
  expected_status=3
  printf 'input script ended before the program did\n' >>"$work/expected.txt"
  for line in "idle return" "click menu zone 10"; do
    grep -q -x "$line" "$work/expected.txt" || { echo "day test: no \"$line\" in the day"; failed=1; }
  done
else
  expected_status=0
fi
[ "$status" -eq "$expected_status" ] || { echo "day test: status $status, not $expected_status"; failed=1; }
if ! cmp -s "$work/trace.txt" "$work/expected.txt"; then
  echo "day test: the trace is not the day's; the first difference:"
  diff "$work/expected.txt" "$work/trace.txt" | head -n 20
  failed=1
fi
[ "$failed" -eq 0 ] && echo "day test: $(grep -c '^picture' "$work/trace.txt") pictures shown, as planned"
exit $failed
