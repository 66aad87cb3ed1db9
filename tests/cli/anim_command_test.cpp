/*
 * Runs the anim command of s1dpack on GIF files and checks its exit status, messages and output
 * files. One test feeds it broken, oversized or badly requested animations, many of them built
 * byte by byte by tiny_gif, and expects the files in the directory to stay as they were. The other
 * converts one film to C and to binary, then lets decode turn both back into frames, which must
 * agree with each other and with the preview.
 */
#include "tests/cli/cli_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string data_path(const std::string& name)
{
    return std::string(S1DCONV_TEST_DATA) + "/" + name;
}

// Appends the low byte first, as GIF stores its numbers. The value must fit in 16 bits: 65535
// gives FFh FFh, and higher bits would be lost.
void put_u16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// A GIF of a width x height screen, black and white, with `images`, each
// at (left, top) of w x h whose LZW data hold one pixel: clear (4), index
// 0, end (5) in codes of 3 bits, 100 000 101 from the lowest bit: 44h 01h.
struct gif_image {
    unsigned left, top, width, height;
};

std::string tiny_gif(unsigned width, unsigned height, const std::vector<gif_image>& images)
{
    std::string gif = "GIF89a";
    put_u16(gif, width);
    put_u16(gif, height);
    // The length is given because the text contains zero bytes, at the first of which a plain C
    // string would end.
    gif += std::string("\x80\x00\x00", 3);              // a global table of 2 entries
    gif += std::string("\x00\x00\x00\xff\xff\xff", 6);  // black, white
    for (const gif_image& image : images) {
        // 2Ch opens an image descriptor, whose position and size follow as four 16-bit numbers.
        gif += '\x2c';
        put_u16(gif, image.left);
        put_u16(gif, image.top);
        put_u16(gif, image.width);
        put_u16(gif, image.height);
        // The second 02h is the length of the data block, the bytes 44h 01h, and the last 00h ends
        // the chain of blocks.
        gif += std::string("\x00\x02\x02\x44\x01\x00", 6);  // no local table, code size 2, the data
    }
    // 3Bh is the trailer that closes a GIF; with no images it follows the colour table directly.
    return gif + "\x3b";
}

