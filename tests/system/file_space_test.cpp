#include "system/output_file.h"
#include "tests/test_support.h"

#include <cstdint>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// --- room set aside for a file before it is written ----------------------------------

using reserved_space = in_scratch_dir;

TEST_F(reserved_space, leaves_the_file_as_written_and_gives_back_what_it_did_not_use)
{
    std::FILE* file = std::fopen("out.txt", "wb");  // binary: the text as put
    ASSERT_NE(file, nullptr);
    text_writer out(file);
    out.reserve(std::uint64_t{64} << 20);
    const std::string line(999, 'x');
    std::string text;
    for (int i = 0; i < 100; ++i) {
        out.put(line + '\n');
        text += line + '\n';
    }
    ASSERT_TRUE(out.finish());
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_EQ(file_bytes("out.txt"), text);
#ifndef _WIN32
    // No more than a little beyond the text stays taken on the disk.
    struct stat status {};
    ASSERT_EQ(stat("out.txt", &status), 0);
    EXPECT_LT(std::uint64_t(status.st_blocks) * 512, std::uint64_t{1} << 20);
#endif
}
}  // namespace
