#!/usr/bin/env python3
"""Draws the frames of a small test animation and writes them as an
animated GIF, for the tests of s1dpack anim's pairs on the driver:

  make_anim_gif.py --panel WxH --frames N OUT

OUT gets anim.gif, frames.txt (every frame a line of its pixels row by row,
1 dark, 0 light) and delays.txt (each frame's delay in ms, a line each).

The frames: an 8 x 8 square moving right and down one pixel a frame, and a
bar along the bottom row whose length is the frame's number: a few bytes
change each frame, as in a drawn animation. The GIF: a black and white
palette (so that dithering keeps the frames as they are), every frame
whole, kept (disposal 1), shown 10, 11 and 12 hundredths in turn.
"""

import argparse
import pathlib
import struct


def frame_pixels(k, width, height):
    x0, y0 = k % max(1, width - 8), k % max(1, height - 9)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            dark = x0 <= x < x0 + 8 and y0 <= y < y0 + 8
            if y == height - 1:
                dark = x < k % (width + 1)
            row.append(1 if dark else 0)
        rows.append(row)
    return rows


def literal_lzw(indices):
    """GIF LZW data (code size 2) of literal codes only: a clear code first
    and again before the table would need codes wider than 3 bits."""
    clear, width = 4, 3
    codes, since_clear = [clear], 0
    for index in indices:
        if since_clear == clear - 2:
            codes.append(clear)
            since_clear = 0
        codes.append(index)
        since_clear += 1
    codes.append(clear + 1)
    value = sum(code << (width * i) for i, code in enumerate(codes))
    data = value.to_bytes((width * len(codes) + 7) // 8, "little")
    return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"


def gif(pictures, width, height, hundredths):
    """Palette 0 black, 1 white; each frame whole and kept."""
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for rows, delay in zip(pictures, hundredths):
        out += b"\x21\xF9\x04" + struct.pack("<BHB", 1 << 2, delay, 0) + b"\0"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x02"
        out += literal_lzw([1 - p for row in rows for p in row])
    return out + b"\x3B"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--panel", required=True)
    parser.add_argument("--frames", type=int, required=True)
    parser.add_argument("out")
    args = parser.parse_args()
    width, height = map(int, args.panel.split("x"))
    pictures = [frame_pixels(k, width, height) for k in range(args.frames)]
    hundredths = [10 + k % 3 for k in range(args.frames)]
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    (out / "anim.gif").write_bytes(gif(pictures, width, height, hundredths))
    (out / "frames.txt").write_text(
        "".join("".join(str(p) for row in rows for p in row) + "\n" for rows in pictures))
    (out / "delays.txt").write_text("".join("%d\n" % (10 * h) for h in hundredths))


if __name__ == "__main__":
    main()
