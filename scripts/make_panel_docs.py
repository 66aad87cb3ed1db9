#!/usr/bin/python3
"""Makes the pictures of "What the panel shows" (docs/s1dpack.md): a photo-like
test picture drawn here (soft gradients, a shaded ball, fine stripes), and
what the panel shows of it with each dithering mode of s1dpack, as PNG files
in docs/.

    scripts/make_panel_docs.py [S1DPACK]     (default build/debug/s1dpack)
"""

import math
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 160, 120
MODES = ["none", "nearest", "bayer", "floyd-steinberg"]


def pixel(x, y):
    """R, G, B of the test picture at column x, row y."""
    sky = 255 - y * 120 // HEIGHT
    r, g, b = sky * 3 // 4, sky * 7 // 8, sky
    # a shaded ball, lit from the upper left
    dx, dy = x - 100, y - 60
    if dx * dx + dy * dy < 38 * 38:
        light = max(0.0, 1.0 - math.hypot(dx + 14, dy + 14) / 60.0)
        shade = int(40 + 215 * light)
        r, g, b = shade, shade * 9 // 10, shade * 8 // 10
    # a ground of fine stripes fading out
    if y > 95:
        v = 60 + (x % 8) * 20 + (y - 95) * 3
        r = g = b = min(255, v)
    # a dark frame on the left
    if x < 6:
        r = g = b = 20
    return r, g, b


def write_bmp(path):
    stride = (WIDTH * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(HEIGHT)):
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + bytes(stride - len(row)))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + data)


def main():
    s1dpack = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "debug", "s1dpack")
    docs = os.path.join(ROOT, "docs")
    os.makedirs(docs, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        picture = os.path.join(scratch, "scene.bmp")
        write_bmp(picture)
        for mode in MODES:
            subprocess.run([s1dpack, "image", "-f", "bin", "-o", os.path.join(scratch, mode + ".bin"),
                            "--dither", mode, "--preview", os.path.join(docs, "panel-" + mode + ".png"),
                            "--preview-scale", "2", picture], check=True)
    print("wrote", ", ".join("docs/panel-%s.png" % mode for mode in MODES))


if __name__ == "__main__":
    main()
