#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/.

convert/ holds BMP file images around every check of the loader; dialogue/
holds typed sessions. Both directories are rewritten from scratch, so the
committed seeds are exactly what this script makes. Run it again after
editing; the fuzz runs themselves never write here.
"""

import pathlib
import struct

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


def rewrite(directory, seeds):
    directory.mkdir(parents=True, exist_ok=True)
    for old in directory.iterdir():
        if old.is_file():
            old.unlink()
    for name, data in seeds.items():
        (directory / name).write_bytes(data)


def main():
    rewrite(HERE / "corpus" / "convert", convert_seeds())
    rewrite(HERE / "corpus" / "dialogue", dialogue_seeds())


if __name__ == "__main__":
    main()
