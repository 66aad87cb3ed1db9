#!/usr/bin/env python3
"""The figures of docs/animation.md: flash and bus bytes per frame of the
guide's animation (make_anim_fixtures.py docs: 36 frames of 320 x 240 at
one bit, a moving square, then a dithered picture panning), converted by
s1dpack anim in stream mode with every scheme, beside flip and plain
frames. Prints the Markdown table.

    anim_figures.py PATH/TO/s1dpack
"""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# SCROLL and its 10 parameters: what showing a frame costs at the least.
SCROLL_BYTES = 11


def header_numbers(path):
    return {m.group(1): int(m.group(2)) for m in re.finditer(r"#define \w+?_([A-Z0-9_]+) (\d+)u", open(path).read())}


def array(path, name):
    text = open(path).read()
    body = re.search(r"%s\[[^]]*\] S1DPACK_STORAGE = \{(.*?)\};" % re.escape(name), text, re.S).group(1)
    body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
    return [int(v.rstrip("u"), 0) for v in re.findall(r"0x[0-9a-f]+|\d+u?", body)]


def main():
    s1dpack = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    gif = os.path.join(work, "film.gif")
    subprocess.run([sys.executable, os.path.join(HERE, "make_anim_fixtures.py"), "docs", gif], check=True)
    rows = []
    for scheme in ("none", "rle", "lz", "lzb"):
        source = os.path.join(work, "film_%s.c" % scheme)
        subprocess.run([s1dpack, "anim", "--panel", "320x240", "--mode", "stream", "--compress", scheme, "-n", "film",
                        "-o", source, gif], check=True)
        numbers = header_numbers(source[:-2] + ".h")
        count, page = numbers["FRAME_COUNT"], numbers["PAGE_BYTES"]
        starts = array(source, "film_frame_starts")
        raw = array(source, "film_frame_raw_bytes")
        data = numbers["KEY_BYTES"] + numbers["PRIME_BYTES"] + starts[-1]
        # A run's head is 4 bytes in the data and CSRW, its address and
        # MWRITE on the bus: the bus carries the raw runs and the SCROLL.
        bus = [r + SCROLL_BYTES for r in raw[1:]]
        rows.append((scheme, count, page, data, sum(bus) / len(bus), raw))
    count, page = rows[0][1], rows[0][2]
    print("| Stored as | flash per frame | bus bytes per frame |")
    print("|---|---|---|")
    print("| flip | does not fit: %d x %d = %d bytes of display memory, 32768 there; would be %d | %d |"
          % (count, page, count * page, page, SCROLL_BYTES))
    for scheme, _, _, data, bus, _ in rows:
        name = "stream" if scheme == "none" else "stream + " + scheme
        print("| %s | %d (%.0f) | %.0f |" % (name, data, data / count, bus))
    # Each frame whole, written into the page shown: CSRW, its address, MWRITE, the page.
    print("| plain frames | %d (%d) | %d |" % (count * page, page, page + 4))
    raw = rows[0][5]
    square, pan = raw[1:18], raw[18:]
    print()
    print("runs per frame: square %.0f bytes, pan %.0f bytes" % (sum(square) / len(square), sum(pan) / len(pan)))


if __name__ == "__main__":
    main()
