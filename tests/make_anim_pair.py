#!/usr/bin/env python3
"""Draws the frames of a small test animation and writes them as an
animation pair (anim.c, anim.h) in the form of the generated ones, for the
driver's tests while no generator is at hand, and the frames themselves:

  make_anim_pair.py --panel WxH --frames N --mode flip|stream [--pages 1|2]
      [--compress none|lz|lzb|rle --compress-file PATH] --lists DIR OUT
  make_anim_pair.py --panel WxH --frames N --gif OUT

--gif writes the frames as an animated GIF instead, OUT/anim.gif (a black
and white palette, every frame whole, 100 ms each, so that dithering keeps
them as they are), and OUT/frames.txt.

--lists DIR holds the panel's start-up lists, layer1.init and layer1.on, as
`s1dpack screen -f bin` writes them for a graphics layer of that panel.
OUT gets anim.c, anim.h and frames.txt: every frame a line of its pixels
row by row, 1 dark, 0 light.

The frames: an 8 x 8 square moving right and down one pixel a frame, and a
bar along the bottom row whose length is the frame's number: a few bytes
change each frame, as in a drawn animation. Bytes: a row of ceil(W / 8)
bytes, the leftmost pixel in bit 7, 1 dark.

Runs, the changes that turn frame a into frame b: the bytes that differ,
a run for each stretch of them, stretches apart by fewer than 4 unchanged
bytes merged (a run's 4 bytes of offset and count cost as much).
"""

import argparse
import pathlib
import subprocess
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


def frame_bytes(rows):
    out = bytearray()
    for row in rows:
        for start in range(0, len(row), 8):
            bits = row[start:start + 8] + [0] * (8 - len(row[start:start + 8]))
            out.append(sum(bit << (7 - i) for i, bit in enumerate(bits)))
    return bytes(out)


def runs(a, b):
    changed = [i for i in range(len(a)) if a[i] != b[i]]
    stretches = []
    for i in changed:
        if stretches and i - stretches[-1][1] <= 4:
            stretches[-1][1] = i + 1
        else:
            stretches.append([i, i + 1])
    return b"".join(struct.pack("<HH", s, e - s) + b[s:e] for s, e in stretches)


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


def gif(pictures, width, height):
    """Palette 0 black, 1 white; each frame whole, 10 hundredths, kept."""
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for rows in pictures:
        out += b"\x21\xF9\x04" + struct.pack("<BHB", 1 << 2, 10, 0) + b"\0"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x02"
        out += literal_lzw([1 - p for row in rows for p in row])
    return out + b"\x3B"


def compress(data, scheme, tool):
    if scheme == "none":
        return data
    return subprocess.run([tool, scheme], input=data, stdout=subprocess.PIPE, check=True).stdout


def c_bytes(data):
    return ",\n".join("  " + ", ".join("0x%02x" % v for v in data[i:i + 12]) for i in range(0, len(data), 12))


def c_words(values):
    return ", ".join("%du" % v for v in values)


