#include "cli/cli_io.h"
#include "cli/s1dpack.h"
#include "tests/bmp_builder.h"
#include "tests/test_support.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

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
