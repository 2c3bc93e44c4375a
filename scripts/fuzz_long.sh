#!/bin/sh
# SPDX-License-Identifier: Zlib
# The long fuzzing run: every target at once for SECONDS seconds (the first argument, else
# FUZZ_SECONDS, else 1200), the machine's cores shared out among the targets, the menu file and
# image map targets on inputs up to their readers' cap of 1 MiB. Prints a line of executions,
# coverage and findings for each target at the end; fails on a finding.
#   scripts/fuzz_long.sh 3600
set -eu
usage="usage: $0 [SECONDS]   (default: FUZZ_SECONDS, else 1200)"
seconds=${1:-${FUZZ_SECONDS:-1200}}
case "$seconds" in
  -h | --help)
    echo "$usage"
    exit 0
    ;;
  '' | *[!0-9]*)
    echo "$usage" >&2
    exit 2
    ;;
esac
echo "fuzz_long: 6 targets on $(nproc) cores for $seconds s"
SECONDS_EACH=$seconds FUZZ_CORES=$(nproc) FILE_MAX_LEN=1048576 exec "$(dirname "$0")/fuzz_smoke.sh"
