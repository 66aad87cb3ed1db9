// --compress on the command line: the streams image writes, the C pairs of
// image and font, decode reading them back, and the usage errors.

#include "cli/cli_texts.h"
#include "tests/cli/cli_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST_F(s1dpack, compressed_bin_is_the_stream_of_the_bytes)
{
    // The worked example's bytes 0f 80 9f 30 (see bin_and_no_invert_...):
    // nothing repeats, so lz is one token of 4 literals and no match (r 1,
    // match 0), rle one literal run.
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    const run_result lz = run({"image", "-f", "bin", "--compress", "lz", "-o", "bild.lz", "bild.bmp"});
    EXPECT_EQ(lz.status, 0);
    EXPECT_EQ(file_bytes("bild.lz"), std::string("\x90\x0f\x80\x9f\x30"));
    // 5 bytes for 4: the scheme asked for by name is kept, and said so.
    EXPECT_EQ(
        lz.err,
        "s1dpack: bild.bmp: Hinweis: komprimiert nicht kleiner als roh (5 Bytes statt 4); --compress auto "
        "nimmt dann die rohen Bytes\n");
    // lzb: 0 10100 (literals, 4) in the bit byte 0101 0000, the 4 bytes; rle and lz
    // take 5 too (above), so auto takes none: its byte 0, the bytes.
    EXPECT_EQ(run({"image", "-f", "bin", "--compress", "lzb", "-o", "bild.lzb", "bild.bmp"}).status, 0);
    EXPECT_EQ(file_bytes("bild.lzb"), std::string("\x50\x0f\x80\x9f\x30"));
    const run_result automatic =
        run({"image", "-f", "bin", "--compress", "auto", "-o", "bild.auto", "bild.bmp"});
    EXPECT_EQ(automatic.status, 0);
    EXPECT_EQ(automatic.err, "");
    EXPECT_EQ(file_bytes("bild.auto"), std::string("\x00\x0f\x80\x9f\x30", 5));
    EXPECT_EQ(run({"image", "-f", "bin", "--compress", "rle", "-o", "bild.rle", "bild.bmp"}).status, 0);
    EXPECT_EQ(file_bytes("bild.rle"), std::string("\x03\x0f\x80\x9f\x30"));
    EXPECT_EQ(run({"image", "-f", "bin", "--compress", "none", "-o", "bild.bin", "bild.bmp"}).status, 0);
    EXPECT_EQ(file_bytes("bild.bin"), std::string("\x0f\x80\x9f\x30"));
}

// A changed picture of the same size: the plain pair's header stays as it
// was, untouched (so nothing that includes it is compiled again); the
// compressed pair's header changes with the stream's size.
TEST_F(s1dpack, a_changed_picture_rewrites_a_compressed_header)
{
    namespace fs = std::filesystem;
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    ASSERT_EQ(run({"image", "-f", "c", "-o", "plain.c", "bild.bmp"}).status, 0);
    ASSERT_EQ(run({"image", "-f", "c", "--compress", "lz", "-o", "packed.c", "bild.bmp"}).status, 0);
    // The stream of the worked example is 5 bytes (compressed_bin_is_...).
    EXPECT_NE(file_bytes("packed.h").find(with_platform_eol("#define BILD_COMPRESSED_BYTES 5\n")),
              std::string::npos);
    const std::string plain_header = file_bytes("plain.h");
    const std::string packed_header = file_bytes("packed.h");
    const auto plain_time = fs::last_write_time("plain.h");
    // The same 6 x 2 pixels, all white: four zero bytes, which repeat.
    write_file("bild.bmp", make_bmp({.rows = plain_rows(6, 2, white)}));
    ASSERT_EQ(run({"image", "-f", "c", "-o", "plain.c", "bild.bmp"}).status, 0);
    ASSERT_EQ(run({"image", "-f", "c", "--compress", "lz", "-o", "packed.c", "bild.bmp"}).status, 0);
    EXPECT_EQ(file_bytes("plain.h"), plain_header);
    EXPECT_EQ(fs::last_write_time("plain.h"), plain_time);
    EXPECT_NE(file_bytes("packed.h"), packed_header);
    EXPECT_EQ(file_bytes("packed.h").find(with_platform_eol("#define BILD_COMPRESSED_BYTES 5\n")),
              std::string::npos);
}

