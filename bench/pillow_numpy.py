#!/usr/bin/python3
"""The image export done with Pillow and NumPy, for scripts/bench.sh to time
side by side with the tools: BT.601 luminance in double precision, four gray
levels (Y / 64), four pixels packed into a byte, inverted, written as the same
hexadecimal text, one picture row per line.

    pillow_numpy.py IN.bmp OUT.c
"""

import sys

import numpy as np
from PIL import Image


def main():
    source, target = sys.argv[1], sys.argv[2]
    rgb = np.asarray(Image.open(source).convert("RGB"), dtype=np.float64)
    y = ((rgb[:, :, 0] * 0.299 + rgb[:, :, 1] * 0.587) + rgb[:, :, 2] * 0.114).astype(np.uint16)
    levels = (y // 64).astype(np.uint8)
    height, width = levels.shape
    pad = (-width) % 4
    if pad:
        levels = np.pad(levels, ((0, 0), (0, pad)), constant_values=3)
    quads = levels.reshape(height, -1, 4)
    packed = (quads[:, :, 0] << 6) | (quads[:, :, 1] << 4) | (quads[:, :, 2] << 2) | quads[:, :, 3]
    inverted = 255 - packed
    texts = np.array(["0, " if v == 0 else "%#x, " % v for v in range(256)])
    with open(target, "w") as out:
        out.write("\n\n  Bild-Array [] = {\n  %d, /* height BMP file */\n  %d, /* width BMP file */\n"
                  "\n  /* eigentliche Image-Daten */\n\n  " % (height, width))
        for row in inverted:
            out.write("".join(texts[row]))
            out.write("\n  ")
        out.write("};\n")


if __name__ == "__main__":
    main()
