#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/.

convert/ holds BMP file images around every check of the loader; picture/
holds BMP and PNG files of every variant the picture readers decode and
refuse; gif/ holds GIFs of every disposal, transparency and refusal; dialogue/ holds typed sessions; decode/ holds every kind of output
that s1dpack decode reads, each behind the two bytes that choose its kind;
unpack/ holds compressed streams and bytes to compress; vcd/ and sr/ hold
captures of the bus; anim/ holds animations, NAME.anim files and a C pair. The directories are
rewritten from scratch, so the committed seeds are exactly what this script
makes. Run it again after
editing; the fuzz runs themselves never write here.
"""

import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
INT_MAX = 0x7FFFFFFF
INT_MIN = -0x80000000


def pixel_bytes(width, height, top_down):
    """Rows of distinct colours, each padded to 4 bytes, in storage order."""
    rows = []
    for row in range(height):
        data = bytes((row * 53 + i * 29 + 7) & 0xFF for i in range(width * 3))
        rows.append(data + bytes(-len(data) % 4))
    return b"".join(rows if top_down else reversed(rows))


def bmp(width, height, *, top_down=False, gap=b"", off_bits=None, bit_count=24,
        compression=0, header_size=40, pixels=None, extra=b""):
    """A BMP with a header of `header_size` bytes; fields can be broken one by
    one. `width` and `height` are the stored fields; the pixels follow the
    absolute height unless given."""
    rows = abs(height) if height != INT_MIN else 0
    if pixels is None:
        pixels = pixel_bytes(max(width, 0), rows, top_down) if width <= 64 and rows <= 64 else b""
    stored_height = -height if top_down else height
    info = struct.pack("<IiiHHIIiiII", header_size, width, stored_height, 1, bit_count,
                       compression, len(pixels), 2835, 2835, 0, 0)
    info += bytes(header_size - len(info))
    head_len = 14 + len(info) + len(gap)
    if off_bits is None:
        off_bits = head_len
    body = info + gap + pixels + extra
    file_head = b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, off_bits & 0xFFFFFFFF)
    return file_head + body


def with_size_mod3(data, remainder):
    """`data` with fill bytes after the pixels, so its size mod 3 (the gray
    choice fuzz_convert takes) is `remainder`."""
    return data + bytes((remainder - len(data)) % 3)


def convert_seeds():
    seeds = {}
    for width in range(1, 10):
        for top_down in (False, True):
            order = "topdown" if top_down else "bottomup"
            base = bmp(width, 3, top_down=top_down)
            for choice in range(3):
                seeds[f"ok_w{width}_h3_{order}_choice{choice}.bmp"] = with_size_mod3(base, choice)
    # Every luminance once: a gray ramp, so each choice meets every threshold.
    ramp = b"".join(bytes((v, v, v)) for v in range(256))
    for choice in range(3):
        seeds[f"ok_gray_ramp_256x1_choice{choice}.bmp"] = with_size_mod3(bmp(256, 1, pixels=ramp), choice)
    for gap in (1, 2, 3, 4, 17):
        seeds[f"ok_gap{gap}_w6_h2.bmp"] = bmp(6, 2, gap=bytes(gap))
    # The fill after the last row is never read, so it may be missing.
    for width in (5, 6, 7):
        seeds[f"ok_no_fill_after_last_row_w{width}_h2.bmp"] = bmp(width, 2)[:-(width % 4)]
    seeds["ok_w6_h1_offset_inside_header.bmp"] = bmp(6, 1, off_bits=0)
    for width, height in ((0, 0), (0, 3), (4, 0), (65535, 0), (0, 65535)):
        seeds[f"ok_empty_w{width}_h{height}.bmp"] = bmp(width, height)
    seeds["ok_empty_w4_h0_offset_beyond_end.bmp"] = bmp(4, 0, off_bits=0xFFFFFFF0)

    small = bmp(2, 2)
    for cut in range(0, 55):
        seeds[f"cut_header_{cut:02}.bmp"] = small[:cut]
    seeds["cut_last_pixel.bmp"] = bmp(4, 2)[:-1]
    end = len(small)
    for name, off_bits in (("at_end", end), ("end_plus_1", end + 1), ("last_row_ends_at_end", end - 14),
                           ("last_row_one_past_end", end - 13),
                           ("ffffffff", 0xFFFFFFFF), ("fffffff0", 0xFFFFFFF0), ("80000000", 0x80000000)):
        seeds[f"offset_{name}.bmp"] = bmp(2, 2, off_bits=off_bits)
    seeds["width_x3_overflows_32bit.bmp"] = bmp(0x55555556, 1)
    seeds["width_x3_overflows_32bit_h2.bmp"] = bmp(0x55555556, 2)
    seeds["size_65536x65536.bmp"] = bmp(65536, 65536)
    seeds["size_65535x65535_no_pixels.bmp"] = bmp(65535, 65535)
    seeds["size_65535x1_short.bmp"] = bmp(65535, 1, pixels=bytes(64))
    seeds["size_65536x0.bmp"] = bmp(65536, 0)
    seeds["size_1x65536.bmp"] = bmp(1, 65536)
    seeds["width_int_max.bmp"] = bmp(INT_MAX, 1)
    seeds["width_negative_1.bmp"] = bmp(-1, 1, pixels=bytes(8))
    seeds["width_int_min.bmp"] = bmp(INT_MIN, 1, pixels=bytes(8))
    seeds["height_int_min.bmp"] = bmp(1, INT_MIN, pixels=bytes(8))
    seeds["height_int_min_plus_1.bmp"] = bmp(1, INT_MIN + 1, pixels=bytes(8))
    seeds["height_int_max.bmp"] = bmp(1, INT_MAX, pixels=bytes(8))

    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    seeds["depth8_palette_before_pixels.bmp"] = bmp(
        4, 2, bit_count=8, gap=palette, pixels=bytes(range(8)))
    seeds["depth1_palette.bmp"] = bmp(8, 1, bit_count=1, gap=bytes(8), pixels=b"\xa5\0\0\0")
    seeds["depth16.bmp"] = bmp(2, 1, bit_count=16, pixels=bytes(4))
    seeds["depth32.bmp"] = bmp(2, 1, bit_count=32, pixels=bytes(8))
    seeds["depth0.bmp"] = bmp(2, 1, bit_count=0)
    seeds["v5_header_124_w6_h2.bmp"] = bmp(6, 2, header_size=124)
    seeds["v4_header_108_w4_h2_topdown.bmp"] = bmp(4, 2, header_size=108, top_down=True)
    # The old 12-byte core header puts 16-bit sizes where the loader reads
    # other fields, so it must be judged from the bytes where they fall.
    core = struct.pack("<IHHHH", 12, 2, 2, 1, 24) + pixel_bytes(2, 2, False)
    seeds["core_header_12.bmp"] = b"BM" + struct.pack("<IHHI", 14 + len(core), 0, 0, 26) + core
    for name, depth, comp in (("rle8", 8, 1), ("rle4", 4, 2), ("bitfields", 32, 3), ("jpeg", 24, 4),
                              ("png", 24, 5), ("bitfields_24bit", 24, 3), ("ffffffff", 24, 0xFFFFFFFF)):
        seeds[f"compressed_{name}.bmp"] = bmp(4, 2, bit_count=depth, compression=comp)
    seeds["not_bmp_text.bmp"] = b"This is a line.\nThis is another line.\n\n\nArray [] = {\n"
    return seeds


def palette_bytes(count, entry=4):
    """`count` distinct palette entries, B G R (and a fourth byte)."""
    return b"".join(bytes(((i * 37) & 0xFF, (i * 91 + 5) & 0xFF, (255 - i * 13) & 0xFF))
                    + bytes(entry - 3) for i in range(count))


def packed_rows(width, height, bits, pattern=0x5A):
    """Rows of `bits`-bit pixels padded to 32 bits, varied by row."""
    stride = (width * bits + 31) // 32 * 4
    return b"".join(bytes((pattern + 17 * row + 3 * i) & 0xFF for i in range(stride)) for row in range(height))


def masked_bmp(width, height, bit_count, masks, header_size=40, compression=3):
    """Direct-colour BMP with masks at byte 54 (after a 40-byte header or inside a larger one)."""
    mask_bytes = b"".join(struct.pack("<I", m) for m in masks)
    if header_size == 40:
        return bmp(width, height, bit_count=bit_count, compression=compression, gap=mask_bytes,
                   pixels=packed_rows(width, height, bit_count))
    info_tail = mask_bytes + bytes(header_size - 40 - len(mask_bytes))
    data = bmp(width, height, bit_count=bit_count, compression=compression, header_size=header_size,
               pixels=packed_rows(width, height, bit_count))
    return data[:54] + info_tail + data[54 + len(info_tail):]


def core_bmp(width, height, bit_count, pixels):
    """OS/2 1.x BMP: 12-byte header, 3-byte palette entries."""
    palette = palette_bytes(1 << bit_count, 3) if bit_count <= 8 else b""
    core = struct.pack("<IHHHH", 12, width, height, 1, bit_count) + palette + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(core), 0, 0, 26 + len(palette)) + core


def png(width, height, depth, colour_type, rows, extra=b"", interlace=0, compress=True):
    """A PNG of already filtered scanlines `rows` (filter byte first in each)."""
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    idat = zlib.compress(rows, 9) if compress else zlib.compress(rows, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra + png_chunk(b"IDAT", idat)
            + png_chunk(b"IEND", b""))


def png_rows(width, height, depth, channels, filters=(0, 1, 2, 3, 4)):
    """Scanlines with every filter type in turn and varied samples."""
    row_bytes = (width * depth * channels + 7) // 8
    return b"".join(bytes((filters[row % len(filters)],))
                    + bytes((row * 29 + i * 11 + 1) & 0xFF for i in range(row_bytes))
                    for row in range(height))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def picture_seeds():
    seeds = {}
    # BMP: every depth with a palette, full and short.
    for bits in (1, 2, 4, 8):
        full = 1 << bits
        short = max(1, full // 2 - 1)
        pixels = packed_rows(7, 3, bits)
        seeds[f"bmp_{bits}bit_full_palette.bmp"] = bmp(7, 3, bit_count=bits, gap=palette_bytes(full),
                                                       pixels=pixels)
        seeds[f"bmp_{bits}bit_short_palette.bmp"] = _with_colours_used(
            bmp(7, 3, bit_count=bits, gap=palette_bytes(short), pixels=pixels), short)
    seeds["bmp_16bit_555.bmp"] = bmp(5, 3, bit_count=16, pixels=packed_rows(5, 3, 16))
    seeds["bmp_32bit_rgb.bmp"] = bmp(5, 3, bit_count=32, pixels=packed_rows(5, 3, 32))
    seeds["bmp_16bit_565_h40.bmp"] = masked_bmp(5, 3, 16, (0xF800, 0x07E0, 0x001F))
    seeds["bmp_16bit_565_h52.bmp"] = masked_bmp(5, 3, 16, (0xF800, 0x07E0, 0x001F), header_size=52)
    seeds["bmp_16bit_4444_h56.bmp"] = masked_bmp(5, 3, 16, (0x0F00, 0x00F0, 0x000F, 0xF000), header_size=56)
    seeds["bmp_32bit_argb_h108.bmp"] = masked_bmp(5, 3, 32, (0xFF0000, 0xFF00, 0xFF, 0xFF000000), header_size=108)
    seeds["bmp_32bit_argb_h124.bmp"] = masked_bmp(5, 3, 32, (0xFF0000, 0xFF00, 0xFF, 0xFF000000), header_size=124)
    seeds["bmp_32bit_10bit_h56.bmp"] = masked_bmp(4, 2, 32, (0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000), header_size=56)
    seeds["bmp_32bit_alphabitfields_h40.bmp"] = masked_bmp(4, 2, 32, (0xFF, 0xFF00, 0xFF0000, 0xFF000000),
                                                           compression=6)
    seeds["bmp_24bit_bitfields.bmp"] = masked_bmp(4, 2, 24, (0xFF0000, 0xFF00, 0xFF))
    seeds["bmp_overlapping_masks.bmp"] = masked_bmp(4, 2, 16, (0xFF00, 0x0FF0, 0x000F))
    seeds["bmp_24bit_h40.bmp"] = bmp(6, 3)
    seeds["bmp_24bit_h124_topdown.bmp"] = bmp(6, 3, header_size=124, top_down=True)
    seeds["bmp_24bit_h64_os2.bmp"] = bmp(6, 3, header_size=64)
    seeds["bmp_core_1bit.bmp"] = core_bmp(9, 2, 1, packed_rows(9, 2, 1))
    seeds["bmp_core_8bit.bmp"] = core_bmp(3, 2, 8, packed_rows(3, 2, 8, 0x40))
    seeds["bmp_core_24bit.bmp"] = core_bmp(3, 2, 24, pixel_bytes(3, 2, False))
    # RLE: runs, end of line, delta, absolute runs (odd, with pad), end.
    rle8 = bytes((3, 1, 0, 2, 1, 1, 2, 2, 0, 0, 0, 3, 1, 2, 3, 0, 4, 3, 0, 0, 0, 2, 0, 1, 0, 1))
    rle4 = bytes((5, 0x12, 0, 0, 0, 2, 2, 0, 0, 5, 0x31, 0x23, 0x10, 0, 0, 0, 0, 1))
    seeds["bmp_rle8.bmp"] = _with_colours_used(
        bmp(6, 4, bit_count=8, compression=1, gap=palette_bytes(4), pixels=rle8), 4)
    seeds["bmp_rle4.bmp"] = bmp(7, 3, bit_count=4, compression=2, gap=palette_bytes(16), pixels=rle4)
    seeds["bmp_rle8_no_end.bmp"] = _with_colours_used(
        bmp(6, 4, bit_count=8, compression=1, gap=palette_bytes(4), pixels=rle8[:-6]), 4)
    seeds["bmp_rle8_large.bmp"] = _with_colours_used(
        bmp(1000, 1000, bit_count=8, compression=1, gap=palette_bytes(2), pixels=bytes((2, 1, 0, 1))), 2)
    for name, comp, depth in (("jpeg", 4, 0), ("png", 5, 0), ("huffman", 3, 1), ("cmyk", 11, 24)):
        seeds[f"bmp_refused_{name}.bmp"] = bmp(4, 2, bit_count=depth, compression=comp)
    seeds["bmp_refused_64bit.bmp"] = bmp(2, 1, bit_count=64, pixels=bytes(16))
    seeds["bmp_refused_size.bmp"] = bmp(11586, 11586)
    seeds["bmp_refused_palette_past_end.bmp"] = _with_colours_used(bmp(2, 1, bit_count=8, pixels=bytes(4)), 200)

    # PNG: every colour type and depth, palettes with transparency, Adam7.
    for colour_type, channels, depths in ((0, 1, (1, 2, 4, 8, 16)), (2, 3, (8, 16)), (3, 1, (1, 2, 4, 8)),
                                          (4, 2, (8, 16)), (6, 4, (8, 16))):
        for depth in depths:
            extra = png_chunk(b"PLTE", palette_bytes(1 << depth, 3)) if colour_type == 3 else b""
            for interlace in (0, 1):
                name = f"png_type{colour_type}_{depth}bit{'_interlaced' if interlace else ''}.png"
                seeds[name] = png(5, 4, depth, colour_type, _adam7(5, 4, depth, channels) if interlace
                                  else png_rows(5, 4, depth, channels), extra, interlace)
    seeds["png_palette_trns.png"] = png(4, 2, 8, 3, png_rows(4, 2, 8, 1, (0,)),
                                        png_chunk(b"PLTE", palette_bytes(256, 3)) + png_chunk(b"tRNS", bytes(range(0, 256, 16))))
    seeds["png_gray_trns.png"] = png(4, 2, 8, 0, png_rows(4, 2, 8, 1), png_chunk(b"tRNS", bytes((0, 12))))
    seeds["png_rgb16_trns.png"] = png(2, 2, 16, 2, png_rows(2, 2, 16, 3), png_chunk(b"tRNS", bytes(6)))
    seeds["png_stored_blocks.png"] = png(3, 3, 8, 2, png_rows(3, 3, 8, 3), compress=False)
    seeds["png_huge_no_data.png"] = png(11585, 11585, 8, 0, b"")
    seeds["png_refused_size.png"] = png(11586, 11586, 8, 0, b"")
    good = png(3, 2, 8, 6, png_rows(3, 2, 8, 4))
    seeds["png_cut.png"] = good[:len(good) // 2]
    return seeds


def _with_colours_used(data, count):
    """`data` with biClrUsed set to `count`."""
    return data[:46] + struct.pack("<I", count) + data[50:]


def _adam7(width, height, depth, channels):
    """Filtered scanlines (filter 0) of the seven Adam7 passes."""
    passes = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))
    out = b""
    for x0, y0, dx, dy in passes:
        columns = len(range(x0, width, dx))
        rows = len(range(y0, height, dy))
        if columns == 0 or rows == 0:
            continue
        out += png_rows(columns, rows, depth, channels, (0,))
    return out


def dialogue_seeds():
    long_name = "x" * 300
    sessions = {
        "empty": "",
        "quit": "c\n",
        "quit_no_newline": "c",
        "font": "a\nc\n",
        "font_twice": "a\na\nc\n",
        "image_a_two_grays": "b\na.bmp\n2\nc\n",
        "image_a_one_gray": "b\na.bmp\n1\nc\n",
        "image_b_monochrome": "b\nb.bmp\n0\nc\n",
        "image_path_on_choice_line": "b a.bmp\n1\nc\n",
        "image_odd_width": "b\nc.bmp\n2\nc\n",
        "image_damaged": "b\nd.bmp\nc\n",
        "image_missing_file": "b\nmissing.bmp\n\nc\n",
        "image_empty_path": "b\n\n\nc\n",
        "image_no_dot": "b\na\n\nc\n",
        "image_output_is_input": "b\na.bmp\n2\nb\na.c\n1\nc\n",
        "image_font_file": "a\nb\nexample.txt\n0\nc\n",
        "image_then_end_at_gray": "b\na.bmp\n",
        "image_then_end_at_path": "b\n",
        "image_no_final_newline": "b\nb.bmp\n2",
        "gray_negative": "b\na.bmp\n-1\nc\n",
        "gray_three": "b\na.bmp\n3\nc\n",
        "gray_2_pow_32": "b\na.bmp\n4294967296\nc\n",
        "gray_minus_2_pow_32": "b\na.bmp\n-4294967296\nc\n",
        "gray_huge": "b\na.bmp\n" + "9" * 40 + "\nc\n",
        "gray_plus_sign": "b\nb.bmp\n+2\nc\n",
        "gray_blanks_before": "b\nb.bmp\n \t\n\n  1\nc\n",
        "gray_not_a_number": "b\na.bmp\nzwei\nc\n",
        "gray_sign_only": "b\na.bmp\n-\nc\n",
        "gray_with_trailing_text": "b\na.bmp\n2 b\nc\n",
        "wrong_choice": "x\nc\n",
        "wrong_choice_upper": "A\nB\nc\n",
        "two_letters": "ab\nc\n",
        "enter_alone": "\n",
        "enter_then_quit": "\n\nc\n",
        "crlf": "b\r\na.bmp\r\n2\r\nc\r\n",
        "long_choice_line": "a" * 300 + "\nc\n",
        "long_path": "b\n" + long_name + "\n2\nc\n",
        "path_255_chars": "b\n" + "y" * 251 + ".bmp\n2\nc\n",
        "path_256_chars": "b\n" + "y" * 252 + ".bmp\n2\nc\n",
        "nul_in_path": "b\na.bmp\0zz\n2\nc\n",
        "all_outcomes": "a\nb\na.bmp\n2\nb\nb.bmp\n0\nb\nc.bmp\n1\nb\nd.bmp\nb\nnone\n\nq\nc\n",
    }
    return {name: text.encode("latin-1") for name, text in sessions.items()}


def unpack_seeds():
    """fuzz_unpack's inputs: a mode byte (bit 0: rle, else bit 2: lzb, else
    lz; bit 1: bytes to compress, round-trip and damage, instead of a stream
    to decode as it is), the decoded length (2 bytes, little-endian), then
    the rest."""
    def seed(mode, length, rest):
        return bytes((mode, length & 0xFF, length >> 8)) + rest

    row = bytes((i * 37 + 11) & 0xFF for i in range(80))
    rows = b"".join(row[:r] + bytes((r,)) + row[r + 1:] for r in range(12))
    gradient = bytes((i // 40 * 0x55 + (i % 7 == 0)) & 0xFF for i in range(1600))
    return {
        # streams as the formats in include/s1dpack/unpack.h spell them
        "lz_literal_and_repeat": seed(0, 8, bytes((0x37, 0x42))),
        "lz_extensions": seed(0, 300, bytes((0xFF, 10)) + bytes(range(10)) + bytes((200, 0x0F, 88, 0x04))),
        "lz_new_and_repeat": seed(0, 16, bytes((0xD0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x42, 0x77, 0x88, 0x08,
                                               0x33, 0x99))),
        "lz_token_without_match": seed(0, 1, bytes((0x30, 0x42))),
        "rle_runs": seed(1, 140, bytes((0xFF, 5, 0x02, 1, 2, 3, 0x85, 9))),
        "rle_cut": seed(1, 40, bytes((0x02, 1))),
        "lzb_example": seed(4, 16, bytes((0x54, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xE1, 0x08, 0x99,
                                          0x80))),
        "lzb_zeros_before_the_start": seed(4, 6, bytes((0xD8, 0x01))),
        "lzb_long_gamma": seed(4, 1000, bytes((0x7F, 0xFF, 0xFF))),
        # bytes to round-trip
        "lz_rows": seed(2, 17, rows),
        "lz_gradient": seed(2, 900, gradient),
        "lz_runs": seed(2, 3, bytes(300) + b"\xff" * 5 + bytes(30)),
        "rle_rows": seed(3, 5, rows),
        "rle_gradient": seed(3, 1234, gradient),
        "lzb_rows": seed(6, 21, rows),
        "lzb_gradient": seed(6, 777, gradient),
        "lzb_runs": seed(6, 9, bytes(300) + b"\xff" * 5 + bytes(30)),
    }
# --- decode: the first byte chooses the kind (0 image text, 1 font text,
# 2 C source after its header and a NUL, 3 bin; +4 not inverted, +8 planes),
# the second the bin size (1 + s % 16 by 1 + s // 16) or the font cell
# (1 + s % 32 by 4 + s // 32 % 8 * 4).

def image_text(width, height, rows):
    """The menu's image array file: its head, then one row of "%#x, " a line."""
    out = f"\n\n  Bild-Array [] = {{\n  {height}, /* height BMP file */\n  {width}, /* width BMP file */\n"
    out += "\n  /* eigentliche Image-Daten */\n\n  "
    for row in rows:
        out += "".join(("%#x" % b if b else "0") + ", " for b in row) + "\n  "
    return (out + "};\n").encode()