TEST_F(s1dpack, decode_reads_compressed_outputs_as_the_plain_ones)
{
    // Rows of 16 x 4 squares, so that both schemes find repeats.
    write_file("squares.bmp", make_bmp(64, 24, [](std::uint32_t x, std::uint32_t y) {
                   const std::uint8_t v = (x / 16 + y / 4) % 3 == 0 ? 0 : 255;
                   return rgb{v, v, v};
               }));
    ASSERT_EQ(run({"image", "-f", "bin", "-o", "plain.bin", "squares.bmp"}).status, 0);
    ASSERT_EQ(run({"decode", "--width", "64", "--height", "24", "-o", "plain.png", "plain.bin"}).status, 0);
    for (const std::string scheme : {"lz", "rle", "lzb", "auto"}) {
        SCOPED_TRACE(scheme);
        const run_result made =
            run({"image", "-f", "bin", "--compress", scheme, "-o", "s.bin", "squares.bmp"});
        ASSERT_EQ(made.status, 0);
        EXPECT_EQ(made.err, "");  // smaller: no note
        EXPECT_LT(file_bytes("s.bin").size(), file_bytes("plain.bin").size());
        const run_result bin = run(
            {"decode", "--width", "64", "--height", "24", "--compress", scheme, "-o", "bin.png", "s.bin"});
        EXPECT_EQ(bin.status, 0) << bin.err;
        EXPECT_EQ(file_bytes("bin.png"), file_bytes("plain.png"));
        ASSERT_EQ(run({"image", "-f", "c", "--compress", scheme, "-o", "s.c", "squares.bmp"}).status, 0);
        EXPECT_NE(file_bytes("s.h").find("#define SQUARES_BYTES 384"), std::string::npos);  // 24 rows of 16
        const run_result c = run({"decode", "-o", "c.png", "s.c"});
        EXPECT_EQ(c.status, 0) << c.err;
        EXPECT_EQ(file_bytes("c.png"), file_bytes("plain.png"));
    }
    // A stream read without its scheme is no picture of that size.
    EXPECT_EQ(run({"decode", "--width", "64", "--height", "24", "-o", "x.png", "s.bin"}).status, 1);
}

TEST_F(s1dpack, auto_without_a_smaller_scheme_is_a_plain_stream_that_decode_reads)
{
    // The worked example's 4 bytes take 5 in every scheme (above): auto
    // writes them as they are, as a stream of scheme 0.
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    ASSERT_EQ(run({"image", "-f", "c", "-o", "plain.c", "bild.bmp"}).status, 0);
    ASSERT_EQ(run({"decode", "-o", "plain.png", "plain.c"}).status, 0);
    const run_result made = run({"image", "-f", "c", "--compress", "auto", "-o", "a.c", "bild.bmp"});
    ASSERT_EQ(made.status, 0);
    EXPECT_EQ(made.err, "");
    const std::string header = file_bytes("a.h");
    EXPECT_NE(header.find(with_platform_eol(
                  "#define BILD_COMPRESSION 0\n#define BILD_BYTES 4\n#define BILD_COMPRESSED_BYTES 4\n")),
              std::string::npos)
        << header;
    EXPECT_NE(file_bytes("a.c").find("0x0f, 0x80, 0x9f, 0x30"), std::string::npos);
    const run_result decoded = run({"decode", "-o", "a.png", "a.c"});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(file_bytes("a.png"), file_bytes("plain.png"));
}

// A stream of 5 bytes that claims 1 x 32769 pixels at a stride of 65535,
// 65535 x 32769 = 2147516415 bytes: more than a 32-bit vector can hold
// (PTRDIFF_MAX 2147483647). It is found short, as damaged, on every
// platform, never by an allocation of the claimed size. lzb's 40 bits hold
// no length near it either: an Elias-gamma length of n takes 2 log2 n + 1
// bits, so 40 bits code lengths below 2^20.
TEST_F(s1dpack, a_short_stream_that_claims_gigabytes_is_damaged)
{
    write_file("bild.lz", std::string("\x90\x0f\x80\x9f\x30"));
    for (const char* scheme : {"lz", "rle", "lzb"}) {
        SCOPED_TRACE(scheme);
        const run_result result = run({"decode", "--width", "1", "--height", "32769", "--stride", "65535",
                                       "--compress", scheme, "-o", "x.png", "bild.lz"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "s1dpack: bild.lz: komprimierte Daten beschaedigt\n");
    }
}

TEST_F(s1dpack, compressed_font_decodes_to_the_plain_fonts_sheet)
{
    ASSERT_EQ(run({"font", "-f", "c", "-o", "plain.c"}).status, 0);
    ASSERT_EQ(run({"font", "-f", "c", "--compress", "lz", "-o", "packed.c"}).status, 0);
    EXPECT_NE(file_bytes("packed.h").find("#define FONT_16X24_BYTES 8736"), std::string::npos);  // 91 x 96
    EXPECT_LT(file_bytes("packed.c").size(), file_bytes("plain.c").size());
    ASSERT_EQ(run({"decode", "-o", "plain.png", "plain.c"}).status, 0);
    ASSERT_EQ(run({"decode", "-o", "packed.png", "packed.c"}).status, 0);
    EXPECT_EQ(file_bytes("packed.png"), file_bytes("plain.png"));
}

TEST_F(s1dpack, compress_usage_errors)
{
    const struct {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{"image", "--compress", "lz", "a.bmp"}, std::string(cli_texts::compress_needs_c_or_bin)},
        {{"image", "-f", "c", "--compress", "zip", "a.bmp"}, std::string(cli_texts::bad_compress) + "zip"},
        {{"font", "--compress", "rle"}, std::string(cli_texts::font_compress_needs_c)},
        {{"font", "-f", "c", "--compress", "lz", "--ttf", "a.ttf", "--size", "9", "--proportional"},
         std::string(cli_texts::compress_not_proportional)},
        {{"decode", "-o", "a.png", "--compress", "lz", "a.c"},
         std::string(cli_texts::decode_compress_needs_size)},
    };
    for (const auto& c : cases) {
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, 2) << c.text;
        EXPECT_EQ(result.err, "s1dpack: " + c.text + "\n" + help_line(c.args[0]));
    }
    // none is the default, allowed with every format.
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    EXPECT_EQ(run({"image", "--compress", "none", "bild.bmp"}).status, 0);
}

}  // namespace
