#!/usr/bin/env python3
"""Draws the pictures of a screen's layers as 24-bit BMPs, layer1.bmp,
layer2.bmp and layer3.bmp, each WIDTH x HEIGHT pixels, into FOLDER:

  make_layers.py FOLDER WIDTH HEIGHT [LAYERS [gray]]

Black and white, unless `gray`: layer 1 a frame around columns of stripes
one, two and three pixels wide, layer 2 diagonal lines, layer 3 a
checkerboard of 3 x 3 squares. They overlap in every way, so that each way
of combining them (OR, XOR, AND, priority-OR) shows a different screen.
With `gray`, layer 1 instead runs through 16 shades of gray, 17 apart,
along its rows and down its columns, for the panels of 2 and 4 bits a pixel.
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


def frame_and_stripes(x, y, width, height):
    if x in (0, width - 1) or y in (0, height - 1):
        return True
    stripe = x // 6 % 3 + 1  # stripes 1, 2, 3 pixels wide, in turn
    return x % (2 * stripe) < stripe


def diagonals(x, y, width, height):
    return (x + y) % 5 == 0 or (x - y) % 7 == 0


def squares(x, y, width, height):
    return (x // 3 + y // 3) % 2 == 0


def gray(x, y):
    shade = (x + 3 * y) % 16 * 17
    return (shade, shade, shade)


def layer_rows(layer, width, height, grays):
    if grays and layer == 0:
        return [[gray(x, y) for x in range(width)] for y in range(height)]
    dark = (frame_and_stripes, diagonals, squares)[layer]
    return [[BLACK if dark(x, y, width, height) else WHITE for x in range(width)] for y in range(height)]


def main():
    if len(sys.argv) not in (4, 5, 6) or (len(sys.argv) == 6 and sys.argv[5] != "gray"):
        sys.exit("usage: make_layers.py FOLDER WIDTH HEIGHT [LAYERS [gray]]")
    folder = pathlib.Path(sys.argv[1])
    width, height = int(sys.argv[2]), int(sys.argv[3])
    layers = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    folder.mkdir(parents=True, exist_ok=True)
    for layer in range(layers):
        rows = layer_rows(layer, width, height, len(sys.argv) == 6)
        (folder / f"layer{layer + 1}.bmp").write_bytes(bmp_bytes(rows))


if __name__ == "__main__":
    main()