def font_text(glyphs):
    """The font array file: one glyph a line, decimal bytes."""
    out = "This is a line.\nThis is another line.\n\n\nArray [] = {\n"
    for glyph in glyphs:
        out += "".join(f"{b}, " for b in glyph) + "\n"
    return (out + "};\n").encode()


C_HEAD = "#ifndef S1DPACK_STORAGE\n#define S1DPACK_STORAGE\n#endif\n"


def c_pair(defines, source):
    """A header with `defines` (name, value), a NUL, then the source."""
    header = "/* made by s1dpack */\n#ifndef X_H\n#define X_H\n" + C_HEAD
    header += "".join(f"#define {name} {value}\n" for name, value in defines) + "#endif\n"
    return (header + "\0" + source).encode()


def hex_list(values):
    return ", ".join("0x%02x" % v for v in values)


def decode_seeds():
    rows = [[0x56, 0xAA, 0xA0], [0x01, 0x6B, 0xF0]]
    picture_source = ('/* logo */\n#include "logo.h"\n\nconst uint8_t logo[LOGO_HEIGHT * LOGO_ROW_BYTES]'
                      " S1DPACK_STORAGE = {\n" + "".join("  " + hex_list(r) + ",\n" for r in rows) + "};\n")
    plane_source = ("const uint8_t logo_plane1[2 * 2] S1DPACK_STORAGE = {\n  0x5a, 0x80,\n  0x0f, 0xc0,\n};\n"
                    "const uint8_t logo_plane0[2 * 2] S1DPACK_STORAGE = {\n  0xa5, 0x40,\n  0xf0, 0x00,\n};\n")
    glyph = [0x00, 0x3F, 0x33, 0x00, 0x3F, 0x00, 0x33, 0x00] * 2
    cell_source = ("const uint8_t sq[2][SQ_GLYPH_BYTES] S1DPACK_STORAGE = {\n"
                   f"    /* U+0041 A */ {{{hex_list(glyph)}}},\n    /* U+0042 B */ {{{hex_list(glyph[::-1])}}},\n}};\n"
                   "const uint32_t sq_char_map[2][2] S1DPACK_STORAGE = {\n    {65, 0},\n    {66, 1},\n};\n")
    proportional_source = ("const struct sq_glyph sq_glyphs[2] S1DPACK_STORAGE = {\n"
                           "    /* U+0041 A */ {3, 2, -1, 0, 4, 0},\n    /* U+0042 B */ {0, 0, 0, 0, 2, 4},\n};\n"
                           "const uint8_t sq[4] S1DPACK_STORAGE = {\n    /* U+0041 A */ 0x3c, 0x00, 0xcc, 0x00,\n};\n")
    picture_sizes = [("LOGO_WIDTH", 10), ("LOGO_HEIGHT", 2), ("LOGO_ROW_BYTES", 3), ("LOGO_LEVELS", 4)]
    seeds = {
        "image_text.txt": b"\x00\x00" + image_text(10, 2, rows),
        "image_text_crlf.txt": b"\x04\x00" + image_text(10, 2, rows).replace(b"\n", b"\r\n"),
        "image_text_planes.txt": b"\x08\x00" + image_text(10, 2, [[0x5A, 0x80], [0x0F, 0xC0], [0xA5, 0x40],
                                                                   [0xF0, 0x00]]),
        "image_text_too_large.txt": b"\x00\x00" + image_text(65535, 65535, []),
        "font_text_16x24.txt": bytes((1, 175)) + font_text([[i % 256 for i in range(96)]] * 3),
        "font_text_6x8.txt": bytes((1, 5 + 32)) + font_text([glyph, glyph[::-1]]),
        "c_picture.c": b"\x02\x00" + c_pair(picture_sizes, picture_source),
        "c_picture_planes.c": b"\x0a\x00" + c_pair([("LOGO_WIDTH", 10), ("LOGO_HEIGHT", 2), ("LOGO_PLANE_BYTES", 2)],
                                                    plane_source),
        "c_picture_huge.c": b"\x02\x00" + c_pair([("LOGO_WIDTH", 65535), ("LOGO_HEIGHT", 2048),
                                                  ("LOGO_ROW_BYTES", 16384)], picture_source),
        "c_picture_open_comment.c": b"\x02\x00" + c_pair(picture_sizes, picture_source + "/* "),
        "c_commas.c": b"\x02\x00" + c_pair(picture_sizes, "const uint8_t x[1] S1DPACK_STORAGE;\n" + "," * 512),
        "c_cell_font.c": b"\x02\x00" + c_pair([("SQ_FIRST_CHAR", 65), ("SQ_LAST_CHAR", 66), ("SQ_GLYPH_COUNT", 2),
                                               ("SQ_GLYPH_WIDTH", 6), ("SQ_GLYPH_HEIGHT", 8),
                                               ("SQ_GLYPH_BYTES", 16), ("SQ_ASCENT", 6)], cell_source),
        "c_proportional_font.c": b"\x02\x00" + c_pair([("SQ_FIRST_CHAR", 65), ("SQ_LAST_CHAR", 66),
                                                       ("SQ_GLYPH_COUNT", 2), ("SQ_LINE_HEIGHT", 3),
                                                       ("SQ_ASCENT", 2), ("SQ_DATA_BYTES", 4)],
                                                      proportional_source),
        "bin_6x2.bin": bytes((3, 5 + 16)) + bytes((0x0F, 0x80, 0x9F, 0x30)),
        "bin_planes.bin": bytes((11, 5 + 16)) + bytes((0x0F, 0x80, 0x9F, 0x30)),
    }
    return seeds


