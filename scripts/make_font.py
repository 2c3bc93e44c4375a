#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Writes platform/src/font_data.cpp, the 8x8 and 8x16 character sets the video BIOS draws
text with, in the PC's character order (code page 437), from two Linux console fonts.

  scripts/make_font.py FONT8.psf.gz FONT16.psf.gz [OUT.cpp]

The fonts are console-setup's Uni2-VGA8 and Uni2-VGA16 (Debian package console-setup-linux,
its consolefonts folder); OUT.cpp defaults to platform/src/font_data.cpp. Each character
takes the glyph the font's Unicode table gives its code page 437 meaning; a character the font
has no glyph for takes the other font's, scaled to the cell (8x8 rows doubled, 8x16 row pairs
merged), or else is left blank; each left blank is named on stderr. The tables are written
beside OUT.cpp and renamed over it only when whole, so a failed run leaves the old one."""

import argparse
import gzip
import os
import sys

from whole_file import write_whole

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHARACTERS = 256
# What codes 00h-1Fh and 7Fh show on a PC screen; Python's cp437 codec makes them controls.
CONTROL_PICTURES = ("\u0000\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642"
                    "\u2640\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8"
                    "\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")
# Near enough where a font lacks the exact character.
STAND_INS = {"\u25BA": "\u25B6", "\u25C4": "\u25C0", "\u2584": "\u2583", "\u2580": "\u2594"}

HEAD = """\
// SPDX-License-Identifier: Zlib AND MIT
// The character sets the video BIOS draws text with, in code page 437 order: 8 bytes a
// character for 8x8 cells, 16 for 8x16, the top row first, bit 7 the leftmost pixel. Written by
// scripts/make_font.py from the Linux console fonts
//   {f8} and {f16}
// of console-setup, whose console fonts are public domain (the 8x16 one is drawn from u_vga16,
// under the MIT licence: see the copyright file); a character one font lacks is the other's,
// scaled to the cell. Change the script, not this.
#include "text_font.h"

namespace platform {{

// clang-format off
"""

TAIL = """\
// clang-format on

}  // namespace platform
"""


def fail(what):
    sys.exit(f"make_font: {what}")


def code_point(code):
    if code < 0x20:
        return CONTROL_PICTURES[code]
    if code == 0x7F:
        return "\u2302"
    return bytes([code]).decode("cp437")


def read_psf1(path):
    """(height, glyphs, first glyph of each Unicode character) of a PSF1 font with a table."""
    try:
        with gzip.open(path) as f:
            data = f.read(1 << 20)
    except OSError as e:
        fail(f"{path}: {e}")
    if len(data) < 4 or data[:2] != b"\x36\x04" or not data[2] & 0x02:
        fail(f"{path}: not a PSF1 console font with a Unicode table")
    count = 512 if data[2] & 0x01 else 256
    height = data[3]
    glyphs = [data[4 + g * height:4 + (g + 1) * height] for g in range(count)]
    if len(glyphs[-1]) != height:
        fail(f"{path}: cut short")
    first = {}
    at, glyph = 4 + count * height, 0
    while at + 1 < len(data) and glyph < count:
        unit = int.from_bytes(data[at:at + 2], "little")
        at += 2
        if unit == 0xFFFF:
            glyph += 1
        elif unit != 0xFFFE:
            first.setdefault(chr(unit), glyph)
    return height, glyphs, first


def own_glyphs(path, height_wanted):
    """The font's glyph of each character, None where it has none."""
    height, glyphs, first = read_psf1(path)
    if height != height_wanted:
        fail(f"{path}: {height} rows a glyph, not {height_wanted}")
    found = []
    for code in range(CHARACTERS):
        meaning = code_point(code)
        glyph = first.get(meaning, first.get(STAND_INS.get(meaning, "")))
        found.append(None if glyph is None else glyphs[glyph])
    return found


def halved(glyph):
    """An 8x16 glyph in 8 rows: each pair of rows merged."""
    return bytes(glyph[k] | glyph[k + 1] for k in range(0, 16, 2))


def doubled(glyph):
    """An 8x8 glyph in 16 rows: each row twice."""
    return bytes(row for row in glyph for _ in range(2))


def completed(name, own, other, scaled, height):
    """`own`, each character it lacks taken from `other` scaled, else blank (and told)."""
    cells = []
    for code, glyph in enumerate(own):
        if glyph is None and other[code] is not None:
            glyph = scaled(other[code])
        if glyph is None:
            if code != 0:
                print(f"make_font: {name}: no glyph for {code:02X}h "
                      f"(U+{ord(code_point(code)):04X}), left blank", file=sys.stderr)
            glyph = bytes(height)
        cells.append(glyph)
    return cells


def table(name, cells):
    height = len(cells[0])
    lines = [f"const std::array<uint8_t, {CHARACTERS * height}> {name} = {{\n"]
    for code, cell in enumerate(cells):
        row = ", ".join(f"0x{byte:02X}" for byte in cell)
        lines.append(f"    {row},  // {code:02X}h\n")
    lines.append("};\n")
    return "".join(lines)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog=__doc__.split("\n\n", 2)[2],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("font8", metavar="FONT8.psf.gz", help="the 8x8 console font")
    parser.add_argument("font16", metavar="FONT16.psf.gz", help="the 8x16 console font")
    parser.add_argument("out", nargs="?", metavar="OUT.cpp", help="the tables to write",
                        default=os.path.join(ROOT, "platform", "src", "font_data.cpp"))
    args = parser.parse_args()
    small, large = own_glyphs(args.font8, 8), own_glyphs(args.font16, 16)
    text = (HEAD.format(f8=os.path.basename(args.font8), f16=os.path.basename(args.font16)) +
            table("kFont8x8", completed("8x8", small, large, halved, 8)) + "\n" +
            table("kFont8x16", completed("8x16", large, small, doubled, 16)) + TAIL)
    write_whole("make_font", args.out, text)


if __name__ == "__main__":
    main()
