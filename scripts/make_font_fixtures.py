#!/usr/bin/env python3
"""Writes the small fonts of the font tests and the fuzz seeds of the font readers.

tests/data/squares.ttf is a TrueType font of rectangles whose edges lie on
quarter and half pixels at 16 px (1024 units a line, so 64 units a pixel),
which makes every coverage a figure to work out by hand:

  U+0020  space   no outline, advance 4 px
  U+0041  A       a square x 1..5 px, y 0..4 px above the baseline
  U+0042  B       a bar x 0.75..3.5 px, y 0..1 px: coverage 1/4, 1, 1, 1/2
  U+00C4  A-umlaut  a composite: A, and a dot (x 1..2, y 5..6) moved 1 px right
  glyph 3         the dot, reached only through the composite

fuzz/corpus/ttf/ holds that font and damaged copies of it; fuzz/corpus/bdf/
small BDF fonts. The directories are rewritten from scratch; run the script
again after editing.
"""

import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
UNIT = 64  # font units per pixel at 16 px


def rectangle(x0, y0, x1, y1):
    """A simple glyph: one contour of four points on the curve, clockwise."""
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    data = struct.pack(">hhhhh", 1, x0, y0, x1, y1)
    data += struct.pack(">H", len(points) - 1) + struct.pack(">H", 0)  # end point, no instructions
    data += bytes([0x01] * len(points))  # on curve, 16-bit deltas
    x = y = 0
    xs = b""
    ys = b""
    for px, py in points:
        xs += struct.pack(">h", px - x)
        ys += struct.pack(">h", py - y)
        x, y = px, py
    return data + xs + ys


def outline(points, box):
    """A simple glyph of one contour of (x, y, on_curve) points, 16-bit deltas."""
    data = struct.pack(">hhhhh", 1, *box)
    data += struct.pack(">HH", len(points) - 1, 0)
    data += bytes(0x01 if on else 0x00 for _, _, on in points)
    x = y = 0
    xs = ys = b""
    for px, py, _ in points:
        xs += struct.pack(">h", px - x)
        ys += struct.pack(">h", py - y)
        x, y = px, py
    return data + xs + ys


def scaled(glyph, scale, dx, dy):
    """A composite of one part scaled by `scale` (2.14 fixed point), word offsets."""
    flags = 0x0001 | 0x0002 | 0x0008  # word arguments, x/y values, one scale
    return struct.pack(">hhhhhHHhhh", -1, 0, 0, 512, 512, flags, glyph, dx, dy, round(scale * 16384))


def composite(parts, box):
    """A composite glyph of (glyph, dx, dy) parts, offsets as bytes."""
    data = struct.pack(">hhhhh", -1, *box)
    for i, (glyph, dx, dy) in enumerate(parts):
        flags = 0x0002  # ARGS_ARE_XY_VALUES, byte arguments
        if i + 1 < len(parts):
            flags |= 0x0020  # MORE_COMPONENTS
        data += struct.pack(">HHbb", flags, glyph, dx, dy)
    return data


GLYPHS = [  # (outline, advance in units)
    (b"", 512),                                                     # 0 .notdef
    (rectangle(1 * UNIT, 0, 5 * UNIT, 4 * UNIT), 6 * UNIT),          # 1 A
    (rectangle(48, 0, 224, 1 * UNIT), 4 * UNIT),                     # 2 B
    (rectangle(1 * UNIT, 5 * UNIT, 2 * UNIT, 6 * UNIT), 3 * UNIT),   # 3 dot
    (composite([(1, 0, 0), (3, UNIT, 0)], (UNIT, 0, 5 * UNIT, 6 * UNIT)), 6 * UNIT),  # 4 A-umlaut
    (b"", 4 * UNIT),                                                 # 5 space
]
CHAR_MAP = {0x20: 5, 0x41: 1, 0x42: 2, 0xC4: 4}


def cmap_format12(mapping):
    groups = b"".join(struct.pack(">III", c, c, g) for c, g in sorted(mapping.items()))
    subtable = struct.pack(">HHIII", 12, 0, 16 + len(groups), 0, len(mapping)) + groups
    return struct.pack(">HHHHI", 0, 1, 3, 10, 12) + subtable


def cmap_format4(mapping):
    segments = [(c, c, (g - c) & 0xFFFF) for c, g in sorted(mapping.items())] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    body = struct.pack(">HHHH", 2 * n, 0, 0, 0)  # search fields unused by the readers
    body += b"".join(struct.pack(">H", end) for _, end, _ in segments) + b"\0\0"
    body += b"".join(struct.pack(">H", start) for start, _, _ in segments)
    body += b"".join(struct.pack(">H", delta) for _, _, delta in segments)
    body += b"".join(struct.pack(">H", 0) for _ in segments)
    subtable = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable


