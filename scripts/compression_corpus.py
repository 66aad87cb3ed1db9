#!/usr/bin/python3
"""Makes the corpus on which the compression schemes are measured: what
s1dpack writes for typical panel contents at every pixel mode, 1, 2 and 4
bits a pixel (`image -f bin --bpp N`, `font -f c --bpp N`), one file each:

    ui/         screens of a user interface: frames, buttons, text in the
                built-in font and in DejaVu Sans, a progress bar, grey fills
    icons/      Adwaita icons (48 x 48, adwaita-icon-theme), one file each
    lineart/    lines, circles, a chart with axes and a grid
    photo-MODE/ photo-like pictures (drawn here: gradients, shaded shapes,
                noise; and the rendered scenes of Debian's emscripten package
                when installed) dithered with none, nearest, bayer,
                floyd-steinberg and atkinson
    fonts/      glyph bytes of the built-in font and of DejaVu Sans and
                DejaVu Sans Mono (fonts-dejavu-core) in two sizes, at each
                pixel mode (with the levels it takes: 2, 4, 16), and DejaVu
                Sans Mono with 2 levels at 2 bits a pixel

    scripts/compression_corpus.py OUT_DIR [S1DPACK]   (default build/debug/s1dpack)

Everything is drawn from fixed seeds: the same corpus on every run.
"""

import glob
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W, H = 320, 240
DITHER = ["none", "nearest", "bayer", "floyd-steinberg", "atkinson"]
DEJAVU = "/usr/share/fonts/truetype/dejavu"


def write_bmp(path, width, height, grey):
    """A 24-bit BMP of the grey values grey[y][x]."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for v in grey[y]:
            row += bytes((v, v, v))
        rows.append(bytes(row) + bytes(stride - len(row)))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + data)


def run(args):
    subprocess.run(args, check=True)


class Font:
    """The glyphs of `s1dpack font -f c`: 2 bits a pixel, strips of 8 columns."""

    def __init__(self, s1dpack, scratch, name, extra):
        run([s1dpack, "font", "-f", "c", "-n", name, "-o", os.path.join(scratch, name + ".c")] + extra)
        header = open(os.path.join(scratch, name + ".h")).read()
        upper = name.upper()
        self.width = int(re.search(upper + r"_GLYPH_WIDTH (\d+)", header).group(1))
        self.height = int(re.search(upper + r"_GLYPH_HEIGHT (\d+)", header).group(1))
        self.size = int(re.search(upper + r"_GLYPH_BYTES (\d+)", header).group(1))
        self.first = int(re.search(upper + r"_FIRST_CHAR (\d+)", header).group(1))
        self.data = glyph_bytes(os.path.join(scratch, name + ".c"))

    def pixel(self, code, x, y):
        base = (code - self.first) * self.size
        strip, column = divmod(x, 8)
        byte = self.data[base + strip * self.height * 2 + y * 2 + column // 4]
        return (byte >> (6 - 2 * (column % 4))) & 3


def glyph_bytes(c_path):
    """The bytes of a font's glyph array in its C source."""
    text = open(c_path).read()
    start = text.index("= {")
    end = text.index("};", start)
    return bytes(int(v, 16) for v in re.findall(r"0x([0-9a-fA-F]{2})", text[start:end]))


