#!/usr/bin/env python3
"""Animated GIFs for the tests and the guide of `s1dpack anim`, written by
an encoder of their own (there is no imaging library here):

  make_anim_fixtures.py stream OUT.gif   40 frames of 48 x 32, a gray ramp
                                         under a black ball that moves (the
                                         stream test; tests/data/anim_stream.gif)
  make_anim_fixtures.py docs OUT.gif     36 frames of 320 x 240 at one bit: a
                                         square moving over white, then a
                                         dithered photo-like picture panning
                                         (docs/animation.md's figures)

GIF 89a as the format's text lays it out: the logical screen, a global
colour table, the NETSCAPE2.0 loop extension, and for every frame a
graphic control extension (delay, disposal 1: keep) and an image of the
whole screen, its pixels LZW-coded (variable code width, least
significant bit first, a clear code when the table is full).
"""

import math
import struct
import sys


class BitWriter:
    def __init__(self):
        self.bytes = bytearray()
        self.value = 0
        self.bits = 0

    def put(self, code, width):
        self.value |= code << self.bits
        self.bits += width
        while self.bits >= 8:
            self.bytes.append(self.value & 0xFF)
            self.value >>= 8
            self.bits -= 8

    def finish(self):
        if self.bits:
            self.bytes.append(self.value & 0xFF)
        return bytes(self.bytes)


def lzw(indices, min_size):
    """The LZW codes of `indices` for a minimum code size `min_size`.

    The decoder adds a table entry for each code after the first and widens
    its codes once the next entry reaches 2^width, one code behind the
    encoder, which so widens once its next entry passes 2^width."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = BitWriter()

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_size + 1

    table, next_code, width = reset()
    out.put(clear, width)
    run = b""
    for index in indices:
        longer = run + bytes([index])
        if longer in table:
            run = longer
            continue
        out.put(table[run], width)
        table[longer] = next_code
        next_code += 1
        if next_code > (1 << width) and width < 12:
            width += 1
        if next_code == 4096:
            out.put(clear, width)
            table, next_code, width = reset()
        run = bytes([index])
    if run:
        out.put(table[run], width)
    out.put(end, width)
    return out.finish()


def sub_blocks(data):
    out = bytearray()
    for at in range(0, len(data), 255):
        part = data[at:at + 255]
        out.append(len(part))
        out += part
    out.append(0)
    return bytes(out)


def gif(width, height, palette, frames):
    """A GIF of `frames`, each (indices, delay in hundredths)."""
    bits = max(1, (len(palette) - 1).bit_length())
    entries = 1 << bits
    table = b"".join(bytes(c) for c in palette) + b"\0\0\0" * (entries - len(palette))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0)
    out += table
    # Played for ever.
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    min_size = max(2, bits)
    for indices, delay in frames:
        out += b"\x21\xf9\x04" + struct.pack("<BHB", 1 << 2, delay, 0) + b"\x00"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        out.append(min_size)
        out += sub_blocks(lzw(indices, min_size))
    out.append(0x3B)
    return bytes(out)


def stream_fixture():
    """48 x 32, 8 grays: a ramp left to right and a ball of radius 5 going
    round an ellipse, 40 frames of 10 hundredths."""
    width, height, count = 48, 32, 40
    palette = [(v, v, v) for v in range(0, 256, 36)]  # 0, 36, ..., 252
    frames = []
    for k in range(count):
        angle = 2 * math.pi * k / count
        cx, cy = 24 + 16 * math.cos(angle), 16 + 9 * math.sin(angle)
        pixels = []
        for y in range(height):
            for x in range(width):
                inside = (x - cx) ** 2 + (y - cy) ** 2 <= 25
                pixels.append(0 if inside else 1 + x * 7 // width)
        frames.append((pixels, 10))
    return gif(width, height, palette, frames)


def photo(x, y):
    """A photo-like luminance 0..255 of an endless landscape: sky, hills,
    a sun, and fine texture."""
    sky = 200 - y * 0.4
    hill = 150 + 30 * math.sin(x / 57.0) + 18 * math.sin(x / 23.0 + 1.3)
    value = sky if y < hill else 90 + 40 * math.sin(x / 9.0) * math.sin(y / 7.0) - (y - hill) * 0.3
    sun = (x - 420) ** 2 + (y - 60) ** 2
    if sun < 1600:
        value = 250 - sun / 40
    value += 12 * math.sin(x * 1.7 + y * 0.9)
    return min(255, max(0, value))


def dithered(width, height, value):
    """`value` at each pixel, Floyd-Steinberg to black (0) and white (1)."""
    grid = [[value(x, y) for x in range(width)] for y in range(height)]
    out = []
    for y in range(height):
        for x in range(width):
            old = grid[y][x]
            new = 255 if old >= 128 else 0
            out.append(1 if new else 0)
            error = old - new
            for dx, dy, weight in ((1, 0, 7), (-1, 1, 3), (0, 1, 5), (1, 1, 1)):
                if 0 <= x + dx < width and y + dy < height:
                    grid[y + dy][x + dx] += error * weight / 16
    return out


def docs_fixture():
    """320 x 240 at one bit, 36 frames of 10 hundredths: 18 of a 40 x 40
    black square moving over white, then 18 of the picture panning right
    8 pixels a frame."""
    width, height = 320, 240
    frames = []
    for k in range(18):
        left, top = 20 + 14 * k, 40 + 7 * k
        pixels = [0 if left <= x < left + 40 and top <= y < top + 40 else 1
                  for y in range(height) for x in range(width)]
        frames.append((pixels, 10))
    for k in range(18):
        frames.append((dithered(width, height, lambda x, y, k=k: photo(x + 8 * k, y)), 10))
    return gif(width, height, [(0, 0, 0), (255, 255, 255)], frames)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("stream", "docs"):
        sys.exit(__doc__)
    data = stream_fixture() if sys.argv[1] == "stream" else docs_fixture()
    with open(sys.argv[2], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
