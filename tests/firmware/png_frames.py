#!/usr/bin/env python3
"""The pictures of PNG and APNG files as rows of pixels, for the tests
that compare what a bus log shows with a preview, read here apart from
the program that wrote them (zlib and the PNG format only):

  png_frames.py same A.png B.png        exit 0 when both show the same pixels
  png_frames.py frames ANIM.png DIR/    DIR/frame-0001.png onward are frames 1,
                                        2, ... and 0 of the APNG (each as its
                                        canvas shows it), no more; exit 0 when so
  png_frames.py bits FILE.png           the picture as a line of 1 (dark) and 0
                                        (light, the lightest gray of the picture)
  png_frames.py drawn FRAMES.txt DIR/   DIR/frame-0001.png onward are frames 1,
                                        2, ... and 0 of FRAMES.txt (a frame a
                                        line, as bits prints it), no more

Pixels are compared as RGB, whatever the colour type and depth.
"""

import os
import struct
import sys
import zlib


def chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def unfilter(raw, width, height, bits_per_pixel):
    stride = (width * bits_per_pixel + 7) // 8
    step = max(1, bits_per_pixel // 8)
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return rows


def samples(row, width, depth, per_pixel):
    if depth >= 8:
        size = depth // 8
        return [int.from_bytes(row[i * size:(i + 1) * size], "big") for i in range(width * per_pixel)]
    out = []
    for i in range(width * per_pixel):
        bit = i * depth
        out.append(row[bit // 8] >> (8 - depth - bit % 8) & ((1 << depth) - 1))
    return out


def pixels(ihdr, palette, data, width, height):
    depth, colour = ihdr[8], ihdr[9]
    per_pixel = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    rows = unfilter(zlib.decompress(data), width, height, depth * per_pixel)
    top = (1 << depth) - 1
    out = []
    for row in rows:
        s = samples(row, width, depth, per_pixel)
        line = []
        for x in range(width):
            p = s[x * per_pixel:(x + 1) * per_pixel]
            if colour == 3:
                line.append(tuple(palette[3 * p[0]:3 * p[0] + 3]))
            elif colour in (0, 4):
                line.append((p[0] * 255 // top,) * 3)
            else:
                line.append(tuple(v * 255 // top for v in p[:3]))
        out.append(line)
    return out


def frames(path):
    """Every frame as the canvas shows it (an APNG's), or the one picture."""
    data = open(path, "rb").read()
    ihdr = palette = None
    width = height = 0
    canvas, shown, control, parts, animated = None, [], None, [], False

    def finish():
        nonlocal canvas
        if control is None:
            return
        w, h, x0, y0 = control
        part = pixels(ihdr, palette, b"".join(parts), w, h)
        for y in range(h):
            for x in range(w):
                canvas[y0 + y][x0 + x] = part[y][x]
        shown.append([row[:] for row in canvas])

    for kind, body in chunks(data):
        if kind == b"IHDR":
            ihdr = body
            width, height = struct.unpack(">II", body[:8])
            canvas = [[(0, 0, 0)] * width for _ in range(height)]
        elif kind == b"PLTE":
            palette = body
        elif kind == b"fcTL":
            finish()
            w, h, x0, y0 = struct.unpack(">IIII", body[4:20])
            dispose, blend = body[24], body[25]
            assert dispose == 0 and blend == 0, "only frames drawn over the last, not blended"
            control, parts = (w, h, x0, y0), []
        elif kind == b"acTL":
            animated = True
        elif kind == b"IDAT":
            if control is None and animated:
                continue  # the default image, not a frame of the animation
            if control is None:
                control = (width, height, 0, 0)
            parts.append(body)
        elif kind == b"fdAT":
            parts.append(body[4:])
    finish()
    return shown


def bits(path):
    picture = frames(path)[-1]
    light = max(max(row) for row in picture)
    return "".join("0" if p == light else "1" for row in picture for p in row)


def main():
    command = sys.argv[1]
    if command == "same":
        a, b = frames(sys.argv[2]), frames(sys.argv[3])
        sys.exit(0 if a[-1:] == b[-1:] else 1)
    if command == "bits":
        print(bits(sys.argv[2]))
        return
    if command == "drawn":
        drawn, folder = open(sys.argv[2]).read().split(), sys.argv[3]
        for k in range(1, len(drawn) + 1):
            if bits("%s/frame-%04d.png" % (folder, k)) != drawn[k % len(drawn)]:
                print("PNG %d is not frame %d" % (k, k % len(drawn)))
                sys.exit(1)
        if os.path.exists("%s/frame-%04d.png" % (folder, len(drawn) + 1)):
            print("more PNGs than the %d frames" % len(drawn))
            sys.exit(1)
        return
    if command == "frames":
        animated, folder = frames(sys.argv[2]), sys.argv[3]
        for k in range(1, len(animated) + 1):
            if frames("%s/frame-%04d.png" % (folder, k))[-1] != animated[k % len(animated)]:
                print("PNG %d is not frame %d of the APNG" % (k, k % len(animated)))
                sys.exit(1)
        if os.path.exists("%s/frame-%04d.png" % (folder, len(animated) + 1)):
            print("more frames than the %d of the animation" % len(animated))
            sys.exit(1)
        return
    sys.exit("usage: png_frames.py same|frames|bits|drawn ...")


if __name__ == "__main__":
    main()
