#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes platform/src/default_palette.cpp, the palette the video BIOS loads into the DAC when
it sets a 256-colour mode, from 768 levels read back from a real card's DAC (6 bits each, red,
green, blue per entry, entry 0 first).

  scripts/make_default_palette.py [LEVELS.bin] [OUT.cpp]

LEVELS.bin defaults to tests/fixtures/dac/vga_default_palette.bin, OUT.cpp to
platform/src/default_palette.cpp. The table is written beside OUT.cpp and renamed over it only
when whole, so a failed run leaves the old one."""

import argparse
import os
import sys

from whole_file import write_whole

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENTRIES = 256
ENTRIES_PER_ROW = 4

# Where each part of the standard palette starts, and what it holds.
PARTS = {
    0: "The 16 EGA colours.",
    16: "16 greys, black to white.",
    32: "Nine ramps of 24 hues (blue, red, green, back to blue): high, medium and low\n"
    "    // saturation at full brightness, then at about half, then at about a quarter.",
    248: "Black.",
}

HEAD = """\
// SPDX-License-Identifier: Zlib
// The palette the video BIOS loads into the DAC when it sets a 256-colour mode, as read back
// from a real card's DAC right after the mode set. Written by scripts/make_default_palette.py:
// change that, not this.
#include "platform/default_palette.h"

namespace platform {

// clang-format off
const std::array<uint8_t, 768> kDefaultPalette = {
"""

TAIL = """\
};
// clang-format on

}  // namespace platform
"""


def read_levels(path):
    try:
        with open(path, "rb") as f:
            data = f.read(3 * ENTRIES + 1)
    except OSError as e:
        sys.exit(f"make_default_palette: {path}: {e.strerror}")
    if len(data) != 3 * ENTRIES:
        sys.exit(f"make_default_palette: {path}: not {3 * ENTRIES} bytes, so not a whole DAC")
    high = next((i for i, level in enumerate(data) if level > 63), None)
    if high is not None:
        sys.exit(f"make_default_palette: {path}: byte {high} is {data[high]}, "
                 "past the DAC's 6 bits (0-63)")
    return data


def table(levels):
    lines = [HEAD]
    for first in range(0, ENTRIES, ENTRIES_PER_ROW):
        if first in PARTS:
            lines.append(f"    // {PARTS[first]}\n")
        entries = [levels[3 * e:3 * e + 3] for e in range(first, first + ENTRIES_PER_ROW)]
        row = "   ".join(", ".join(f"{level:2}" for level in entry) + "," for entry in entries)
        lines.append(f"    {row}  // {first}-{first + ENTRIES_PER_ROW - 1}\n")
    lines.append(TAIL)
    return "".join(lines)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog=__doc__.split("\n\n", 2)[2],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("levels", nargs="?", metavar="LEVELS.bin", help="the 768 levels",
                        default=os.path.join(ROOT, "tests", "fixtures", "dac",
                                             "vga_default_palette.bin"))
    parser.add_argument("out", nargs="?", metavar="OUT.cpp", help="the table to write",
                        default=os.path.join(ROOT, "platform", "src", "default_palette.cpp"))
    args = parser.parse_args()
    write_whole("make_default_palette", args.out, table(read_levels(args.levels)))


if __name__ == "__main__":
    main()
