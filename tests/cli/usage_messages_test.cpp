#include "tests/cli/cli_run.h"

#include <string>
#include <vector>

namespace {

using usage_messages = in_scratch_dir;

// Each message names what the user typed, and the reason that stops the run.
TEST_F(usage_messages, name_what_was_typed)
{
    const std::string picture = make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})});
    const std::string squares = std::string(S1DCONV_TEST_DATA) + "/squares.ttf";
    struct message_case {
        std::string comment;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const message_case cases[] = {
        {"c from standard input without -o",
         {"image", "-f", "c", "-"},
         2,
         "s1dpack: ein Bild von der Standardeingabe braucht fuer --format c ein -o/--output DATEI.c\n" +
             kHelpLine},
        {"c to standard output, typed",
         {"image", "-f", "c", "-o", "-", "-"},
         2,
         "s1dpack: -o - (Standardausgabe) geht nur mit --format array oder bin\n" + kHelpLine},
        {"no command", {}, 2, "s1dpack: kein Befehl angegeben (image, font oder decode)\n" + kHelpLine},
        {"only missing characters",
         {"font", "--ttf", squares, "--size", "8", "--chars", "0x4E00"},
         1,
         "s1dpack: " + squares + ": Zeichen U+4E00 fehlt in der Schrift\n"},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.comment);
        const cli_run result = run_cli(c.args, picture);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
    }
}

}  // namespace
