#!/usr/bin/env python3
"""Draws the example's two pictures as 24-bit BMPs, img/logo.bmp and
img/icons/battery.bmp, and its font, beside this script or in the folder given.

Both are black and white only, so their bytes can be worked out by hand:
black is the darkest level, 11 in each two-bit pixel, white is 00.
  logo.bmp     16 x 8, the upper four rows black in their left half, the lower
               four black: rows of 0xff 0xff 0x00 0x00, then of 0xff 0xff 0xff 0xff.
  battery.bmp  10 x 6, a black frame: the top and bottom rows 0xff 0xff 0xf0
               (the last byte holds two pixels and two blank ones), the rows
               between 0xc0 0x00 0x30.

and a font of two digits, fonts/digits.bdf, 8 x 8 pixels a glyph, one bit a
pixel, which s1dpack writes with ink 11 in two bytes a row:
  0  a frame: rows of 0xff 0xff, then six of 0xc0 0x03, then 0xff 0xff.
  1  a bar in columns 3 and 4: eight rows of 0x03 0xc0.
"""

import pathlib
import struct
import sys

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


def bmp_bytes(rows):
    """A 24-bit uncompressed BMP of `rows` (top row first, (r, g, b) pixels)."""
    width, height = len(rows[0]), len(rows)
    stride = (3 * width + 3) // 4 * 4  # rows are padded to 4 bytes
    pixels = bytearray()
    for row in reversed(rows):  # a positive height stores the bottom row first
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def logo():
    return [[BLACK] * 8 + [WHITE] * 8] * 4 + [[BLACK] * 16] * 4


def battery():
    edge = [BLACK] * 10
    inside = [BLACK] + [WHITE] * 8 + [BLACK]
    return [edge] + [inside] * 4 + [edge]


def bdf_glyph(name, code, rows):
    """One 8 x 8 glyph of the BDF font, rows top first as bytes (bit 7 leftmost)."""
    bitmap = "".join("%02X\n" % row for row in rows)
    return f"STARTCHAR {name}\nENCODING {code}\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n{bitmap}ENDCHAR\n"


def digits_bdf():
    glyphs = bdf_glyph("zero", 0x30, [0xFF] + [0x81] * 6 + [0xFF]) + bdf_glyph("one", 0x31, [0x18] * 8)
    head = ("STARTFONT 2.1\nFONT -s1dconv-example-digits\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\n"
            "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\n")
    return (head + glyphs + "ENDFONT\n").encode("ascii")


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    for name, rows in (("img/logo.bmp", logo()), ("img/icons/battery.bmp", battery())):
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(bmp_bytes(rows))
    font = folder / "fonts/digits.bdf"
    font.parent.mkdir(parents=True, exist_ok=True)
    font.write_bytes(digits_bdf())


if __name__ == "__main__":
    main()