def bus_seeds():
    """Bus logs of the controller: a 16 x 2 screen of three layers, written
    and shown, and one at four bits a pixel."""
    def log(*commands):
        lines = []
        for command, parameters in commands:
            lines.append("C %02X" % command)
            lines.extend("D %02X" % p for p in parameters)
        return ("\n".join(lines) + "\n").encode()
    system_set = (0x40, (0x30, 0x87, 0x07, 0x01, 0x05, 0x01, 0x02, 0x00))
    scroll = (0x44, (0x00, 0x00, 0x01, 0x04, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00))
    write = [(0x4C, ()), (0x46, (0x00, 0x00)), (0x42, tuple(range(0x10, 0x1C)))]
    return {
        "three_layers.log": log(system_set, scroll, (0x5B, (0x1D,)), (0x60, (0x00,)), (0x59, (0x54,)), *write),
        "four_bits.log": log(system_set, scroll, (0x5B, (0x0C,)), (0x60, (0x02,)), (0x59, (0x04,)), *write,
                             (0x4F, ()), (0x42, (0xF0, 0x0F))),
    }


CAPTURE_PINS = ["D%d" % i for i in range(8)] + ["A0", "WR#", "CS#", "RD#", "RES#"]


def capture_steps(strobe_ns=300, reset=True):
    """Pin words (bit k: CAPTURE_PINS[k], all high when idle) at times in ns:
    a reset, then a 16 x 2 screen's start-up, layers and DISP ON, each write
    with its data 100 ns before the strobe (CS# and WR# low), held 100 ns
    after; the last write is a read (RD# low) after MREAD."""
    idle = (1 << 13) - 1
    writes = [(1, 0x40)] + [(0, p) for p in (0x30, 0x87, 0x07, 0x01, 0x05, 0x01, 0x02, 0x00)]
    writes += [(1, 0x44)] + [(0, p) for p in (0x00, 0x00, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00)]
    writes += [(1, 0x5B), (0, 0x05), (1, 0x46), (0, 0x00), (0, 0x00), (1, 0x42)]
    writes += [(0, b) for b in (0xF0, 0x0F, 0x00, 0xFF, 0xFF, 0x00, 0x0F, 0x0F)]
    writes += [(1, 0x59), (0, 0x14), (1, 0x43)]
    steps, t = [(0, idle)], 1000
    if reset:
        steps += [(t, idle & ~(1 << 12)), (t + 1_500_000, idle)]
        t += 5_000_000
    for a0, byte in writes:
        data = (idle & ~0x1FF) | byte | (a0 << 8)
        steps += [(t, data), (t + 100, data & ~0x600), (t + 100 + strobe_ns, data), (t + 200 + strobe_ns, data & ~0xFF)]
        t += 500 + strobe_ns
    steps += [(t, idle & ~0xC00 & ~0xFF), (t + strobe_ns, idle & ~0xFF)]
    return steps


