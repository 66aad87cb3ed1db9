#include "tests/cli/cli_fixtures.h"

#include <filesystem>
#include <string>

namespace {

TEST_F(s1dpack, reads_standard_input_and_writes_standard_output)
{
    const std::string picture = make_bmp({.rows = worked_example});
    write_file("bild.bmp", picture);
    const std::string expected = menu_file_for("bild.bmp", 1);
    const run_result piped = run({"image", "-l", "3", "-"}, picture);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, expected);
    EXPECT_EQ(run({"image", "-l", "3", "-o", "-", "bild.bmp"}).out, expected);
    EXPECT_EQ(run({"image", "-l", "3", "-o", "piped.c", "-"}, picture).status, 0);
    EXPECT_EQ(file_bytes("piped.c"), expected);
}

#ifndef _WIN32
TEST_F(s1dpack, a_failed_write_is_reported_and_leaves_no_pair_half_written)
{
    write_file("big.bmp", make_bmp({.rows = plain_rows(400, 300, {1, 2, 3})}));
    run_result result{};
    with_file_size_limit(20000, [&] { result = run({"image", "-f", "c", "big.bmp"}); });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "s1dpack: big.c: kann nicht geschrieben werden: Datei waere zu gross\n");
    EXPECT_FALSE(std::filesystem::exists("big.c"));
    EXPECT_FALSE(std::filesystem::exists("big.h"));
}
#endif
}  // namespace