def font(glyphs=GLYPHS, mapping=CHAR_MAP, long_loca=False, cmap=cmap_format4):
    glyf = b""
    loca = []
    for data, _ in glyphs:
        loca.append(len(glyf) if long_loca else len(glyf) // 2)
        glyf += data + bytes(len(data) % 2)
    loca.append(len(glyf) if long_loca else len(glyf) // 2)
    head = struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0, 0, 0x5F0F3CF5, 0, 1024, 0, 0,
                       0, -256, 6 * UNIT, 768, 0, 8, 2, int(long_loca), 0)
    hhea = struct.pack(">Ihhh", 0x00010000, 768, -256, 0) + bytes(24) + struct.pack(">H", len(glyphs))
    maxp = struct.pack(">IH", 0x00005000, len(glyphs))
    hmtx = b"".join(struct.pack(">Hh", advance, 0) for _, advance in glyphs)
    tables = {
        b"cmap": cmap(mapping),
        b"glyf": glyf,
        b"head": head,
        b"hhea": hhea,
        b"hmtx": hmtx,
        b"loca": b"".join(struct.pack(">I" if long_loca else ">H", x) for x in loca),
        b"maxp": maxp,
    }
    offset = 12 + 16 * len(tables)
    directory = struct.pack(">IHHHH", 0x00010000, len(tables), 0, 0, 0)
    data = b""
    for tag, body in sorted(tables.items()):
        directory += struct.pack(">4sIII", tag, 0, offset + len(data), len(body))
        data += body + bytes(-len(body) % 4)
    return directory + data


BDF = """STARTFONT 2.1
FONT -test-squares
SIZE 8 75 75
FONTBOUNDINGBOX 6 8 -1 -2
STARTPROPERTIES 2
FONT_ASCENT 6
COPYRIGHT "ENDFONT in a property"
ENDPROPERTIES
CHARS 3
STARTCHAR A
ENCODING 65
SWIDTH 500 0
DWIDTH 6 0
BBX 3 4 0 0
BITMAP
E0
A0
E0
A0
ENDCHAR
STARTCHAR Adieresis
ENCODING 196
DWIDTH 6 0
BBX 5 6 -1 -2
BITMAP
50
00
70
50
70
F8
ENDCHAR
STARTCHAR space
ENCODING 32
DWIDTH 4 0
BBX 0 0 0 0
BITMAP
ENDCHAR
ENDFONT
"""


def write_dir(path, files):
    path.mkdir(parents=True, exist_ok=True)
    for old in path.iterdir():
        if not old.name.startswith("."):  # keeps .gitattributes
            old.unlink()
    for name, data in files.items():
        (path / name).write_bytes(data)


def main():
    good = font()
    (ROOT / "tests/data/squares.ttf").write_bytes(good)

    ttf = {"squares.ttf": good}
    for cut in (11, 40, 200, len(good) // 2, len(good) - 3):
        ttf[f"cut_{cut}.ttf"] = good[:cut]
    self_reference = list(GLYPHS)
    self_reference[4] = (composite([(4, 0, 0)], (0, 0, 1, 1)), 0)
    ttf["composite_loop.ttf"] = font(self_reference)
    # Curves (points off the curve, a contour starting off it), a scaled
    # component, long loca offsets and a format 12 map: what the rectangles
    # leave out.
    round_shape = [(0, 128, True), (0, 256, False), (128, 256, True), (256, 256, False),
                   (256, 128, True), (256, 0, False), (128, 0, True), (0, 0, False)]
    off_start = [(0, 0, False), (0, 256, True), (256, 256, False), (256, 0, True)]
    curves = list(GLYPHS) + [
        (outline(round_shape, (0, 0, 256, 256)), 5 * UNIT),  # 6 C
        (scaled(1, 0.5, 32, -16), 4 * UNIT),                  # 7 D
        (outline(off_start, (0, 0, 256, 256)), 5 * UNIT),     # 8 E
    ]
    mapping = dict(CHAR_MAP, **{"C": 6, "D": 7, "E": 8})
    mapping = {ord(k) if isinstance(k, str) else k: v for k, v in mapping.items()}
    ttf["curves.ttf"] = font(curves, mapping)
    ttf["curves_long_loca_format12.ttf"] = font(curves, mapping, long_loca=True, cmap=cmap_format12)
    write_dir(ROOT / "fuzz/corpus/ttf", ttf)

    bdf = BDF.encode()
    write_dir(ROOT / "fuzz/corpus/bdf", {
        "squares.bdf": bdf,
        "crlf.bdf": bdf.replace(b"\n", b"\r\n"),
        "cut.bdf": bdf[: len(bdf) // 2],
        "huge_box.bdf": bdf.replace(b"BBX 3 4 0 0", b"BBX 99999 99999 0 0"),
    })


if __name__ == "__main__":
    main()
