#include "cli/cli_io.h"
#include "tests/cli/cli_fixtures.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

using cli_io = in_scratch_dir;

// A picture without pixels has no bytes to write, and a span of none may
// have no buffer: the file is made empty, to a file as to standard output.
// (The asan leg stops at fwrite given no buffer, even for no bytes.)
TEST_F(cli_io, an_output_of_no_bytes_is_an_empty_file)
{
    std::ostringstream err;
    const cli_streams streams{stdin, stdout, err};
    EXPECT_TRUE(write_made({binary_file("direct.bin", {})}, streams));
    EXPECT_EQ(file_bytes("direct.bin"), "");

    write_file("stdin.bin", "");
    for (const bmp_fields& fields :
         {bmp_fields{.width = 0, .height = 4}, bmp_fields{.width = 4, .height = 0}}) {
        write_file("empty.bmp", make_bmp(fields));
        for (const char* output : {"empty.bin", "-"}) {
            SCOPED_TRACE(output);
            std::FILE* in = std::fopen("stdin.bin", "rb");
            std::FILE* out = std::fopen("stdout.bin", "wb");
            std::ostringstream messages;
            const std::vector<std::string> args{"image", "-f", "bin", "-o", output, "empty.bmp"};
            const int status = run_s1dpack(args, {in, out, messages});
            std::fclose(in);
            std::fclose(out);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(messages.str(), "");
            EXPECT_EQ(file_bytes(std::string(output) == "-" ? "stdout.bin" : output), "");
        }
    }
    EXPECT_EQ(err.str(), "");
}

}  // namespace
