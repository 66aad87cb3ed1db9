#include "tests/test_support.h"

#include <string>

namespace {

// The dialogue's texts, written out as the user sees them.
const std::string banner = "\n\n - S1D13700 Font / BMP - \n\n-----------------------------";
const std::string menu =
    "\n\n  Menue-Auswahl:\n\n"
    "- a) Font fuer 1bpp / 2bpp Format konvertieren\n"
    "- b) 2bpp (4-Graustufen) Bild als C-Array generieren\n\n"
    "- c)  Exit\n\n"
    "  Eingabe (a, b, c):";
const std::string separators = "-----------------------------\n-----------------------------\n";
const std::string quit = "\n  Programm wird beendet\n" + separators;
const std::string wrong = "\n\n  Falsche Eingabe!\n" + separators;
const std::string font = "\n\n  Font wird umgewandelt\n" + separators;
const std::string path_prompt =
    "\n\n  Pfad / Datei-Name des Bildes\n  (max. 256 Zeichen | BMP-Format | 24Bit):";
const std::string load_failed = "  Fehler beim Laden des Bildes\n  Programm wird geschlossen\n";

using dialogue = in_scratch_dir;

TEST_F(dialogue, answers_every_kind_of_choice)
{
    struct {
        const char* comment;
        std::string input;
        std::string output;  // after the banner
        std::vector<std::string> files;
    } const cases[] = {
        {"quit", "c\n", menu + quit, {}},
        {"end of input at the menu ends the tool as 'c' does", "", menu + quit, {}},
        {"quit without a line end", "c", menu + quit, {}},
        {"choices are case-sensitive", "A\nc\n", menu + wrong + menu + quit, {}},
        {"Enter alone: the next line's first character is dropped, the rest discarded",
         "\nc\nc\n",
         menu + wrong + menu + quit,
         {}},
        {"font export", "a\nc\n", menu + font + menu + quit, {"example.txt"}},
        {"'ab' acts on 'a', the 'b' is dropped", "ab\nc\n", menu + font + menu + quit, {"example.txt"}},
        {"the rest of a line never becomes the next choice", "xcc\nc\n", menu + wrong + menu + quit, {}},
        {"end of input after 'a'", "a", menu + font + menu + quit, {"example.txt"}},
        {"end of input at the path prompt", "b\n", menu + path_prompt + separators + menu + quit, {}},
        {"path on the choice line, after a blank",
         "b nix.bmp\n\nc\n",
         menu + path_prompt + load_failed + separators + menu + quit,
         {}},
        {"a missing picture waits for Enter, then the menu goes on",
         "b\nnix.bmp\n\nc\n",
         menu + path_prompt + load_failed + separators + menu + quit,
         {}},
        {"end of input where Enter is awaited",
         "b\nnix.bmp\n",
         menu + path_prompt + load_failed + separators + menu + quit,
         {}},
        // 255 characters become the path; one of the other 45 is the Enter
        // of the load failure, the rest is discarded and never a choice.
        {"an overlong path",
         "b\n" + std::string(300, 'c') + "\nc\n",
         menu + path_prompt + load_failed + separators + menu + quit,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(run_dialogue(c.input), banner + c.output);
        EXPECT_EQ(files_here(), c.files);
        std::filesystem::remove("example.txt");
    }
}

TEST_F(dialogue, choice_b_followed_directly_by_the_path_loses_its_first_letter)
{
    write_file("ild.bmp", make_bmp({.rows = plain_rows(4, 1, {0, 0, 0})}));
    EXPECT_EQ(
        run_dialogue("bbild.bmp\n2\nc\n"),
        banner + menu + path_prompt +
            "\n\n  Menue - Anzahl der Graustufen \n\n - 0) monochromes BMP erstellen\n - 1) eine Graustufe\n"
            " - 2) zwei Graustufen\n\n  Geben Sie die gewuenschte Graustufenanzahl ein:"
            "\n\n  Ausgabe der Daten......abgeschlossen\n" +
            separators + menu + quit);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"ild.bmp", "ild.c"}));
}

TEST_F(dialogue, font_export_writes_the_same_file_twice)
{
    run_dialogue("a\nc\n");
    const std::string first = file_bytes("example.txt");
    run_dialogue("a\na\nc\n");
    EXPECT_EQ(file_bytes("example.txt"), first);
    EXPECT_TRUE(
        first.starts_with(with_platform_eol("This is a line.\nThis is another line.\n\n\nArray [] = {\n")));
}

TEST_F(dialogue, reports_an_unwritable_font_file_on_the_separator_line)
{
    std::filesystem::create_directory("example.txt");
    EXPECT_EQ(run_dialogue("a\nc\n"),
              banner + menu + "\n\n  Font wird umgewandelt\nUnable to open file" + separators + menu + quit);
}

}  // namespace