class Canvas:
    def __init__(self, width, height, value=255):
        self.width, self.height = width, height
        self.grey = [[value] * width for _ in range(height)]

    def rect(self, x0, y0, x1, y1, value):
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.grey[y]
            for x in range(max(0, x0), min(self.width, x1)):
                row[x] = value

    def frame(self, x0, y0, x1, y1, value, thickness=1):
        self.rect(x0, y0, x1, y0 + thickness, value)
        self.rect(x0, y1 - thickness, x1, y1, value)
        self.rect(x0, y0, x0 + thickness, y1, value)
        self.rect(x1 - thickness, y0, x1, y1, value)

    def dot(self, x, y, value):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.grey[y][x] = value

    def line(self, x0, y0, x1, y1, value):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), value)

    def circle(self, cx, cy, r, value):
        steps = max(8, int(2 * math.pi * r))
        for i in range(steps):
            a = 2 * math.pi * i / steps
            self.dot(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)), value)

    def text(self, font, x, y, string, ink=0, paper=None):
        for ch in string:
            code = ord(ch)
            for gy in range(font.height):
                for gx in range(font.width):
                    level = font.pixel(code, gx, gy)
                    if level:
                        self.dot(x + gx, y + gy, 255 - level * (255 - ink) // 3)
                    elif paper is not None:
                        self.dot(x + gx, y + gy, paper)
            x += font.width


def ui_screens(big, small):
    screens = []
    # a menu: title bar, items, the chosen one inverted, a scroll bar
    c = Canvas(W, H)
    c.rect(0, 0, W, 28, 0)
    c.text(big, 8, 2, "Einstellungen", ink=255)
    items = ["Helligkeit", "Kontrast", "Sprache", "Uhrzeit", "Netzwerk", "Info"]
    for i, item in enumerate(items):
        y = 36 + i * 32
        if i == 2:
            c.rect(4, y - 2, W - 20, y + 28, 0)
            c.text(big, 12, y + 2, item, ink=255)
        else:
            c.text(big, 12, y + 2, item)
        c.frame(4, y - 2, W - 20, y + 28, 170)
    c.rect(W - 14, 32, W - 6, H - 4, 170)
    c.rect(W - 14, 90, W - 6, 130, 0)
    screens.append(("menu", c))
    # a status screen: small text, a progress bar, grey panels, boxes
    c = Canvas(W, H)
    c.text(small, 6, 4, "Status: verbunden   12:45   Akku 87%")
    c.line(0, 22, W - 1, 22, 0)
    for row in range(4):
        c.rect(6, 30 + row * 36, 150, 60 + row * 36, 170 if row % 2 else 85)
        c.text(small, 12, 36 + row * 36, "Kanal %d: %4.1f V" % (row + 1, 3.3 + row * 1.7), ink=0, paper=None)
    c.frame(160, 30, W - 6, 170, 0, 2)
    for i in range(8):
        c.text(small, 168, 36 + i * 16, "Messwert %02d  %5d" % (i, (i * 7919) % 65536))
    c.frame(6, 190, W - 6, 214, 0)
    c.rect(8, 192, 8 + (W - 16) * 62 // 100, 212, 85)
    c.text(small, 10, 220, "Aktualisierung 62% - bitte warten")
    screens.append(("status", c))
    # a dialogue: a shadowed box with text and two buttons over a grey pattern
    c = Canvas(W, H)
    for y in range(H):
        for x in range(W):
            if (x + y) % 4 == 0:
                c.grey[y][x] = 170
    c.rect(46, 56, 286, 196, 0)
    c.rect(40, 50, 280, 190, 255)
    c.frame(40, 50, 280, 190, 0, 2)
    c.rect(42, 52, 278, 74, 85)
    c.text(small, 48, 56, "Speichern?", ink=255)
    c.text(small, 48, 84, "Die Aenderungen gehen sonst")
    c.text(small, 48, 100, "verloren. Jetzt speichern?")
    for x0, label in ((56, "Ja"), (170, "Nein")):
        c.frame(x0, 148, x0 + 96, 176, 0, 2)
        c.text(big, x0 + 48 - len(label) * big.width // 2, 150, label)
    screens.append(("dialogue", c))
    return screens


def line_art():
    pictures = []
    # a chart: axes, a grid, two curves
    c = Canvas(W, H)
    for x in range(20, W, 20):
        for y in range(10, H - 20, 2):
            c.dot(x, y, 170)
    for y in range(20, H - 20, 20):
        for x in range(20, W - 10, 2):
            c.dot(x, y, 170)
    c.line(20, 10, 20, H - 20, 0)
    c.line(20, H - 20, W - 10, H - 20, 0)
    prev = None
    for x in range(20, W - 10):
        y = int(120 - 80 * math.sin((x - 20) / 40.0) * math.exp(-(x - 20) / 300.0))
        if prev:
            c.line(prev[0], prev[1], x, y, 0)
        prev = (x, y)
    prev = None
    for x in range(20, W - 10, 3):
        y = int(180 - (x - 20) * 0.4 - 10 * math.cos(x / 9.0))
        if prev:
            c.line(prev[0], prev[1], x, y, 85)
        prev = (x, y)
    pictures.append(("chart", c))
    # a drawing: circles, a star, a house, hatching
    c = Canvas(W, H)
    for r in range(10, 110, 12):
        c.circle(100, 120, r, 0)
    for i in range(12):
        a = 2 * math.pi * i / 12
        c.line(240, 80, int(240 + 60 * math.cos(a)), int(80 + 60 * math.sin(a)), 0)
    c.frame(190, 160, 290, 230, 0, 2)
    c.line(190, 160, 240, 130, 0)
    c.line(240, 130, 290, 160, 0)
    for k in range(0, 100, 6):
        c.line(190 + k, 230, 190 + min(100, k + 40), 190, 85)
    pictures.append(("drawing", c))
    return pictures


def value_noise(rng, width, height, cell):
    gw, gh = width // cell + 2, height // cell + 2
    grid = [[rng.random() for _ in range(gw)] for _ in range(gh)]

    def at(x, y):
        gx, fx = divmod(x / cell, 1.0)
        gy, fy = divmod(y / cell, 1.0)
        gx, gy = int(gx), int(gy)
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = grid[gy][gx] * (1 - fx) + grid[gy][gx + 1] * fx
        bottom = grid[gy + 1][gx] * (1 - fx) + grid[gy + 1][gx + 1] * fx
        return top * (1 - fy) + bottom * fy

    return at


def synthetic_photo(seed):
    """Sky, hills, a shaded ball, soft texture and sensor noise."""
    rng = random.Random(seed)
    coarse = value_noise(rng, W, H, 40)
    fine = value_noise(rng, W, H, 6)
    ball_x, ball_y, ball_r = rng.randint(80, 240), rng.randint(70, 150), rng.randint(30, 60)
    c = Canvas(W, H)
    for y in range(H):
        for x in range(W):
            horizon = 150 + 25 * math.sin(x / 37.0 + seed) + 15 * coarse(x, 0)
            if y < horizon:
                v = 230 - 90 * y / H + 30 * coarse(x, y)
            else:
                v = 70 + 60 * coarse(x, y) + 40 * fine(x, y)
            dx, dy = x - ball_x, y - ball_y
            if dx * dx + dy * dy < ball_r * ball_r:
                light = max(0.0, 1.0 - math.hypot(dx + ball_r / 3, dy + ball_r / 3) / (1.6 * ball_r))
                v = 30 + 210 * light
            v += rng.gauss(0, 6)
            c.grey[y][x] = max(0, min(255, int(v)))
    return c


BPPS = (1, 2, 4)
FONT_LEVELS = {1: "2", 2: "4", 4: "16"}


def convert(s1dpack, picture, out_stem, extra):
    """Writes OUT_STEM.1bpp.bin, .2bpp.bin and .4bpp.bin of a picture file."""
    for bpp in BPPS:
        run([s1dpack, "image", "-f", "bin", "--bpp", str(bpp), "-o", "%s.%dbpp.bin" % (out_stem, bpp)] + extra +
            [picture])


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = sys.argv[1]
    s1dpack = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "debug", "s1dpack")
    with tempfile.TemporaryDirectory() as scratch:
        big = Font(s1dpack, scratch, "builtin", [])
        small = Font(s1dpack, scratch, "dejavu12", ["--ttf", os.path.join(DEJAVU, "DejaVuSans.ttf"),
                                                     "--size", "12", "--chars", "32-126"])
        kinds = {"ui": ui_screens(big, small), "lineart": line_art()}
        for kind, pictures in kinds.items():
            os.makedirs(os.path.join(out, kind), exist_ok=True)
            for name, canvas in pictures:
                bmp = os.path.join(scratch, name + ".bmp")
                write_bmp(bmp, canvas.width, canvas.height, canvas.grey)
                convert(s1dpack, bmp, os.path.join(out, kind, name), [])

        photos = []
        for seed in (1, 2):
            canvas = synthetic_photo(seed)
            bmp = os.path.join(scratch, "synthetic%d.bmp" % seed)
            write_bmp(bmp, W, H, canvas.grey)
            photos.append(("synthetic%d" % seed, bmp, []))
        # Rendered scenes, when Debian's emscripten package is installed:
        # the closest to photographs a Debian machine holds as PNG.
        for name in ("screenshot-fog-linear", "cube_explosion"):
            path = "/usr/share/emscripten/tests/%s.png" % name
            if os.path.exists(path):
                photos.append((name, path, ["--fit", "%dx%d" % (W, H), "--pad"]))
        for mode in DITHER:
            folder = os.path.join(out, "photo-" + mode)
            os.makedirs(folder, exist_ok=True)
            for name, path, extra in photos:
                convert(s1dpack, path, os.path.join(folder, name), extra + ["--dither", mode])

        folder = os.path.join(out, "icons")
        os.makedirs(folder, exist_ok=True)
        icons = sorted(glob.glob("/usr/share/icons/Adwaita/48x48/legacy/*.png"))[::12][:24]
        icons += sorted(glob.glob("/usr/share/icons/Adwaita/48x48/status/*.png"))[::30][:8]
        for path in icons:
            name = os.path.basename(path).split(".")[0]
            convert(s1dpack, path, os.path.join(folder, name), ["--resize", "48x48"])

        folder = os.path.join(out, "fonts")
        os.makedirs(folder, exist_ok=True)
        fonts = [("builtin_16x24", [], None)]
        for file, size in (("DejaVuSans", 12), ("DejaVuSans", 24), ("DejaVuSansMono", 16)):
            fonts.append(("%s_%d" % (file, size), ["--ttf", os.path.join(DEJAVU, file + ".ttf"), "--size", str(size),
                                                  "--chars", "32-126"], FONT_LEVELS))
        for name, extra, levels in fonts:
            for bpp in BPPS:
                write_font(s1dpack, scratch, folder, name, bpp, extra + (["-l", levels[bpp]] if levels else []))
        write_font(s1dpack, scratch, folder, "DejaVuSansMono_16_l2", 2,
                   ["--ttf", os.path.join(DEJAVU, "DejaVuSansMono.ttf"), "--size", "16", "--chars", "32-126", "-l", "2"])


def write_font(s1dpack, scratch, folder, name, bpp, extra):
    """The glyph bytes of `s1dpack font -f c --bpp BPP` as FOLDER/NAME.BPPbpp.bin."""
    c_name = "%s_%dbpp" % (name.lower(), bpp)
    font = Font(s1dpack, scratch, c_name, ["--bpp", str(bpp)] + extra)
    with open(os.path.join(folder, "%s.%dbpp.bin" % (name, bpp)), "wb") as f:
        f.write(font.data)


if __name__ == "__main__":
    main()
