// s1dpack screen end to end: the layers' pictures through the image
// pipeline into the C pair or the bare bytes, the preview, decode of the
// pair, and the refusals.

#include "cli/cli_texts.h"
#include "image/formats/picture_reader.h"
#include "tests/cli/cli_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Layer 1: 10 x 2, its three left pixels black; layer 2: 4 x 1, pixels 1
// and 3 black. On a 12 x 3 panel at one bit each row is 2 bytes.
void write_layers()
{
    write_file("eins.bmp",
               make_bmp(10, 2, [](std::uint32_t x, std::uint32_t) { return x < 3 ? black : white; }));
    write_file("zwei.bmp",
               make_bmp(4, 1, [](std::uint32_t x, std::uint32_t) { return x % 2 ? black : white; }));
}

std::vector<std::string> small_screen(std::vector<std::string> more)
{
    std::vector<std::string> args = {"screen",   "--panel",  "12x3",    "--layer1",
                                     "eins.bmp", "--layer2", "zwei.bmp"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Whether the text file `text` holds the lines `part`, written with the
// platform's line ends.
bool holds(const std::string& text, const std::string& part)
{
    return text.find(with_platform_eol(part)) != std::string::npos;
}

TEST_F(s1dpack, screen_writes_the_layers_placed_top_left_on_the_background)
{
    write_layers();
    const run_result white_run = run(small_screen({"-o", "weiss.c"}));
    ASSERT_EQ(white_run.status, 0) << white_run.err;
    EXPECT_EQ(white_run.err, "");
    const std::string source = file_bytes("weiss.c");
    // Set bits are dark: 111 then white is 0xe0 0x00; the third row and the
    // right of the panel are the white background.
    EXPECT_TRUE(holds(source,
                      "const uint8_t weiss_layer1[WEISS_LAYER1_BYTES] S1DPACK_STORAGE = {\n"
                      "  0xe0, 0x00,\n  0xe0, 0x00,\n  0x00, 0x00,\n};\n"))
        << source;
    EXPECT_TRUE(holds(source,
                      "const uint8_t weiss_layer2[WEISS_LAYER2_BYTES] S1DPACK_STORAGE = {\n"
                      "  0x50, 0x00,\n  0x00, 0x00,\n  0x00, 0x00,\n};\n"))
        << source;
    EXPECT_TRUE(holds(source, "#include \"weiss.h\"\n"));
    const std::string header = file_bytes("weiss.h");
    for (const char* define :
         {"#define WEISS_WIDTH 12u ", "#define WEISS_HEIGHT 3u ", "#define WEISS_BPP 1u\n",
          "#define WEISS_AP 2u ", "#define WEISS_LAYERS 2u\n", "#define WEISS_SAD1 0u ",
          "#define WEISS_SAD2 6u\n", "#define WEISS_LAYER1_BYTES 6u ", "#define WEISS_LAYER2_BYTES 6u\n",
          "#define WEISS_VRAM_BYTES 12u ", "#define WEISS_INIT_BYTES 41u ",
          "#define WEISS_DISPLAY_ON_BYTES 4u "}) {
        EXPECT_TRUE(holds(header, define)) << define;
    }
    EXPECT_TRUE(holds(header, " * Layer 1: eins.bmp\n * Layer 2: zwei.bmp\n"));

    // On black: the 9 columns right of layer 1 (x 10, 11) and the third row
    // are set, the padding of the last byte (x 12..15) is not.
    ASSERT_EQ(run(small_screen({"--background", "black", "-n", "dunkel", "-o", "schwarz.c"})).status, 0);
    EXPECT_TRUE(holds(file_bytes("schwarz.c"),
                      "const uint8_t dunkel_layer1[DUNKEL_LAYER1_BYTES] S1DPACK_STORAGE = {\n"
                      "  0xe0, 0x30,\n  0xe0, 0x30,\n  0xff, 0xf0,\n};\n"))
        << file_bytes("schwarz.c");
}

TEST_F(s1dpack, screen_bin_is_the_display_memory_and_the_startup_list)
{
    write_layers();
    ASSERT_EQ(run(small_screen({"-f", "bin", "--stride", "3", "-o", "bild.vram"})).status, 0);
    // AP 3: each row followed by one blank byte, layer 2 at 9.
    EXPECT_EQ(file_bytes("bild.vram"), std::string("\xe0\x00\x00\xe0\x00\x00\x00\x00\x00"
                                                   "\x50\x00\x00\x00\x00\x00\x00\x00\x00",
                                                   18));
    // C/R 1, TC/R 5, L/F 2, AP 3; SAD2 9, SL the 3 lines; OVLAY OR with DM1
    // DM2; GRAYSCALE 0; DISP OFF with blocks 1 and 2 last. NAME.on: DISP ON
    // with the same.
    const std::string init(
        "\x40\x08\x30\x87\x07\x01\x05\x02\x03\x00"
        "\x44\x0a\x00\x00\x03\x09\x00\x03\x00\x00\x00\x00"
        "\x5a\x01\x00"
        "\x5b\x01\x0c"
        "\x60\x01\x00"
        "\x5d\x02\x07\x87"
        "\x4c\x00"
        "\x58\x01\x14"
        "\x00",
        41);
    EXPECT_EQ(file_bytes("bild.init"), init);
    EXPECT_EQ(file_bytes("bild.on"), std::string("\x59\x01\x14\x00", 4));
    EXPECT_FALSE(std::filesystem::exists("bild.h"));
    // The set's manifest: Python's zlib.crc32 of the 18, the 41 and the 4
    // bytes above.
    EXPECT_EQ(file_bytes("bild.vram.sum"),
              "s1dpack set 1\n"
              "crc32=0x505015b2 size=18 bild.vram\n"
              "crc32=0xb623287a size=41 bild.init\n"
              "crc32=0xb82d2256 size=4 bild.on\n");

    // --tcr goes into P5 as it is: 65 = 0x41, and nothing else changes.
    ASSERT_EQ(run(small_screen({"-f", "bin", "--stride", "3", "--tcr", "65", "-o", "tcr.vram"})).status, 0);
    std::string slower = init;
    slower[6] = '\x41';
    EXPECT_EQ(file_bytes("tcr.init"), slower);

    // The whole memory as one rle stream (include/s1dpack/unpack.h), the
    // shortest: a run of two zeros costs what two literals do, so the first
    // four bytes are one literal run (0x03), then five zeros (0x83), the
    // literal 0x50 (0x00), eight zeros (0x86).
    ASSERT_EQ(run(small_screen({"-f", "bin", "--stride", "3", "--compress", "rle", "-o", "rle.vram"})).status,
              0);
    EXPECT_EQ(file_bytes("rle.vram"), std::string("\x03\xe0\x00\x00\xe0\x83\x00\x00\x50\x86\x00", 11));
    EXPECT_EQ(file_bytes("rle.init"), init);
}

// The gray of each pixel of a PNG that s1dpack wrote.
std::vector<std::uint8_t> grays_of(const std::string& png)
{
    const decoded_picture picture = decode_picture(std::vector<std::uint8_t>(png.begin(), png.end()), 255);
    std::vector<std::uint8_t> grays;
    for (std::size_t i = 0; i < picture.picture.rgb.size(); i += 3) grays.push_back(picture.picture.rgb[i]);
    return grays;
}

TEST_F(s1dpack, screen_preview_shows_the_composition_and_decode_of_the_pair_is_the_same)
{
    write_layers();
    ASSERT_EQ(run(small_screen({"--overlay", "xor", "--preview", "xor.png", "-o", "xor.c"})).status, 0);
    // Row 0: 111000000000 XOR 010100000000 = 101100000000; row 1: layer 1
    // alone; row 2 blank. Dark is 0, light 255.
    std::vector<std::uint8_t> expected(36, 255);
    for (const int dark : {0, 2, 3, 12, 13, 14}) expected[static_cast<std::size_t>(dark)] = 0;
    EXPECT_EQ(grays_of(file_bytes("xor.png")), expected);

    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string scale;
    } cases[] = {
        {"xor", {"--overlay", "xor"}, "1"},
        {"and, stride, scale 3", {"--overlay", "and", "--stride", "4"}, "3"},
        {"por, lz", {"--overlay", "por", "--compress", "lz"}, "2"},
        {"or, rle", {"--compress", "rle"}, "1"},
        {"or, lzb", {"--compress", "lzb"}, "2"},
        // a scheme for each layer (NAME_LAYERn_COMPRESSION)
        {"xor, auto", {"--overlay", "xor", "--compress", "auto"}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--preview-scale", c.scale, "--preview", "p.png", "-o", "s.c"});
        ASSERT_EQ(run(small_screen(options)).status, 0);
        const run_result decoded = run({"decode", "--preview-scale", c.scale, "-o", "d.png", "s.c"});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(file_bytes("d.png"), file_bytes("p.png"));
    }
}

TEST_F(s1dpack, screen_at_gray_depths_decodes_to_its_preview)
{
    write_file("verlauf.bmp", make_bmp(20, 4, [](std::uint32_t x, std::uint32_t y) {
                   const auto v = static_cast<std::uint8_t>((x * 13 + y * 40) % 256);
                   return rgb{v, v, v};
               }));
    for (const char* bpp : {"2", "4"}) {
        SCOPED_TRACE(bpp);
        ASSERT_EQ(run({"screen", "--panel", "24x5", "--layer1", "verlauf.bmp", "--bpp", bpp, "--dither",
                       "bayer", "--preview", "p.png", "-o", "g.c"})
                      .status,
                  0);
        ASSERT_EQ(run({"decode", "-o", "d.png", "g.c"}).status, 0);
        EXPECT_EQ(file_bytes("d.png"), file_bytes("p.png"));
    }
    // Four bits: 16 grays in steps of 17; the background's white is 255.
    const std::vector<std::uint8_t> grays = grays_of(file_bytes("p.png"));
    ASSERT_EQ(grays.size(), 24u * 5);
    for (const std::uint8_t gray : grays) EXPECT_EQ(gray % 17, 0);
    EXPECT_EQ(grays[23], 255);
    EXPECT_EQ(grays[24 * 4], 255);
}

TEST_F(s1dpack, screen_refusals)
{
    write_layers();
    write_file("gross.bmp", make_bmp(13, 2, [](std::uint32_t, std::uint32_t) { return black; }));
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        // 320 x 240 at one bit: 40 bytes a row, 9600 a layer.
        {"does not fit",
         {"screen", "--panel", "320x240", "--layer1", "eins.bmp", "--layer2", "zwei.bmp", "--layer3",
          "eins.bmp", "--vram", "16384", "-o", "s.c"},
         2,
         "s1dpack: s.c: passt nicht in den Anzeigespeicher (Ebene 1: 9600 Bytes, Ebene 2: 9600 Bytes, Ebene "
         "3: "
         "9600 Bytes, zusammen 28800 Bytes, Speicher 16384 Bytes)\n" +
             help_line("screen")},
        {"bad panel",
         {"screen", "--panel", "12x", "--layer1", "eins.bmp", "-o", "s.c"},
         2,
         std::string("s1dpack: ") + std::string(cli_texts::bad_panel) + "12x\n" + help_line("screen")},
        {"panel too high",
         {"screen", "--panel", "12x257", "--layer1", "eins.bmp", "-o", "s.c"},
         2,
         "s1dpack: s.c: Bildschirmgroesse nicht moeglich (Breite ab 1, Hoehe 1 bis 256 Zeilen)\n" +
             help_line("screen")},
        {"layer larger than the panel",
         {"screen", "--panel", "12x3", "--layer1", "eins.bmp", "--layer2", "gross.bmp", "-o", "s.c"},
         1,
         "s1dpack: gross.bmp: Ebene 2: Bild groesser als das Panel (13 x 2 Pixel, Panel 12 x 3 Pixel)\n"},
        {"unknown overlay", small_screen({"--overlay", "nor", "-o", "s.c"}), 2,
         std::string("s1dpack: ") + std::string(cli_texts::bad_overlay) + "nor\n" + help_line("screen")},
        {"two layers at two bits", small_screen({"--bpp", "2", "-o", "s.c"}), 2,
         "s1dpack: s.c: bei 2 und 4 Bit je Pixel zeigt der Controller nur eine Ebene\n" +
             help_line("screen")},
        {"layer 3 without layer 2",
         {"screen", "--panel", "12x3", "--layer1", "eins.bmp", "--layer3", "zwei.bmp", "-o", "s.c"},
         2,
         "s1dpack: --layer3 braucht --layer2\n" + help_line("screen")},
        {"no output", small_screen({}), 2,
         std::string("s1dpack: ") + std::string(cli_texts::screen_needs_output) + "\n" + help_line("screen")},
        {"a missing picture",
         {"screen", "--panel", "12x3", "--layer1", "fehlt.bmp", "-o", "s.c"},
         1,
         "s1dpack: fehlt.bmp: Ebene 1: kann nicht geoeffnet werden: Datei nicht gefunden\n"},
        {"the preview on the source", small_screen({"--preview", "s.c", "-o", "s.c"}), 2,
         "s1dpack: zwei Ausgaben waeren dieselbe Datei: s.c\n" + help_line("screen")},
        {"the memory on a layer", small_screen({"-f", "bin", "-o", "eins.bmp"}), 2,
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: eins.bmp\n" + help_line("screen")},
        {"TC/R below C/R + 4", small_screen({"--tcr", "4", "-o", "s.c"}), 2,
         "s1dpack: s.c: TC/R zu klein (mindestens C/R + 4 = 5)\n" + help_line("screen")},
        // 2000 / 8 = 250 bytes a line: P4 would be F9h, over EFh.
        {"a line of 250 bytes",
         {"screen", "--panel", "2000x8", "--layer1", "eins.bmp", "-o", "s.c"},
         2,
         "s1dpack: s.c: Zeile zu lang (250 Bytes; hoechstens 240, P4 bis EFh: TM03 S. 22, HFS S. 50)\n" +
             help_line("screen")},
        {"AP over 7FFFh", small_screen({"--stride", "32768", "--vram", "65536", "-o", "s.c"}), 2,
         "s1dpack: s.c: Zeilenabstand zu gross (hoechstens 32767 Bytes, AP bis 7FFFh: HFS S. 51)\n" +
             help_line("screen")},
        {"--tcr with --frame-rate",
         small_screen({"--clock", "10", "--frame-rate", "70", "--tcr", "9", "-o", "s.c"}), 2,
         "s1dpack: --tcr und --frame-rate schliessen sich aus\n" + help_line("screen")},
        {"--frame-rate without a clock", small_screen({"--frame-rate", "70", "-o", "s.c"}), 2,
         "s1dpack: --frame-rate braucht --clock MHZ\n" + help_line("screen")},
        {"a clock of four decimals", small_screen({"--clock", "10.0001", "-o", "s.c"}), 2,
         "s1dpack: ungueltiger Takt (MHz, ueber 0 bis 60, bis 3 Nachkommastellen): 10.0001\n" +
             help_line("screen")},
        {"a clock over 60 MHz", small_screen({"--clock", "60.001", "-o", "s.c"}), 2,
         "s1dpack: ungueltiger Takt (MHz, ueber 0 bis 60, bis 3 Nachkommastellen): 60.001\n" +
             help_line("screen")},
        {"a divider of 2", small_screen({"--clock", "10", "--clock-div", "2", "-o", "s.c"}), 2,
         "s1dpack: ungueltiger Taktteiler (erlaubt: 4, 8, 16): 2\n" + help_line("screen")},
        // 320 x 240 at 10 MHz / 4 reaches 20.0 to 108.5 Hz (screen_layout_test).
        {"a frame rate out of reach",
         {"screen", "--panel", "320x240", "--layer1", "eins.bmp", "--clock", "10", "--frame-rate", "120",
          "-o", "s.c"},
         2,
         "s1dpack: s.c: Bildwiederholrate 120.0 Hz nicht erreichbar (bei 10.000 MHz / 4: 20.0 bis 108.5 "
         "Hz)\n" +
             help_line("screen")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(std::filesystem::exists("s.c"));
        EXPECT_FALSE(std::filesystem::exists("s.h"));
    }
}

// The start-up of a 320 x 240 two-layer screen in Epson's order: SYSTEM SET
// first, SL1 = SL2 = 240 (0xF0), DISP OFF last with blocks 1 and 2 (0x14),
// and NAME_display_on turning them on.
TEST_F(s1dpack, screen_starts_with_system_set_and_ends_with_the_display_off)
{
    write_layers();
    ASSERT_EQ(
        run({"screen", "--panel", "320x240", "--layer1", "eins.bmp", "--layer2", "zwei.bmp", "-o", "epson.c"})
            .status,
        0);
    const std::string source = file_bytes("epson.c");
    EXPECT_TRUE(holds(source,
                      "const uint8_t epson_init[EPSON_INIT_BYTES] S1DPACK_STORAGE = {\n"
                      "  0x40, /* SYSTEM SET */\n"));
    EXPECT_TRUE(holds(source, "  0xf0, /* SL1 = 240 (every line) */\n"));
    EXPECT_TRUE(holds(source, "  0xf0, /* SL2 = 240 (every line) */\n"));
    EXPECT_TRUE(holds(source,
                      "  0x58, /* DISP OFF: write the layers now */\n"
                      "  0x01, /* 1 parameter */\n"
                      "  0x14, /* cursor off, layer 1, 2 (once on) */\n"
                      "  0x00, /* end of the list */\n"
                      "};\n"));
    EXPECT_TRUE(holds(source,
                      "const uint8_t epson_display_on[EPSON_DISPLAY_ON_BYTES] S1DPACK_STORAGE = {\n"
                      "  0x59, /* DISP ON */\n"
                      "  0x01, /* 1 parameter */\n"
                      "  0x14, /* cursor off, layer 1, 2 on */\n"
                      "  0x00, /* end of the list */\n"
                      "};\n"));
}

// --panel 320x240 --clock 10 --clock-div 4: [C/R] 40, K = [TC/R] + 4 (HFS
// p.101-102 at one bit, see screen_layout_test), f_FR = 10e6 / (2 x 4 x 240
// x K). 70 Hz: K 74.4, [TC/R] 70 gives 70.38 Hz: register 69 = 0x45. 60 Hz:
// register 82 = 0x52 (59.87 Hz); 90 Hz: 53 = 0x35 (89.80 Hz). Divider 8
// halves the rates: 70 Hz needs K 37.2, below the shortest line's 48, so
// 10 MHz / 8 reaches at most 10e6 / (3840 x 48) = 54.3 Hz.
TEST_F(s1dpack, screen_frame_rate_chooses_tcr_and_states_the_rate)
{
    write_layers();
    const struct {
        const char* rate;
        const char* p5;
    } cases[] = {
        {"70", "  0x45, /* P5: TC/R = 69 (C/R + 30), 70.4 Hz at 10.000 MHz / 4 (HFS p.101) */\n"},
        {"60", "  0x52, /* P5: TC/R = 82 (C/R + 43), 59.9 Hz at 10.000 MHz / 4 (HFS p.101) */\n"},
        {"90", "  0x35, /* P5: TC/R = 53 (C/R + 14), 89.8 Hz at 10.000 MHz / 4 (HFS p.101) */\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const run_result result = run({"screen", "--panel", "320x240", "--layer1", "eins.bmp", "--clock",
                                       "10", "--clock-div", "4", "--frame-rate", c.rate, "-o", "rate.c"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(holds(file_bytes("rate.c"), c.p5)) << file_bytes("rate.c");
    }
    const run_result halved = run({"screen", "--panel", "320x240", "--layer1", "eins.bmp", "--clock", "10",
                                   "--clock-div", "8", "--frame-rate", "70", "-o", "s.c"});
    EXPECT_EQ(halved.status, 2);
    EXPECT_EQ(
        halved.err,
        "s1dpack: s.c: Bildwiederholrate 70.0 Hz nicht erreichbar (bei 10.000 MHz / 8: 10.0 bis 54.3 Hz)\n" +
            help_line("screen"));
}

// Past the largest panel Epson states for a depth, and priority-OR, which
// the F01 part reserves: converted, with a note each (exit 0).
TEST_F(s1dpack, screen_notes_what_goes_beyond_the_documents)
{
    write_layers();
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"800 x 240 at one bit",
         {"screen", "--panel", "800x240", "--layer1", "eins.bmp", "-o", "weit.c"},
         "s1dpack: weit.c: Hinweis: 800 x 240 Pixel bei 1 Bit je Pixel: groesser als das groesste Panel, das "
         "Epson nennt (640 x 240; HFS S. 8, TM03 S. 1)\n"},
        {"256 x 128 at four bits",
         {"screen", "--panel", "256x128", "--bpp", "4", "--levels", "16", "--layer1", "eins.bmp", "-o",
          "grau.c"},
         "s1dpack: grau.c: Hinweis: 256 x 128 Pixel bei 4 Bit je Pixel: groesser als das groesste Panel, das "
         "Epson nennt (240 x 160; HFS S. 8, TM03 S. 1)\n"},
        {"priority-OR", small_screen({"--overlay", "por", "-o", "por.c"}),
         "s1dpack: por.c: Hinweis: priority-OR (MX = 3) ist beim S1D13700F01 reserviert (HFS S. 64), nur "
         "TM03 "
         "S. 37 beschreibt es\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_TRUE(std::filesystem::exists("weit.h"));
    EXPECT_TRUE(std::filesystem::exists("grau.h"));
    EXPECT_TRUE(holds(file_bytes("por.c"), "  0x0f, /* MX = priority-OR, DM1 = DM2 = 1 (graphics), OV = 0"));
}

// A ramp of grays 85, 95, ..., 235 (16 x 2, mean 160), no white. At one bit
// the screen cuts at the middle gray by default: 85..125 (pixels 0..4) are
// dark, 135..235 light; set bits are dark, so each row is 11111000
// 00000000. The menu's monochrome (--dither none) keeps only white light:
// all 32 pixels dark, which a note tells, naming the layer.
TEST_F(s1dpack, screen_at_one_bit_cuts_at_the_middle_gray_and_tells_a_flattened_layer)
{
    write_file("rampe.bmp", make_bmp(16, 2, [](std::uint32_t x, std::uint32_t) {
                   const auto v = static_cast<std::uint8_t>(85 + 10 * x);
                   return rgb{v, v, v};
               }));
    write_file("weiss.bmp", make_bmp(16, 2, [](std::uint32_t, std::uint32_t) { return white; }));
    const std::string note =
        " Pixeln auf einer Stufe, obwohl das Bild mehr Helligkeiten hat (die Schwellen des Menues, --dither "
        "none): --dither nearest oder floyd-steinberg zeigen es\n";
    struct {
        const char* name;
        const char* layer;
        std::vector<std::string> more;
        std::string vram;
        std::string err;
    } const cases[] = {
        {"the default", "rampe.bmp", {}, std::string("\xF8\x00\xF8\x00", 4), ""},
        {"the menu's monochrome",
         "rampe.bmp",
         {"--dither", "none"},
         std::string("\xFF\xFF\xFF\xFF", 4),
         "s1dpack: rampe.bmp: Hinweis: Ebene 1: 32 von 32" + note},
        // A plain white layer is flat: nothing to tell.
        {"white, the menu's monochrome", "weiss.bmp", {"--dither", "none"}, std::string(4, '\0'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"screen", "--panel", "16x2", "--layer1", c.layer};
        args.insert(args.end(), c.more.begin(), c.more.end());
        args.insert(args.end(), {"-f", "bin", "-o", "s.vram"});
        const run_result result = run(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(file_bytes("s.vram"), c.vram);
    }
    // image keeps the menu's monochrome at -l 2 and --bpp 1, with the note;
    // -l 2 writes the menu's own file, byte for byte.
    const run_result image = run({"image", "-l", "2", "-o", "rampe.c", "rampe.bmp"});
    EXPECT_EQ(image.status, 0);
    EXPECT_EQ(image.err, "s1dpack: rampe.bmp: Hinweis: 32 von 32" + note);
    EXPECT_EQ(file_bytes("rampe.c"), menu_file_for("rampe.bmp", 0));
    const run_result one_bit = run({"image", "--bpp", "1", "-f", "bin", "-o", "-", "rampe.bmp"});
    EXPECT_EQ(one_bit.out, std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(one_bit.err, image.err);
}

// A virtual screen of 24 x 2 pixels on a 16 x 2 panel. Row 0 dark at x =
// 5, 6, 13, 20; row 1 at every x divisible by 3. Rows of 3 bytes, D7 the
// leftmost pixel: row 0 00000110 00000100 00001000 = 06 04 08, row 1
// 10010010 01001001 00100100 = 92 49 24.
void write_wide()
{
    write_file("breit.bmp", make_bmp(24, 2, [](std::uint32_t x, std::uint32_t y) {
                   const bool dark = y == 0 ? x == 5 || x == 6 || x == 13 || x == 20 : x % 3 == 0;
                   return dark ? black : white;
               }));
}

std::vector<std::string> wide_screen(std::vector<std::string> more)
{
    std::vector<std::string> args = {"screen", "--panel",  "16x2",     "--virtual",
                                     "24x2",   "--layer1", "breit.bmp"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_F(s1dpack, screen_virtual_lays_the_layer_out_and_shows_the_window_at_the_view)
{
    write_wide();
    const run_result made =
        run(wide_screen({"--view", "5,0", "-f", "bin", "--preview", "p.png", "-o", "v.vram"}));
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_EQ(file_bytes("v.vram"), std::string("\x06\x04\x08\x92\x49\x24", 6));
    // 16 pixels shown are 2 bytes; one more fetched for HDOT SCR: C/R 2,
    // TC/R 2 + 4 = 6, L/F 1, AP 3. SCROLL: SAD1 = 0 x 3 + 5 / 8 = 0, SL 2;
    // HDOT SCR 5 mod 8 = 5.
    const std::string init(
        "\x40\x08\x30\x87\x07\x02\x06\x01\x03\x00"
        "\x44\x0a\x00\x00\x02\x00\x00\x02\x00\x00\x00\x00"
        "\x5a\x01\x05"
        "\x5b\x01\x0c"
        "\x60\x01\x00"
        "\x5d\x02\x07\x87"
        "\x4c\x00"
        "\x58\x01\x04"
        "\x00",
        41);
    EXPECT_EQ(file_bytes("v.init"), init);
    // The window x = 5..20: row 0 dark at 0, 1, 8, 15; row 1 at 1, 4, 7, 10, 13.
    std::vector<std::uint8_t> expected(32, 255);
    for (const int dark : {0, 1, 8, 15, 16 + 1, 16 + 4, 16 + 7, 16 + 10, 16 + 13})
        expected[static_cast<std::size_t>(dark)] = 0;
    EXPECT_EQ(grays_of(file_bytes("p.png")), expected);

    // At 8: SAD1 = 1, the byte left of the window, and HDOT SCR 0.
    ASSERT_EQ(run(wide_screen({"--view", "8,0", "-f", "bin", "-o", "acht.vram"})).status, 0);
    std::string at_eight = init;
    at_eight[12] = '\x01';
    at_eight[24] = '\x00';
    EXPECT_EQ(file_bytes("acht.init"), at_eight);

    // The pair: the sizes, the view and the driver's view; decode shows the
    // window as the preview does.
    ASSERT_EQ(run(wide_screen({"--view", "5,0", "-n", "v", "-o", "v.c"})).status, 0);
    const std::string header = file_bytes("v.h");
    for (const char* define :
         {"#define V_WIDTH 16u ", "#define V_AP 3u ", "#define V_LAYER1_BYTES 6u ",
          "#define V_VIRTUAL_WIDTH 24u ", "#define V_VIRTUAL_HEIGHT 2u ", "#define V_VIEW_X 5u ",
          "#define V_VIEW_Y 0u\n", "#define V_SL1 2u ", "#define V_SL2 2u\n",
          "#define V_VIEW_INIT \\\n    {{V_SAD1, 0u, 0u}, V_LAYERS, V_BPP, V_AP, V_VIRTUAL_WIDTH, "
          "V_VIRTUAL_HEIGHT, "
          "\\\n     V_WIDTH, V_HEIGHT, V_SL1, V_SL2, V_VIEW_X, V_VIEW_Y}\n"}) {
        EXPECT_TRUE(holds(header, define)) << define;
    }
    const run_result decoded = run({"decode", "-o", "d.png", "v.c"});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(file_bytes("d.png"), file_bytes("p.png"));
}

TEST_F(s1dpack, screen_virtual_refusals)
{
    write_wide();
    write_layers();
    write_file("gross.bmp", make_bmp(25, 2, [](std::uint32_t, std::uint32_t) { return black; }));
    const std::string help = help_line("screen");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"a view without a virtual screen",
         {"screen", "--panel", "16x2", "--view", "1,0", "--layer1", "breit.bmp", "-o", "s.c"},
         2,
         "s1dpack: --view geht nur mit --virtual WxH\n" + help},
        {"smaller than the panel",
         {"screen", "--panel", "16x2", "--virtual", "15x2", "--layer1", "eins.bmp", "-o", "s.c"},
         2,
         "s1dpack: virtueller Bildschirm kleiner als das Panel (15 x 2 Pixel, Panel 16 x 2 Pixel)\n" + help},
        {"a side over 65535",
         {"screen", "--panel", "16x2", "--virtual", "65536x2", "--layer1", "breit.bmp", "-o", "s.c"},
         2,
         "s1dpack: ungueltiger virtueller Bildschirm (WxH, je 1 bis 65535): 65536x2\n" + help},
        {"the window past the right", wide_screen({"--view", "9,0", "-o", "s.c"}), 2,
         "s1dpack: --view 9,0: der Ausschnitt reicht ueber den virtuellen Bildschirm hinaus (x bis 8, y bis "
         "0)\n" +
             help},
        {"the window past the bottom", wide_screen({"--view", "0,1", "-o", "s.c"}), 2,
         "s1dpack: --view 0,1: der Ausschnitt reicht ueber den virtuellen Bildschirm hinaus (x bis 8, y bis "
         "0)\n" +
             help},
        {"not X,Y", wide_screen({"--view", "5", "-o", "s.c"}), 2,
         "s1dpack: ungueltiger Ausschnitt (X,Y, ganze Zahlen ab 0): 5\n" + help},
        {"half a character at two bits",
         {"screen", "--panel", "16x2", "--virtual", "32x2", "--bpp", "2", "--view", "4,0", "--layer1",
          "breit.bmp", "-o", "s.c"},
         2,
         "s1dpack: --view 4,0: bei 2 und 4 Bit je Pixel geht der Ausschnitt waagrecht nur in ganzen Zeichen "
         "(x "
         "ein Vielfaches von 8; HFS S. 8, S. 93)\n" +
             help},
        {"with a stride", wide_screen({"--stride", "4", "-o", "s.c"}), 2,
         "s1dpack: --virtual und --stride schliessen sich aus (der Zeilenabstand ist die Zeile des "
         "virtuellen "
         "Bildschirms)\n" +
             help},
        {"with text",
         {"screen", "--panel", "16x8", "--virtual", "24x8", "--text1", "t.txt", "-o", "s.c"},
         2,
         "s1dpack: --virtual geht nicht mit --text1\n" + help},
        // 640 x 240 at one bit: AP 80, 80 x 240 = 19200 bytes a layer.
        {"three layers over the memory",
         {"screen", "--panel", "320x240", "--virtual", "640x240", "--layer1", "eins.bmp", "--layer2",
          "eins.bmp", "--layer3", "eins.bmp", "-o", "s.c"},
         2,
         "s1dpack: s.c: passt nicht in den Anzeigespeicher (Ebene 1: 19200 Bytes, Ebene 2: 19200 Bytes, "
         "Ebene 3: "
         "19200 Bytes, zusammen 57600 Bytes, Speicher 32768 Bytes)\n" +
             help},
        // 1920 pixels are 240 bytes, and one more for HDOT SCR.
        {"the fetched line over 240 bytes",
         {"screen", "--panel", "1920x2", "--virtual", "1928x2", "--layer1", "eins.bmp", "-o", "s.c"},
         2,
         "s1dpack: s.c: Zeile zu lang (241 Bytes; hoechstens 240, P4 bis EFh: TM03 S. 22, HFS S. 50)\n" +
             help},
        {"a layer larger than the virtual screen",
         {"screen", "--panel", "16x2", "--virtual", "24x2", "--layer1", "gross.bmp", "-o", "s.c"},
         1,
         "s1dpack: gross.bmp: Ebene 1: Bild groesser als der virtuelle Bildschirm (25 x 2 Pixel, virtueller "
         "Bildschirm 24 x 2 Pixel)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(std::filesystem::exists("s.c"));
    }
}

}  // namespace
