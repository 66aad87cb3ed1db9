/*
 * Checks the exact text of the C header and source generated for a planned screen, and the bytes
 * of its memory file. Most cases start from one tiny two-layer request: it is planned, joined with
 * hand-made display memory and a compression scheme, then handed to the writers, whose output is
 * compared with strings held here. The fixtures depend on one another: the sizes in the request
 * fix the parameters in the start-up list, the layer offsets and the array lengths, so changing
 * one number means working out the others again. The last case builds its own larger request,
 * because splitting needs a layer too long for one array.
 */
#include "screen/screen_source.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// 12 x 3 pixels at one bit: rows of 2 bytes, 3 bytes apart (AP 3), so each
// layer is 9 bytes, layer 2 at 9, 18 bytes in all; two layers by XOR.
screen_request small_request()
{
    screen_request request;
    // 12 pixels are not a whole number of bytes: at one bit each they round up to 2 bytes, so C/R
    // is 2 - 1 = 1 in the list, and the low four bits of each row's second byte carry no pixel.
    request.width = 12;
    request.height = 3;
    request.layer_count = 2;
    request.mix = composition::xor_mix;
    // One more than the 2 bytes a row needs, so that row width and row distance differ: code that
    // took one for the other would put layer 2 at 2 x 3 = 6 instead of 3 x 3 = 9.
    request.stride = 3;
    return request;
}

