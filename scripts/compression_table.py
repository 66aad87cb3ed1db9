#!/usr/bin/python3
"""Prints the compression table of docs/compression.md: the corpus of
scripts/compression_corpus.py, per kind of picture, per pixel mode and in
total, in bytes
uncompressed, with each scheme of s1dpack, with lz4 -12 and with gzip -9.

    scripts/compression_table.py [BUILD_DIR]     (default build/debug)

Each file is compressed on its own, as a firmware would hold it; auto is
what `--compress auto` writes into a C pair (the smallest of the schemes
and the raw bytes; a bin file has one byte more), and the script fails
when it is larger than any scheme on any file. Only the
compressed data count, without the containers' framing, since s1dpack's
streams have none either (the sizes live in the C header):
  lz4:  the frame of `lz4 -12 -B7` parsed, and only its blocks' data summed
        (no magic, frame descriptor, block sizes, end mark or checksums);
  gzip: `gzip -9 -n` less its 10-byte header and 8-byte trailer, i.e. the
        deflate stream alone.
"""

import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCHEMES = ["lz", "rle", "lzb", "auto"]


def lz4_block_bytes(data):
    frame = subprocess.run(["lz4", "-12", "-B7", "-c"], input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           check=True).stdout
    magic, flags = struct.unpack_from("<IB", frame, 0)
    assert magic == 0x184D2204, "not an lz4 frame"
    at = 4 + 2 + (8 if flags & 0x08 else 0) + (4 if flags & 0x01 else 0) + 1
    total = 0
    while True:
        (size,) = struct.unpack_from("<I", frame, at)
        at += 4
        if size == 0:
            return total
        size &= 0x7FFFFFFF
        total += size
        at += size + (4 if flags & 0x10 else 0)


def deflate_bytes(data):
    return len(subprocess.run(["gzip", "-9", "-n", "-c"], input=data, stdout=subprocess.PIPE,
                              check=True).stdout) - 18


def measure(corpus, compress_file):
    """Rows per kind of picture, then per pixel mode (the files' .Nbpp.bin),
    then the total."""
    kinds, modes = [], {}
    for kind in sorted(os.listdir(corpus)):
        sums = [0] * (3 + len(SCHEMES))
        files = sorted(os.listdir(os.path.join(corpus, kind)))
        for name in files:
            data = open(os.path.join(corpus, kind, name), "rb").read()
            sizes = [len(data)]
            for scheme in SCHEMES:
                sizes.append(len(subprocess.run([compress_file, scheme], input=data, stdout=subprocess.PIPE,
                                                check=True).stdout))
            auto = sizes[1 + SCHEMES.index("auto")]
            best = min([len(data)] + [sizes[1 + SCHEMES.index(s)] for s in SCHEMES if s != "auto"])
            if auto > best:
                sys.exit("%s/%s: auto gives %d bytes, the best scheme %d" % (kind, name, auto, best))
            sizes += [lz4_block_bytes(data), deflate_bytes(data)]
            sums = [a + b for a, b in zip(sums, sizes)]
            mode = modes.setdefault(name.split(".")[-2], [0, [0] * len(sizes)])
            mode[0] += 1
            mode[1] = [a + b for a, b in zip(mode[1], sizes)]
        kinds.append(("%s (%d)" % (kind, len(files)), sums))
    rows = kinds + [("%s bits a pixel (%d)" % (bpp[0], count) if bpp != "1bpp" else "1 bit a pixel (%d)" % count,
                     sums) for bpp, (count, sums) in sorted(modes.items())]
    rows.append(("total", [sum(r[1][i] for r in kinds) for i in range(3 + len(SCHEMES))]))
    return rows


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "debug")
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "compression_corpus.py"), scratch,
                        os.path.join(build, "s1dpack")], check=True)
        rows = measure(scratch, os.path.join(build, "tests", "compress_file"))
    header = ["kind (files)", "uncompressed"] + SCHEMES + ["lz4 -12", "gzip -9"]
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join(["---"] + ["---:"] * (len(header) - 1)) + "|")
    for name, sums in rows:
        cells = [str(sums[0])] + ["%d (%.1f %%)" % (v, 100.0 * v / sums[0]) for v in sums[1:]]
        if name == "total":
            name, cells = "**total**", ["**%s**" % c for c in cells]
        print("| " + " | ".join([name] + cells) + " |")


if __name__ == "__main__":
    main()