TEST_F(s1dpack, anim_refuses_what_it_cannot_play_and_writes_nothing)
{
    const std::string moving = file_bytes(data_path("moving.gif"));
    write_file("moving.gif", moving);
    write_file("cut.gif", moving.substr(0, moving.size() / 2));
    write_file("empty.gif", tiny_gif(4, 4, {}));
    // The image starts at 2 and is 4 wide, so it ends at 6 on a screen of 4 pixels.
    write_file("outside.gif", tiny_gif(4, 4, {{2, 2, 4, 4}}));
    // 65535 x 65535 is about 4.29 * 10^9 pixels, far over the limit of 134217728, though the file
    // holds data for a single pixel. The stated screen size has to be enough for the refusal.
    write_file("huge.gif", tiny_gif(65535, 65535, {{0, 0, 1, 1}}));
    write_file("many.gif", tiny_gif(1, 1, std::vector<gif_image>(1001, {0, 0, 1, 1})));
    write_file("dot.gif", tiny_gif(1, 1, {{0, 0, 1, 1}}));
    // A status of 1 goes with a message that names the input file, a status of 2 with a wrong
    // command line, where the help line follows the message.
    struct refusal {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // The same one-frame file 1001 times: the limit of 1000 frames holds for the inputs together,
    // not just within one GIF as in many.gif.
    std::vector<std::string> thousand_and_one(1001, "dot.gif");
    thousand_and_one.insert(thousand_and_one.begin(), {"anim", "--panel", "8x8", "-o", "out.c"});
    // Several values lie just past a limit: 655351 ms after 655350, 0 ms before 1, and 256 rows
    // after 255. moving.gif is 32 x 16 pixels with 3 frames, so a panel 16 wide is too small for
    // it.
    const std::vector<refusal> cases = {
        {{"anim", "--panel", "16x16", "-o", "out.c", "moving.gif"},
         1,
         "s1dpack: moving.gif: Bild 1: groesser als das Panel (32 x 16 Pixel, Panel 16 x 16 Pixel)\n"},
        {{"anim", "--panel", "8x8", "-o", "out.c", "empty.gif"},
         1,
         "s1dpack: empty.gif: GIF enthaelt kein Bild\n"},
        {{"anim", "--panel", "32x16", "-o", "out.c", "cut.gif"},
         1,
         "s1dpack: cut.gif: Datei endet vor dem Ende der Palette oder der Bilddaten\n"},
        {{"anim", "--panel", "8x8", "-o", "out.c", "outside.gif"},
         1,
         "s1dpack: outside.gif: Einzelbild ragt ueber den Bildschirm des GIFs hinaus\n"},
        {{"anim", "--panel", "8x8", "-o", "out.c", "huge.gif"},
         1,
         "s1dpack: huge.gif: Animation ist zu gross (Breite x Hoehe x Bilder ueber 134217728 Pixel)\n"},
        {{"anim", "--panel", "8x8", "-o", "out.c", "many.gif"},
         1,
         "s1dpack: many.gif: mehr als 1000 Bilder in der Animation\n"},
        {thousand_and_one, 1, "s1dpack: dot.gif: zu viele Bilder: 1001, hoechstens 1000\n"},
        // 3 frames x (4 bytes a row x 16 rows) = 192 bytes.
        {{"anim", "--panel", "32x16", "--mode", "flip", "--vram", "100", "-o", "out.c", "moving.gif"},
         1,
         "s1dpack: moving.gif: passt nicht zum Blaettern: 3 Bilder x 64 Bytes = 192 Bytes, Anzeigespeicher "
         "100 Bytes (--mode stream speichert nur die Aenderungen)\n"},
        {{"anim", "--panel", "32x16", "--delay", "655351", "-o", "out.c", "moving.gif"},
         2,
         "s1dpack: ungueltige Anzeigedauer (1 bis 655350 ms): 655351\n" + help_line("anim")},
        {{"anim", "--panel", "32x16", "--delay", "0", "-o", "out.c", "moving.gif"},
         2,
         "s1dpack: ungueltige Anzeigedauer (1 bis 655350 ms): 0\n" + help_line("anim")},
        {{"anim", "--panel", "32x16", "--mode", "slide", "-o", "out.c", "moving.gif"},
         2,
         "s1dpack: ungueltiger Modus (erlaubt: auto, flip, stream): slide\n" + help_line("anim")},
        {{"anim", "-o", "out.c", "moving.gif"}, 2, "s1dpack: anim braucht --panel WxH\n" + help_line("anim")},
        {{"anim", "--panel", "32x16", "-o", "-", "moving.gif"},
         2,
         "s1dpack: anim schreibt Dateien, nicht auf die Standardausgabe\n" + help_line("anim")},
        {{"anim", "--panel", "32x256", "-o", "out.c", "moving.gif"},
         1,
         "s1dpack: moving.gif: eine Animation hat hoechstens 255 Zeilen (SL1 eines Blocks)\n"},
    };
    // Taken once the inputs are written and before the first run, so an out.c left behind by a
    // refused run shows up as a difference.
    const std::vector<std::string> before = files_here();
    for (const refusal& c : cases) {
        const run_result refused = run(c.args);
        EXPECT_EQ(refused.status, c.status) << c.err;
        EXPECT_EQ(refused.err, c.err);
        EXPECT_EQ(files_here(), before) << c.err;
    }
}

TEST_F(s1dpack, anim_writes_the_pair_the_file_and_a_preview_that_decode_shows_again)
{
    write_file("film.gif", file_bytes(data_path("anim_stream.gif")));
    // Both runs get the same options, so the C pair and the binary file must describe the same
    // animation and differ in their format alone.
    const std::vector<std::string> common = {"--panel", "48x32",      "--bpp", "2",        "--mode",
                                             "stream",  "--compress", "lzb",   "--dither", "floyd-steinberg"};
    std::vector<std::string> c_args = {"anim", "-o", "film.c", "--preview", "film.png"};
    c_args.insert(c_args.end(), common.begin(), common.end());
    c_args.push_back("film.gif");
    const run_result made = run(c_args);
    // The rest of the test reads film.c and film.png, so it makes no sense to go on without them.
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    std::vector<std::string> bin_args = {"anim", "-f", "bin", "-o", "film.anim"};
    bin_args.insert(bin_args.end(), common.begin(), common.end());
    bin_args.push_back("film.gif");
    ASSERT_EQ(run(bin_args).status, 0);

    // The two sets of frames have the same file names and need a directory each, or the second
    // decode would overwrite the first.
    std::filesystem::create_directory("from_c");
    std::filesystem::create_directory("from_bin");
    // Naming film.c is enough to decode the pair. --frames writes the single pictures, and -o
    // writes the animation that is compared with the preview.
    const run_result from_c = run({"decode", "--frames", "from_c", "-o", "again.png", "film.c"});
    ASSERT_EQ(from_c.status, 0) << from_c.err;
    const run_result from_bin = run({"decode", "--frames", "from_bin", "film.anim"});
    ASSERT_EQ(from_bin.status, 0) << from_bin.err;
    // The preview is the same animation decode makes of the pair.
    EXPECT_EQ(file_bytes("again.png"), file_bytes("film.png"));
    // Builds the four-digit names: k = 7 gives frame-0007.png and k = 40 gives frame-0040.png.
    for (int k = 1; k <= 40; ++k) {
        std::string name = "frame-00" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".png";
        EXPECT_EQ(file_bytes(in_dir("from_c", name)), file_bytes(in_dir("from_bin", name))) << name;
    }
    // Frame 40 must be the last; the numbers start at 1.
    EXPECT_FALSE(std::filesystem::exists(in_dir("from_c", "frame-0041.png")));
    // A picture that is no animation has no frames.
    const run_result still = run({"decode", "--frames", "from_c", "film.gif"});
    EXPECT_EQ(still.status, 1);
    EXPECT_EQ(
        still.err,
        "s1dpack: film.gif: --frames geht nur mit --commands, --capture oder einer Animation (NAME.anim, "
        "C-Paar von anim)\n");
}

}  // namespace