// Layer 1 with no two equal bytes side by side, layer 2 blank; the byte
// after each row is the gap up to AP.
const bytes kMemory = {0xA5, 0x50, 0x00, 0x0F, 0xF0, 0x00, 0xFF, 0x30, 0x00,  // layer 1
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Runs the request through the planner and binds the resulting layout to kMemory, so the tests
// differ only in the scheme they pass. kMemory must stay 18 bytes, the two layers of 9 that the
// request leads to.
screen_data small_screen(compression scheme = compression::none)
{
    const screen_request request = small_request();
    const layout_result planned = plan_screen(request);
    // A function that returns a value cannot use ASSERT_EQ, which returns without one; after a
    // failure here the code therefore goes on with the layout it got, and later mismatches may
    // only follow from this one.
    EXPECT_EQ(planned.error, layout_error::none);
    return make_screen_data(request, planned.layout, kMemory, scheme);
}

// The first string shows up as scr_ in array names and, in capitals, as SCR_ in defines and in the
// include guard; the second is the name the source includes. The image names follow layer order,
// so a.png is reported as layer 1 and b.bmp as layer 2.
const screen_c_info kInfo = {"scr", "scr.h", {"a.png", "b.bmp"}};

// The opening comment shared by header and source. It is left unclosed here: the tests for plain
// output add the closing line themselves, while compressed output is expected to carry a further
// line about the decoder.
const std::string kComment =
    "/*\n"
    " * 12 x 3 pixels, 1 bit a pixel, 2 graphics layers combined by XOR, made by s1dpack.\n"
    " * Layer 1: a.png\n"
    " * Layer 2: b.bmp\n"
    " * After reset (RESET# low >= 1 ms, then >= 3 ms) send scr_init: each command, its\n"
    " * parameter count, its parameters, and 0 at the end; it ends with the display\n"
    " * off. Then write each layer from its SAD on (SCR_LAYERn_BYTES each),\n"
    " * then send scr_display_on in the same form.\n";

// The fixed text ahead of the defines. The guard around S1DPACK_STORAGE lets a definition made
// before the include win, and the extern "C" opened here is closed by kHeaderEnd, so the two
// strings must change together.
const std::string kHeaderStart =
    "#ifndef S1DPACK_SCR_H\n"
    "#define S1DPACK_SCR_H\n"
    "\n"
    "#include <stdint.h>\n"
    "\n"
    "/* Placement of the arrays: define S1DPACK_STORAGE before including this\n"
    " * header (PROGMEM on AVR, a section attribute elsewhere); empty by default. */\n"
    "#ifndef S1DPACK_STORAGE\n"
    "#define S1DPACK_STORAGE\n"
    "#endif\n"
    "\n"
    "#ifdef __cplusplus\n"
    "extern \"C\" {\n"
    "#endif\n"
    "\n";

// Closes, in reverse order, what kHeaderStart opened: first the extern "C" block, then the include
// guard.
const std::string kHeaderEnd =
    "\n"
    "#ifdef __cplusplus\n"
    "}\n"
    "#endif\n"
    "\n"
    "#endif /* S1DPACK_SCR_H */\n";

// The start-up list of the small screen, worked out from the command
// layouts (see screen_layout_test): C/R 1, TC/R 5, L/F 2, AP 3, SAD2 9,
// SL1 = SL2 = 3 lines, OVLAY 0 0 0 OV=0 DM2=1 DM1=1 MX=01, DISP OFF with
// blocks 1 and 2 (01 01 00), then DISP ON with the same.
const std::string kInit =
    "const uint8_t scr_init[SCR_INIT_BYTES] S1DPACK_STORAGE = {\n"
    "  0x40, /* SYSTEM SET */\n"
    "  0x08, /* 8 parameters */\n"
    "  0x30, /* P1: IV = 1 (no top-line correction), W/S = 0 (one panel), M2 = 0, M0 = 0 */\n"
    "  0x87, /* P2: WF = 1 (two-frame AC drive), FX = 7 (cells 8 wide) */\n"
    "  0x07, /* P3: FY = 7 (cells 8 high) */\n"
    "  0x01, /* P4: C/R = 1 (2 bytes a line) */\n"
    "  0x05, /* P5: TC/R = 5 (C/R + 4) */\n"
    "  0x02, /* P6: L/F = 2 (3 lines) */\n"
    "  0x03, /* P7, P8: AP low (3) */\n"
    "  0x00, /* P7, P8: AP high */\n"
    "  0x44, /* SCROLL */\n"
    "  0x0a, /* 10 parameters */\n"
    "  0x00, /* SAD1 low (0) */\n"
    "  0x00, /* SAD1 high */\n"
    "  0x03, /* SL1 = 3 (every line) */\n"
    "  0x09, /* SAD2 low (9) */\n"
    "  0x00, /* SAD2 high */\n"
    "  0x03, /* SL2 = 3 (every line) */\n"
    "  0x00, /* SAD3 low (0) */\n"
    "  0x00, /* SAD3 high */\n"
    "  0x00, /* SAD4 (two-panel drive only) low (0) */\n"
    "  0x00, /* SAD4 (two-panel drive only) high */\n"
    "  0x5a, /* HDOT SCR */\n"
    "  0x01, /* 1 parameter */\n"
    "  0x00, /* no dot scroll */\n"
    "  0x5b, /* OVLAY */\n"
    "  0x01, /* 1 parameter */\n"
    "  0x0d, /* MX = XOR, DM1 = DM2 = 1 (graphics), OV = 0 (two layers) */\n"
    "  0x60, /* GRAYSCALE */\n"
    "  0x01, /* 1 parameter */\n"
    "  0x00, /* 1 bit a pixel */\n"
    "  0x5d, /* CSRFORM */\n"
    "  0x02, /* 2 parameters */\n"
    "  0x07, /* CRX = 7 (cursor 8 wide) */\n"
    "  0x87, /* CM = 1 (block), CRY = 7 (8 high) */\n"
    "  0x4c, /* CSRDIR right (+1 a byte) */\n"
    "  0x00, /* 0 parameters */\n"
    "  0x58, /* DISP OFF: write the layers now */\n"
    "  0x01, /* 1 parameter */\n"
    "  0x14, /* cursor off, layer 1, 2 (once on) */\n"
    "  0x00, /* end of the list */\n"
    "};\n"
    "\n"
    "const uint8_t scr_display_on[SCR_DISPLAY_ON_BYTES] S1DPACK_STORAGE = {\n"
    "  0x59, /* DISP ON */\n"
    "  0x01, /* 1 parameter */\n"
    "  0x14, /* cursor off, layer 1, 2 on */\n"
    "  0x00, /* end of the list */\n"
    "};\n";

// Compares the whole header, so a changed blank, note or order of lines fails as well as a wrong
// number.
TEST(screen_source, writes_the_header_of_the_memory_map)
{
    const std::string header =
        text_written_by([](text_writer& out) { put_screen_c_header(out, kInfo, small_screen()); });
    // SAD2 is 0 + 3 x 3 = 9 and the memory used is 2 x 9 = 18. The start-up list counts command,
    // parameter count and parameters: 10 + 12 + 3 + 3 + 3 + 4 + 2 + 3 = 40, plus the final 0 makes
    // 41; the display-on list is 3 + 1 = 4. The notes stand one blank after the longest define
    // that has one, here SCR_DISPLAY_ON_BYTES.
    EXPECT_EQ(header, kComment + " */\n" + kHeaderStart +
                          "#define SCR_WIDTH 12u           /* pixels */\n"
                          "#define SCR_HEIGHT 3u           /* lines */\n"
                          "#define SCR_BPP 1u\n"
                          "#define SCR_AP 3u               /* bytes from one row of a layer to the next */\n"
                          "#define SCR_LAYERS 2u\n"
                          "#define SCR_SAD1 0u             /* where each layer starts */\n"
                          "#define SCR_SAD2 9u\n"
                          "#define SCR_LAYER1_BYTES 9u     /* a graphics layer: AP x HEIGHT */\n"
                          "#define SCR_LAYER2_BYTES 9u\n"
                          "#define SCR_VRAM_BYTES 18u      /* display memory used, from address 0 */\n"
                          "#define SCR_INIT_BYTES 41u      /* the start-up list, display off */\n"
                          "#define SCR_DISPLAY_ON_BYTES 4u /* then this list: display on */\n"
                          "\n"
                          "extern const uint8_t scr_init[SCR_INIT_BYTES];\n"
                          "extern const uint8_t scr_display_on[SCR_DISPLAY_ON_BYTES];\n"
                          "extern const uint8_t scr_layer1[SCR_LAYER1_BYTES];\n"
                          "extern const uint8_t scr_layer2[SCR_LAYER2_BYTES];\n"
                          "extern const uint16_t scr_layer1_crc16;\n"
                          "#define SCR_LAYER1_CRC16 scr_layer1_crc16\n"
                          "extern const uint16_t scr_layer2_crc16;\n"
                          "#define SCR_LAYER2_CRC16 scr_layer2_crc16\n" +
                          kHeaderEnd);
}

// Compares the whole source for uncompressed layers, where a line of text holds one row of 3 bytes
// with its gap byte, so the printed array can be read against the picture.
TEST(screen_source, writes_the_list_and_each_layer_a_row_of_ap_bytes_a_line)
{
    const std::string source =
        text_written_by([](text_writer& out) { put_screen_c_source(out, kInfo, small_screen()); });
    // The include of scr.h must come before the arrays: it supplies the size macros and
    // S1DPACK_STORAGE, and its extern declarations give the const arrays external linkage when the
    // file is built as C++.
    EXPECT_EQ(source, kComment + " */\n\n#include \"scr.h\"\n\n" + kInit +
                          "\n"
                          "const uint8_t scr_layer1[SCR_LAYER1_BYTES] S1DPACK_STORAGE = {\n"
                          "  0xa5, 0x50, 0x00,\n"
                          "  0x0f, 0xf0, 0x00,\n"
                          "  0xff, 0x30, 0x00,\n"
                          "};\n"
                          "\n"
                          "const uint8_t scr_layer2[SCR_LAYER2_BYTES] S1DPACK_STORAGE = {\n"
                          "  0x00, 0x00, 0x00,\n"
                          "  0x00, 0x00, 0x00,\n"
                          "  0x00, 0x00, 0x00,\n"
                          "};\n"
                          "\n"
                          // CRC-16/CCITT-FALSE of each layer's 9 bytes, by Python's
                          // binascii.crc_hqx(bytes, 0xFFFF): a5 50 00 0f f0 00 ff 30 00
                          // gives 35895 (0x8C37), nine zeros 6258 (0x1872).
                          "const uint16_t scr_layer1_crc16 S1DPACK_STORAGE = 35895u;\n"
                          "const uint16_t scr_layer2_crc16 S1DPACK_STORAGE = 6258u;\n");
}

// Checks that compression changes array sizes and contents but leaves the start-up list as it was.
// The searches cover only the parts that differ from plain output, not the whole text.
TEST(screen_source, compresses_each_layer_on_its_own)
{
    // rle (include/s1dpack/unpack.h): layer 1 has no run, one literal run of
    // 9 (header 0x08); layer 2 is 9 zeros, one repeat run (0x80 | 9 - 2).
    // The notes line up one blank after the longest define.
    const screen_data screen = small_screen(compression::rle);
    const std::string header =
        text_written_by([&](text_writer& out) { put_screen_c_header(out, kInfo, screen); });
    // Layer 1 grows from 9 bytes to 10, one header and nine literals, and layer 2 shrinks to 2,
    // one header and the repeated value. The arrays are declared with these compressed sizes. The
    // longest define is now 8 characters longer than in the plain header, which moves the notes
    // right by 8.
    const std::string defines =
        "#define SCR_INIT_BYTES 41u              /* the start-up list, display off */\n"
        "#define SCR_DISPLAY_ON_BYTES 4u         /* then this list: display on */\n"
        "#define SCR_COMPRESSION 2u              /* S1DPACK_COMPRESSION_RLE */\n"
        "#define SCR_LAYER1_COMPRESSED_BYTES 10u /* each layer's stream */\n"
        "#define SCR_LAYER2_COMPRESSED_BYTES 2u\n"
        "\n"
        "extern const uint8_t scr_init[SCR_INIT_BYTES];\n"
        "extern const uint8_t scr_display_on[SCR_DISPLAY_ON_BYTES];\n"
        "extern const uint8_t scr_layer1[SCR_LAYER1_COMPRESSED_BYTES];\n"
        "extern const uint8_t scr_layer2[SCR_LAYER2_COMPRESSED_BYTES];\n";
    EXPECT_NE(header.find(defines), std::string::npos) << header;
    EXPECT_NE(header.find(" * Each layer compressed on its own (rle): decode with s1dpack_unpack_rle of "
                          "s1dpack/unpack.h.\n"),
              std::string::npos)
        << header;

    const std::string source =
        text_written_by([&](text_writer& out) { put_screen_c_source(out, kInfo, screen); });
    // A stream has no rows, so its bytes are not broken after every 3 as the plain layers are. In
    // layer 2, 0x87 is 0x80 + 7, which stands for 7 + 2 = 9 zeros.
    EXPECT_NE(
        source.find(kInit + "\n"
                            "const uint8_t scr_layer1[SCR_LAYER1_COMPRESSED_BYTES] S1DPACK_STORAGE = {\n"
                            "  0x08, 0xa5, 0x50, 0x00, 0x0f, 0xf0, 0x00, 0xff, 0x30, 0x00,\n"
                            "};\n"
                            "\n"
                            "const uint8_t scr_layer2[SCR_LAYER2_COMPRESSED_BYTES] S1DPACK_STORAGE = {\n"
                            "  0x87, 0x00,\n"
                            "};\n"),
        std::string::npos)
        << source;
}

// The memory file differs from the C source in its unit of compression: one stream runs over both
// layers, so a run may cross from one into the other.
TEST(screen_source, memory_file_is_the_memory_or_one_stream_of_it)
{
    EXPECT_EQ(screen_memory_file(small_screen()), kMemory);
    // rle of all 18 bytes: the 8 bytes up to the first run of zeros as
    // literals (0x07), then "00" at offset 8 joins the zeros of layer 2:
    // ten zeros, a repeat run of 10 (0x88).
    const bytes stream = {0x07, 0xA5, 0x50, 0x00, 0x0F, 0xF0, 0x00, 0xFF, 0x30, 0x88, 0x00};
    // The counts add up to the whole memory: 0x07 gives 7 + 1 = 8 literals and 0x88 gives 8 + 2 =
    // 10 zeros, 18 bytes in all. The stream takes 11 bytes, against 10 + 2 = 12 for the layers
    // packed apart.
    EXPECT_EQ(screen_memory_file(small_screen(compression::rle)), stream);
}

// A plain layer over 32767 bytes, which avr-gcc would refuse as one array:
// 8 x 164 at one bit with AP 200 is 32800 bytes, parts of 16384, 16384 and
// 32. Part 1 ends 16384 - 81 x 200 = 184 bytes into row 81, part 2 starts
// with that row's last 16; byte i holds i mod 251, so each part's first byte
// shows where it starts: 16384 mod 251 = 69 (0x45), 32768 mod 251 = 138
// (0x8a).
TEST(screen_source, splits_a_layer_over_32767_bytes_into_parts)
{
    screen_request request;
    request.width = 8;
    request.height = 164;
    request.stride = 200;
    // Large enough for the 32800 bytes of this layer, which lie just above 32768.
    request.memory_bytes = 65536;
    const layout_result planned = plan_screen(request);
    // Stops the test on failure, since the memory built next is sized for exactly this layout: 164
    // rows x 200 bytes.
    ASSERT_EQ(planned.error, layout_error::none);
    bytes memory(32800);
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i % 251);
    const screen_data screen = make_screen_data(request, planned.layout, memory, compression::none);
    const std::string header =
        text_written_by([&](text_writer& out) { put_screen_c_header(out, kInfo, screen); });
    // The blank at the end of a define proves that the number ends there without fixing how far
    // its note is padded; a newline instead proves that no note follows. The last part's length is
    // written as an expression, 32800 - 2 x 16384 = 32.
    for (const char* line :
         {"#define SCR_LAYER1_BYTES 32800u ", "#define SCR_LAYER_PART_BYTES 16384u ",
          "#define SCR_LAYER1_PARTS 3u\n", "extern const uint8_t scr_layer1_part1[SCR_LAYER_PART_BYTES];\n",
          "extern const uint8_t scr_layer1_part2[SCR_LAYER_PART_BYTES];\n",
          "extern const uint8_t scr_layer1_part3[SCR_LAYER1_BYTES - 2u * SCR_LAYER_PART_BYTES];\n"})
        EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
    // The bracket matters: scr_layer1 alone also begins the names of the parts, whereas with it
    // only a declaration of the layer as one array would match.
    EXPECT_EQ(header.find("scr_layer1["), std::string::npos);
    const std::string source =
        text_written_by([&](text_writer& out) { put_screen_c_source(out, kInfo, screen); });
    // The search text runs on to the first data byte, so a hit proves both the declaration and the
    // offset where the part begins.
    const std::size_t part2 =
        source.find("const uint8_t scr_layer1_part2[SCR_LAYER_PART_BYTES] S1DPACK_STORAGE = {\n  0x45, ");
    const std::size_t part3 = source.find(
        "const uint8_t scr_layer1_part3[SCR_LAYER1_BYTES - 2u * SCR_LAYER_PART_BYTES] S1DPACK_STORAGE = {\n  "
        "0x8a, ");
    // Must precede the line search below: with part2 at npos, the newline search would fail too,
    // adding 1 would wrap to 0, and the file's first line would be counted instead.
    ASSERT_NE(part2, std::string::npos);
    ASSERT_NE(part3, std::string::npos);
    // Part 2's first line: the 16 bytes 16384 .. 16399 that end row 81.
    const std::size_t first_line = source.find('\n', part2) + 1;
    const std::string line = source.substr(first_line, source.find('\n', first_line) - first_line);
    // Each byte is printed as 0x and two hex digits, so counting the letter x counts the bytes on
    // the line.
    EXPECT_EQ(std::count(line.begin(), line.end(), 'x'), 16) << line;
}

}  // namespace
