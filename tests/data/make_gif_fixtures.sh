#!/bin/sh
# Writes the GIF fixtures of tests/image/formats/gif_reader_test.cpp with
# ImageMagick (apt-get install imagemagick), an encoder apart from ours:
# - noise.gif, 96 x 64 pixels of 252 colours from a small generator, so its
#   LZW data fill the 4096 codes of the table again and again;
# - moving.gif, three frames of a 32 x 16 screen (a 6 x 6 black square
#   moving right, a 2 x 2 blue one only in the first), which ImageMagick
#   stores as smaller images over a transparent index.
# The test computes the pixels itself. Run from the repository's root.
set -eu
out=tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]

def ppm(name, width, height, pixels):
    with open(f"{work}/{name}", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(pixels))

# Colour v (0..251) of pixel i: 7 reds x 6 greens x 6 blues.
x, pixels = 12345, []
for i in range(96 * 64):
    x = (x * 1103515245 + 12345) & 0x7FFFFFFF
    v = (x >> 16) % 252
    pixels += [(v // 36) * 42, (v // 6 % 6) * 51, (v % 6) * 51]
ppm("noise.ppm", 96, 64, pixels)

for k in range(3):
    pixels = []
    for y in range(16):
        for x in range(32):
            c = (255, 255, 255)
            if 2 + 10 * k <= x < 8 + 10 * k and 4 <= y < 10:
                c = (0, 0, 0)
            if k == 0 and 28 <= x < 30 and y < 2:
                c = (0, 0, 255)
            pixels += c
    ppm(f"f{k}.ppm", 32, 16, pixels)
PY
convert "$work/noise.ppm" "$out/noise.gif"
# Delays 20, 0 and 150 hundredths.
convert -delay 20 "$work/f0.ppm" -delay 0 "$work/f1.ppm" -delay 150 "$work/f2.ppm" -layers Optimize \
    "$out/moving.gif"
