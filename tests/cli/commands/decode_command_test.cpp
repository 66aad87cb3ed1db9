// s1dpack decode as a user runs it: font outputs of every kind drawn as the
// sheet of their array text, inputs read a block at a time from a file or
// from standard input, and inputs larger than any output refused unread.

#include "tests/cli/cli_fixtures.h"

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST_F(s1dpack, decoding_an_output_gives_the_preview_of_the_same_run)
{
    for (const int width : {1, 5, 6, 7, 13}) {
        write_file("pic.bmp", make_bmp({.rows = ramp_rows(width, 5)}));
        for (const char* levels : {"2", "3", "4"}) {
            for (const char* format : {"array", "c", "bin"}) {
                for (const bool invert : {true, false}) {
                    SCOPED_TRACE(std::to_string(width) + " wide, " + levels + " levels, " + format +
                                 (invert ? "" : ", not inverted"));
                    std::vector<std::string> args = {
                        "image",
                        "-l",
                        levels,
                        "-f",
                        format,
                        "--dither",
                        "floyd-steinberg",
                        "--preview",
                        "preview.png",
                        "-o",
                        std::string("out.") + (std::string(format) == "bin" ? "bin" : "c")};
                    if (!invert) args.push_back("--no-invert");
                    args.push_back("pic.bmp");
                    ASSERT_EQ(run(args).status, 0);
                    std::vector<std::string> decode = {"decode", "-o", "decoded.png"};
                    if (std::string(format) == "bin") {
                        decode.insert(decode.end(),
                                      {"--width", std::to_string(width), "--height", "5", "out.bin"});
                    } else {
                        decode.push_back("out.c");
                    }
                    if (!invert) decode.push_back("--no-invert");
                    const run_result decoded = run(decode);
                    EXPECT_EQ(decoded.status, 0) << decoded.err;
                    EXPECT_EQ(file_bytes("decoded.png"), file_bytes("preview.png"));
                }
            }
        }
    }
}