SCHEMES = {"none": 0, "lz": 1, "rle": 2, "lzb": 3}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--panel", required=True)
    parser.add_argument("--frames", type=int, required=True)
    parser.add_argument("--mode", choices=("flip", "stream"))
    parser.add_argument("--gif", action="store_true")
    parser.add_argument("--pages", type=int, default=2)
    parser.add_argument("--compress", choices=tuple(SCHEMES), default="none")
    parser.add_argument("--compress-file")
    parser.add_argument("--lists")
    parser.add_argument("out")
    args = parser.parse_args()
    width, height = map(int, args.panel.split("x"))
    count = args.frames
    pictures = [frame_pixels(k, width, height) for k in range(count)]
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    (out / "frames.txt").write_text(
        "".join("".join(str(p) for row in rows for p in row) + "\n" for rows in pictures))
    if args.gif:
        (out / "anim.gif").write_bytes(gif(pictures, width, height))
        return
    frames = [frame_bytes(rows) for rows in pictures]
    page = len(frames[0])
    pages = count if args.mode == "flip" else args.pages
    pack = lambda data: compress(data, args.compress, args.compress_file)
    if args.mode == "flip":
        raws = frames
        key = prime = b""
    else:
        raws = [runs(frames[(k - pages) % count], frames[k]) for k in range(count)]
        key = frames[0]
        prime = runs(frames[0], frames[count - 1]) if pages == 2 else b""
    streams = [pack(raw) for raw in raws]
    starts = [0]
    for stream in streams:
        starts.append(starts[-1] + len(stream))
    lists = pathlib.Path(args.lists)
    init, on = (lists / "layer1.init").read_bytes(), (lists / "layer1.on").read_bytes()
    mode = "S1DPACK_ANIM_FLIP" if args.mode == "flip" else "S1DPACK_ANIM_STREAM"
    arrays = [("anim_init", "ANIM_INIT_BYTES", init), ("anim_display_on", "ANIM_DISPLAY_ON_BYTES", on),
              ("anim_frames", "ANIM_FRAMES_BYTES", b"".join(streams) or b"\0")]
    if args.mode == "stream":
        arrays += [("anim_key", "ANIM_KEY_BYTES", pack(key)), ("anim_prime", "ANIM_PRIME_ARRAY_BYTES",
                                                                pack(prime) or b"\0")]
    h = ["#ifndef ANIM_H\n#define ANIM_H\n#include <stdint.h>\n",
         "#ifndef S1DPACK_STORAGE\n#define S1DPACK_STORAGE\n#endif\n",
         "#ifndef S1DPACK_ANIM_FLIP\n#define S1DPACK_ANIM_FLIP 0u\n#define S1DPACK_ANIM_STREAM 1u\n#endif\n",
         "#define ANIM_FRAME_COUNT %du\n#define ANIM_MODE %s\n#define ANIM_PAGES %du\n" % (count, mode, pages),
         "#define ANIM_PAGE_BYTES %du\n#define ANIM_SL1 %du\n#define ANIM_SL2 %du\n" % (page, height, height),
         "#define ANIM_COMPRESSION %du\n" % SCHEMES[args.compress]]
    for name, size, data in arrays:
        h.append("#define %s %du\nextern const uint8_t %s[%s];\n" % (size, len(data), name, size))
    h.append("#define ANIM_KEY_RAW_BYTES %du\n#define ANIM_PRIME_BYTES %du\n#define ANIM_PRIME_RAW_BYTES %du\n"
             % (len(key), len(pack(prime)), len(prime)))
    h.append("extern const uint32_t anim_delays_ms[ANIM_FRAME_COUNT];\n"
             "extern const uint32_t anim_frame_starts[ANIM_FRAME_COUNT + 1];\n"
             "extern const uint32_t anim_frame_raw_bytes[ANIM_FRAME_COUNT];\n")
    stream = args.mode == "stream"
    h.append("#define ANIM_ANIM_INIT {anim_init, anim_display_on, ANIM_MODE, ANIM_FRAME_COUNT, ANIM_PAGES, "
             "ANIM_PAGE_BYTES, ANIM_SL1, ANIM_SL2, ANIM_COMPRESSION, anim_delays_ms, anim_frames, "
             "anim_frame_starts, anim_frame_raw_bytes, %s, %s, %s, ANIM_PRIME_BYTES, ANIM_PRIME_RAW_BYTES, %s, 0u, 0u}\n"
             % ("anim_key" if stream else "0", "ANIM_KEY_BYTES" if stream else "0u", "anim_prime" if stream else "0",
                "s1d13700_unpack_anim" if args.compress != "none" else "0"))
    h.append("#endif\n")
    (out / "anim.h").write_text("".join(h))
    c = ['#include "anim.h"\n']
    for name, size, data in arrays:
        c.append("const uint8_t %s[%s] S1DPACK_STORAGE = {\n%s\n};\n" % (name, size, c_bytes(data)))
    c.append("const uint32_t anim_delays_ms[ANIM_FRAME_COUNT] S1DPACK_STORAGE = {%s};\n"
             % c_words(100 + 10 * (k % 3) for k in range(count)))
    c.append("const uint32_t anim_frame_starts[ANIM_FRAME_COUNT + 1] S1DPACK_STORAGE = {%s};\n" % c_words(starts))
    c.append("const uint32_t anim_frame_raw_bytes[ANIM_FRAME_COUNT] S1DPACK_STORAGE = {%s};\n"
             % c_words(len(raw) for raw in raws))
    (out / "anim.c").write_text("".join(c))


if __name__ == "__main__":
    main()
