#include "tests/cli/cli_run.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using end_of_options = in_scratch_dir;

// "--" ends the options, as in every POSIX tool: a file whose name begins
// with '-' can be given as it is.
TEST_F(end_of_options, takes_every_argument_after_it_as_an_input)
{
    write_file("-x.bmp", make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
    struct dash_case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const dash_case cases[] = {
        {{"image", "-l", "2", "--", "-x.bmp"}, 0, ""},
        {{"image", "--", "-x.bmp"}, 0, ""},
        // After "--" an option is a file name too.
        {{"image", "--", "-x.bmp", "-l"}, 1, "s1dpack: -l: kann nicht geoeffnet werden\n"},
        {{"image", "-l", "2", "-x.bmp"},
         2,
         "s1dpack: unbekannte Option oder ueberzaehliges Argument: -x.bmp\n" + kHelpLine},
        {{"image", "--"}, 2, "s1dpack: kein Eingabebild angegeben\n" + kHelpLine},
    };
    for (const dash_case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::filesystem::remove("-x.c");
        const cli_run result = run_cli(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(std::filesystem::exists("-x.c"), c.status != 2);
    }
}

}  // namespace