def vcd_text(steps, vector=False):
    """A VCD of the steps, in ns: one wire a pin, or the data as an 8-bit vector."""
    lines = ["$timescale 1 ns $end", "$scope module bus $end"]
    if vector:
        lines.append("$var wire 8 ! D [7:0] $end")
        names = [(k, chr(ord('"') + k - 8), CAPTURE_PINS[k]) for k in range(8, 13)]
    else:
        names = [(k, chr(ord('!') + k), CAPTURE_PINS[k]) for k in range(13)]
    lines += ["$var wire 1 %s %s $end" % (ident, name) for _, ident, name in names]
    lines += ["$upscope $end", "$enddefinitions $end"]
    for time, pins in steps:
        lines.append("#%d" % time)
        if vector:
            lines.append("b{:b} !".format(pins & 0xFF))
        lines += ["%d%s" % (pins >> k & 1, ident) for k, ident, _ in names]
    return ("\n".join(lines) + "\n").encode()


def sr_session(steps, rate_hz, deflate):
    """A sigrok session of the steps sampled at `rate_hz`, two bytes a sample."""
    import io
    import zipfile
    samples, step, i = bytearray(), 0, 0
    while i * 1_000_000_000 // rate_hz <= steps[-1][0]:
        t = i * 1_000_000_000 // rate_hz
        while step + 1 < len(steps) and steps[step + 1][0] <= t:
            step += 1
        samples += struct.pack("<H", steps[step][1])
        i += 1
    metadata = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\ntotal probes=13\n"
    metadata += "samplerate=%d Hz\ntotal analog=0\n" % rate_hz
    metadata += "".join("probe%d=%s\n" % (k + 1, name) for k, name in enumerate(CAPTURE_PINS)) + "unitsize=2\n"
    out = io.BytesIO()
    method = zipfile.ZIP_DEFLATED if deflate else zipfile.ZIP_STORED
    with zipfile.ZipFile(out, "w") as archive:
        for name, data in (("version", b"2"), ("metadata", metadata.encode()),
                           ("logic-1-1", bytes(samples[:len(samples) // 4 * 2])),
                           ("logic-1-2", bytes(samples[len(samples) // 4 * 2:]))):
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            archive.writestr(info, data)
    return out.getvalue()


def vcd_seeds():
    """VCDs of a screen's start-up on its pins: wires and a data vector, a
    strobe too short for 20 MHz, no reset."""
    return {
        "wires.vcd": vcd_text(capture_steps()),
        "vector.vcd": vcd_text(capture_steps(), vector=True),
        "short_strobe.vcd": vcd_text(capture_steps(strobe_ns=200, reset=False)),
    }


def sr_seeds():
    """sigrok sessions of the same, deflated and stored; the reset left out,
    so that the samples stay few. 100 MHz judges the strobe, 10 and 4 MHz
    cannot."""
    return {
        "deflated.sr": sr_session(capture_steps(reset=False), 100_000_000, True),
        "stored.sr": sr_session(capture_steps(reset=False), 10_000_000, False),
        "slow.sr": sr_session(capture_steps(strobe_ns=200, reset=False), 4_000_000, True),
    }


def literal_lzw(indices, min_code_bits):
    """LZW data of literal codes only, a clear code first and again before
    the table would need wider codes."""
    clear, width = 1 << min_code_bits, min_code_bits + 1
    codes, since_clear = [clear], 0
    for index in indices:
        if since_clear == clear - 2:
            codes.append(clear)
            since_clear = 0
        codes.append(index)
        since_clear += 1
    codes.append(clear + 1)
    value = sum(code << (width * i) for i, code in enumerate(codes))
    return value.to_bytes((width * len(codes) + 7) // 8, "little")


def sub_blocks(data):
    return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"


def gif_image(left, top, width, height, indices, *, disposal=0, transparent=None, delay=10,
              local=b"", interlaced=False, min_code_bits=2, control=True):
    out = b""
    if control:
        flags = disposal << 2 | (transparent is not None)
        out += b"\x21\xF9\x04" + struct.pack("<BHB", flags, delay, transparent or 0) + b"\0"
    flags = (0x40 if interlaced else 0) | ((0x80 | (len(local) // 3).bit_length() - 2) if local else 0)
    out += b"\x2C" + struct.pack("<HHHHB", left, top, width, height, flags) + local
    return out + bytes([min_code_bits]) + sub_blocks(literal_lzw(indices, min_code_bits))


def gif(width, height, images, palette=bytes([0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255]), extra=b""):
    flags = 0x80 | (len(palette) // 3).bit_length() - 2 if palette else 0
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, flags, 0, 0) + palette
    return head + extra + b"".join(images) + b"\x3B"


def gif_seeds():
    red = gif_image(0, 0, 4, 2, [2] * 8, disposal=1)
    seeds = {
        f"disposal_{d}.gif": gif(4, 2, [red, gif_image(1, 1, 2, 1, [1, 1], disposal=d), gif_image(0, 0, 1, 1, [3])])
        for d in range(8)
    }
    seeds["transparent.gif"] = gif(4, 2, [red, gif_image(0, 0, 4, 2, [3, 1, 1, 3, 3, 3, 3, 3], transparent=3)])
    seeds["interlaced.gif"] = gif(1, 5, [gif_image(0, 0, 1, 5, [0, 1, 2, 3, 0], interlaced=True)])
    seeds["local_table.gif"] = gif(2, 1, [gif_image(0, 0, 2, 1, [0, 1], local=bytes([0, 0, 255, 255, 0, 0]))])
    seeds["no_control.gif"] = gif(2, 2, [gif_image(0, 0, 2, 2, [0, 1, 2, 3], control=False)])
    seeds["past_table.gif"] = gif(4, 1, [gif_image(0, 0, 4, 1, [1, 7, 7, 6], min_code_bits=3, transparent=7)])
    seeds["looping.gif"] = gif(2, 1, [gif_image(0, 0, 2, 1, [0, 1], delay=0), gif_image(0, 0, 2, 1, [1, 0], delay=1)],
                               extra=b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0")
    seeds["outside.gif"] = gif(4, 2, [gif_image(2, 0, 3, 1, [1, 1, 1])])
    seeds["no_image.gif"] = gif(4, 2, [])
    seeds["cut.gif"] = gif(4, 2, [red])[:-5]
    for name in ("noise.gif", "moving.gif"):  # ImageMagick's, tests/data/make_gif_fixtures.sh
        seeds[name] = (HERE.parent / "tests" / "data" / name).read_bytes()
    return seeds


# The start-up list of a 16 x 2 screen at one bit, and DISP ON, as
# s1dpack screen writes them (SYSTEM SET, SCROLL, HDOT SCR, OVLAY,
# GRAYSCALE, CSRFORM, CSRDIR, DISP OFF; a 0 ends each).
ANIM_INIT = bytes([0x40, 8, 0x30, 0x87, 0x07, 0x01, 0x05, 0x01, 0x02, 0x00,
                   0x44, 10, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0,
                   0x5A, 1, 0, 0x5B, 1, 0x0C, 0x60, 1, 0, 0x5D, 2, 7, 0x87, 0x4C, 0, 0x58, 1, 0x04, 0])
ANIM_ON = bytes([0x59, 1, 0x04, 0])


def anim_file(mode, scheme, pages, frames, delays, key=b"", prime=b"", prime_raw=0):
    """NAME.anim as docs/animation.md lays it out: 16 x 2 at one bit, pages
    of 4 bytes; `frames` (stream bytes, raw bytes, data) each."""
    head = b"S1DANIM\x01" + struct.pack("<HHBBBBHHBBHHHIIII", 16, 2, 1, mode, scheme, pages, len(frames), 4, 2, 2,
                                        len(ANIM_INIT), len(ANIM_ON), 0, 32768, len(key), len(prime), prime_raw)
    tables = b"".join(struct.pack("<I", d) for d in delays)
    tables += b"".join(struct.pack("<II", len(data), raw) for data, raw in frames)
    return head + ANIM_INIT + ANIM_ON + tables + key + prime + b"".join(data for data, _ in frames)


def anim_seeds():
    """Behind a byte that chooses: 0 NAME.anim, 1 a C pair (source, NUL,
    header)."""
    run = lambda offset, data: struct.pack("<HH", offset, len(data)) + data
    seeds = {
        "flip.bin": b"\0" + anim_file(0, 0, 2, [(bytes([1, 2, 3, 4]), 4), (bytes([5, 6, 7, 8]), 4)], [10, 70000]),
        "stream_two_pages.bin": b"\0" + anim_file(1, 0, 2, [(b"", 0), (run(1, b"\x05"), 5), (run(2, b"\x07"), 5)],
                                                   [10, 20, 30], key=bytes(4), prime=run(2, b"\x07"),
                                                   prime_raw=5),
        "stream_one_page.bin": b"\0" + anim_file(1, 0, 1, [(run(0, b"\x00\x00"), 6), (run(0, b"\x09\x09"), 6)],
                                                  [10, 20], key=bytes(4)),
        # rle (2): a literal run of 4 bytes, as s1dpack/unpack.h reads it.
        "flip_rle.bin": b"\0" + anim_file(0, 2, 1, [(bytes([0x03, 1, 2, 3, 4]), 4)], [100]),
        "cut.bin": b"\0" + anim_file(0, 0, 1, [(bytes([1, 2, 3, 4]), 4)], [100])[:-1],
    }
    header = ("#define FILM_WIDTH 16u\n#define FILM_HEIGHT 2u\n#define FILM_BPP 1u\n#define FILM_FRAME_COUNT 2u\n"
              "#define FILM_MODE 0u\n#define FILM_PAGES 2u\n#define FILM_PAGE_BYTES 4u\n#define FILM_SL1 2u\n"
              "#define FILM_SL2 2u\n#define FILM_COMPRESSION 0u\n#define FILM_VRAM_BYTES 8u\n"
              "#define FILM_KEY_BYTES 0u\n#define FILM_PRIME_BYTES 0u\n#define FILM_PRIME_RAW_BYTES 0u\n"
              "#define FILM_ANIM_INIT \\\n    {film_init, film_display_on, 0}\n")
    source = ("const uint8_t film_init[41] = {%s};\nconst uint8_t film_display_on[4] = {%s};\n"
              "const uint32_t film_delays_ms[2] = {100u, 200u};\n"
              "const uint8_t film_frames[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};\n"
              "const uint32_t film_frame_starts[3] = {0u, 4u, 8u};\nconst uint32_t film_frame_raw_bytes[2] = {4u, 4u};\n"
              "const uint8_t film_key[1] = {0x00};\nconst uint8_t film_prime[1] = {0x00};\n"
              % (hex_list(ANIM_INIT), hex_list(ANIM_ON)))
    seeds["pair.txt"] = b"\1" + source.encode() + b"\0" + header.encode()
    return seeds


def rewrite(directory, seeds):
    directory.mkdir(parents=True, exist_ok=True)
    for old in directory.iterdir():
        if old.is_file():
            old.unlink()
    for name, data in seeds.items():
        (directory / name).write_bytes(data)


def main():
    rewrite(HERE / "corpus" / "convert", convert_seeds())
    rewrite(HERE / "corpus" / "picture", picture_seeds())
    rewrite(HERE / "corpus" / "gif", gif_seeds())
    rewrite(HERE / "corpus" / "dialogue", dialogue_seeds())
    rewrite(HERE / "corpus" / "decode", decode_seeds())
    rewrite(HERE / "corpus" / "unpack", unpack_seeds())
    rewrite(HERE / "corpus" / "bus", bus_seeds())
    rewrite(HERE / "corpus" / "vcd", vcd_seeds())
    rewrite(HERE / "corpus" / "sr", sr_seeds())
    rewrite(HERE / "corpus" / "anim", anim_seeds())


if __name__ == "__main__":
    main()