TEST_F(s1dpack, decodes_the_menus_files_and_names_the_line_of_a_fault)
{
    run_dialogue("a\nc\n");
    ASSERT_EQ(run({"decode", "-o", "font.png", "--preview-scale", "2", "example.txt"}).status, 0);
    // 16 glyphs of 16 x 24 a row with one pixel between them, 6 rows for 91
    // glyphs: 16 * 16 + 15 = 271 by 6 * 24 + 5 = 149, twice that at scale 2.
    EXPECT_EQ(png_size(file_bytes("font.png")), std::pair(542u, 298u));

    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    ASSERT_EQ(run({"image", "--preview", "menu.png", "bild.bmp"}).status, 0);
    ASSERT_EQ(run({"decode", "-o", "decoded.png", "bild.c"}).status, 0);
    EXPECT_EQ(file_bytes("decoded.png"), file_bytes("menu.png"));

    // The second data row, line 10 of the file, loses a value.
    std::string text = file_bytes("bild.c");
    const std::size_t second_row = text.find("0x9f, 0x30, ");
    ASSERT_NE(second_row, std::string::npos);
    text.erase(second_row, 6);
    write_file("cut.c", text);
    const run_result cut = run({"decode", "-o", "cut.png", "cut.c"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "s1dpack: cut.c: Zeile 10: falsche Anzahl von Werten\n");
    EXPECT_FALSE(std::filesystem::exists("cut.png"));

    write_file("notes.txt", "nothing to see\n");
    EXPECT_EQ(
        run({"decode", "-o", "n.png", "notes.txt"}).err,
        "s1dpack: notes.txt: keine Ausgabe von s1dconv oder s1dpack (bin braucht --width und --height)\n");
    EXPECT_EQ(run({"decode", "-o", "b.png", "--width", "5", "--height", "2", "notes.txt"}).err,
              "s1dpack: notes.txt: Dateigroesse passt nicht zu Breite und Hoehe\n");
}

TEST_F(s1dpack, planes_in_the_array_and_c_formats_decode_back)
{
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    ASSERT_EQ(run({"image", "--layout", "planes", "--preview", "p.png", "bild.bmp"}).status, 0);
    EXPECT_NE(file_bytes("bild.c").find(with_platform_eol("  0x38, \n  0xb4, \n  0x30, \n  0x74, \n  };")),
              std::string::npos);
    ASSERT_EQ(run({"decode", "--layout", "planes", "-o", "d.png", "bild.c"}).status, 0);
    EXPECT_EQ(file_bytes("d.png"), file_bytes("p.png"));

    ASSERT_EQ(run({"image", "--layout", "planes", "-f", "c", "-o", "pl.c", "bild.bmp"}).status, 0);
    const std::string header = file_bytes("pl.h");
    EXPECT_NE(header.find("#define BILD_PLANE_BYTES 1"), std::string::npos);
    EXPECT_NE(header.find("extern const uint8_t bild_plane1[BILD_HEIGHT * BILD_PLANE_BYTES];"),
              std::string::npos);
    EXPECT_NE(header.find("extern const uint8_t bild_plane0[BILD_HEIGHT * BILD_PLANE_BYTES];"),
              std::string::npos);
    ASSERT_EQ(run({"decode", "--layout", "planes", "-o", "d2.png", "pl.c"}).status, 0);
    EXPECT_EQ(file_bytes("d2.png"), file_bytes("p.png"));
}

using s1dpack_decode = in_scratch_dir;

// The value of "#define NAME_FIELD value" in `header`.
std::string define_of(const std::string& header, const std::string& field)
{
    std::smatch match;
    const std::regex define("#define [A-Z0-9_]+_" + field + " ([0-9]+)");
    return std::regex_search(header, match, define) ? match[1].str() : "<none>";
}

TEST_F(s1dpack_decode, a_fonts_c_pair_gives_the_sheet_of_its_array_text_without_a_cell)
{
    ASSERT_EQ(run({"font"}).status, 0);
    ASSERT_EQ(run({"font", "-f", "c", "-o", "builtin.c"}).status, 0);
    ASSERT_EQ(run({"decode", "-o", "text.png", "example.txt"}).status, 0);
    const run_result from_c = run({"decode", "-o", "c.png", "builtin.c"});
    ASSERT_EQ(from_c.status, 0) << from_c.err;
    EXPECT_EQ(file_bytes("c.png"), file_bytes("text.png"));

    // A user's font: its array text says nothing of the cell, its header does.
    const std::string ttf = std::string(S1DCONV_TEST_DATA) + "/squares.ttf";
    const std::vector<std::string> font = {"font", "--ttf", ttf, "--size", "16", "--missing", "blank"};
    std::vector<std::string> as_c = font, as_text = font, proportional = font;
    as_c.insert(as_c.end(), {"-f", "c", "-o", "user.c"});
    as_text.insert(as_text.end(), {"-o", "user.txt"});
    proportional.insert(proportional.end(), {"--proportional", "-f", "c", "-o", "prop.c"});
    for (const auto& args : {as_c, as_text, proportional}) ASSERT_EQ(run(args).status, 0);
    const std::string header = file_bytes("user.h");
    const std::string cell = define_of(header, "GLYPH_WIDTH") + "x" + define_of(header, "GLYPH_HEIGHT");
    const run_result user_c = run({"decode", "-o", "user_c.png", "user.c"});
    ASSERT_EQ(user_c.status, 0) << user_c.err;
    ASSERT_EQ(run({"decode", "--cell", cell, "-o", "user_text.png", "user.txt"}).status, 0);
    EXPECT_EQ(file_bytes("user_c.png"), file_bytes("user_text.png"));
    const run_result prop = run({"decode", "-o", "prop.png", "prop.c"});
    EXPECT_EQ(prop.status, 0) << prop.err;
    EXPECT_NE(file_bytes("prop.png"), "<missing>");
}

TEST_F(s1dpack_decode, reads_an_input_longer_than_a_block_from_a_file_and_from_standard_input)
{
    const std::string header = "#define PIC_WIDTH 6\n#define PIC_HEIGHT 2\n#define PIC_ROW_BYTES 2\n";
    const std::string body = "const uint8_t pic[4] S1DPACK_STORAGE = {\n  0x0f, 0x80,\n  0x9f, 0x30,\n};\n";
    write_file("short.h", header);
    write_file("short.c", body);
    ASSERT_EQ(run({"decode", "-o", "short.png", "short.c"}).status, 0);

    // The storage macro that tells a C source comes only after 100 kB.
    const std::string source = "/*" + std::string(100000, ' ') + "*/\n" + body;
    write_file("long.h", header);
    write_file("long.c", source);
    const run_result from_file = run({"decode", "-o", "long.png", "long.c"});
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(file_bytes("long.png"), file_bytes("short.png"));

    // Standard input is read once: the header beside "-" is "-.h".
    write_file("-.h", header);
    const run_result from_stdin = run({"decode", "-o", "stdin.png", "-"}, source);
    ASSERT_EQ(from_stdin.status, 0) << from_stdin.err;
    EXPECT_EQ(file_bytes("stdin.png"), file_bytes("short.png"));
}

TEST_F(s1dpack_decode, an_input_larger_than_any_output_is_refused_unread)
{
    // 512 MiB and a byte, without data on disk where the file system allows.
    write_file("huge.c", "const uint8_t x[1] S1DPACK_STORAGE;\n");
    std::filesystem::resize_file("huge.c", (std::uintmax_t{512} << 20) + 1);
    write_file("huge.h", "#define HUGE_WIDTH 1\n#define HUGE_HEIGHT 1\n#define HUGE_ROW_BYTES 1\n");
    const run_result refused = run({"decode", "-o", "huge.png", "huge.c"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "s1dpack: huge.c: kann nicht geoeffnet werden\n");
    EXPECT_FALSE(std::filesystem::exists("huge.png"));
}

// The halves of a C pair from two runs (a program killed between their
// renames): the source checks the hash of another header, or the header has
// none. A pair from before the hash has neither and still decodes; a header
// changed by hand decodes with a note.
TEST_F(s1dpack, decoding_a_c_pair_refuses_halves_of_different_runs)
{
    write_file("small.bmp", make_bmp({.rows = worked_example}));
    write_file("large.bmp", make_bmp({.rows = ramp_rows(9, 3)}));
    ASSERT_EQ(run({"image", "-f", "c", "-n", "pic", "-o", "small.c", "small.bmp"}).status, 0);
    ASSERT_EQ(run({"image", "-f", "c", "-n", "pic", "-o", "large.c", "large.bmp"}).status, 0);
    const std::string small_c = file_bytes("small.c");
    const std::string small_h = file_bytes("small.h");
    const std::string large_h = file_bytes("large.h");
    // Each half without its mark, as a pair made before it was.
    const auto without_line_holding = [](std::string text, const std::string& mark) {
        const std::size_t at = text.find(mark);
        if (at == std::string::npos) return text;
        const std::size_t start = text.rfind('\n', at) + 1;
        text.erase(start, text.find('\n', at) + 1 - start);
        return text;
    };
    const std::string old_h = without_line_holding(small_h, "#define PIC_HEADER_HASH");
    const std::size_t check = small_c.find("\n/* The header this source was made with");
    ASSERT_NE(check, std::string::npos);
    const std::string old_c = small_c.substr(0, check);
    std::string edited_h = small_h;
    edited_h.replace(edited_h.find("made by s1dpack"), 15, "made by hand...");

    const std::string mismatch =
        "s1dpack: pair.c: gehoert nicht zu pair.h (verschiedene Laeufe); beide neu erzeugen\n";
    struct pair_case {
        const char* what;
        const std::string& source;
        const std::string& header;
        int status;
        std::string err;
    };
    const pair_case cases[] = {
        {"one run", small_c, small_h, 0, ""},
        {"new source, other header", small_c, large_h, 1, mismatch},
        {"new source, header without hash", small_c, old_h, 1, mismatch},
        {"source without check, new header", old_c, small_h, 1, mismatch},
        {"both from before the hash", old_c, old_h, 0, ""},
        {"header changed by hand", small_c, edited_h, 0,
         "s1dpack: pair.h: Hinweis: nach s1dpack geaendert (HEADER_HASH passt nicht zum Text)\n"},
    };
    for (const pair_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("pair.c", c.source);
        write_file("pair.h", c.header);
        std::filesystem::remove("pair.png");
        const run_result decoded = run({"decode", "-o", "pair.png", "pair.c"});
        EXPECT_EQ(decoded.status, c.status);
        EXPECT_EQ(decoded.err, c.err);
        EXPECT_EQ(std::filesystem::exists("pair.png"), c.status == 0);
    }
}

// A bin set (the bytes and their preview) carries a manifest of its files;
// decode refuses the bytes when any file of the set is another run's, and
// reads bytes without a manifest as before.
TEST_F(s1dpack, decoding_bin_bytes_refuses_a_set_of_different_runs)
{
    const std::vector<std::string> files = {"p.bin", "p.png", "p.bin.sum"};
    std::map<std::string, std::string> first;
    std::map<std::string, std::string> second;
    for (auto* run_files : {&first, &second}) {
        // Pictures of one size, so that only the manifest tells them apart.
        write_file("pic.bmp", make_bmp({.rows = run_files == &first ? worked_example : ramp_rows(6, 2)}));
        ASSERT_EQ(run({"image", "-f", "bin", "--preview", "p.png", "-o", "p.bin", "pic.bmp"}).status, 0);
        for (const std::string& name : files) (*run_files)[name] = file_bytes(name);
    }
    ASSERT_NE(first["p.bin"], second["p.bin"]);
    EXPECT_EQ(first["p.bin.sum"].substr(0, 14), "s1dpack set 1\n");
    const std::string refused =
        "s1dpack: p.bin: passt nicht zu p.bin.sum (Dateien verschiedener Laeufe); neu erzeugen\n";
    struct set_case {
        const char* what;
        const char* from_second;  // the file of the second run, the others of the first
        bool manifest;
        std::string err;
    };
    const set_case cases[] = {
        {"one run", "", true, ""},
        {"bytes of another run", "p.bin", true, refused},
        {"preview of another run", "p.png", true, refused},
        {"manifest of another run", "p.bin.sum", true, refused},
        {"no manifest", "", false, ""},
    };
    for (const set_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : files)
            write_file(name, (name == c.from_second ? second : first)[name]);
        if (!c.manifest) std::filesystem::remove("p.bin.sum");
        const run_result decoded = run({"decode", "--width", "6", "--height", "2", "-o", "d.png", "p.bin"});
        EXPECT_EQ(decoded.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(decoded.err, c.err);
    }
}

}  // namespace
