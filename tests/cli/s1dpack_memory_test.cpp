#include "cli/s1dpack.h"
#include "tests/bmp_builder.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using s1dpack_memory = in_scratch_dir;

// Runs s1dpack on `args` with the address space limited to what the process
// maps now and `room` more; exits 0 when it ends with status 1 and `expected`
// on standard error, and 1 otherwise.
[[noreturn]] void run_with_room(const std::vector<std::string>& args, std::uint64_t room,
                                const std::string& expected)
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages)) std::_Exit(2);
    const auto mapped = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{static_cast<rlim_t>(mapped + room), static_cast<rlim_t>(mapped + room)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    std::FILE* in = std::fopen("/dev/null", "rb");
    std::FILE* out = std::fopen("/dev/null", "wb");
    std::ostringstream err;
    const int status = run_s1dpack(args, {in, out, err});
    std::_Exit(status == 1 && err.str() == expected ? 0 : 1);
}

// Memory that runs out at any step, in the reader or after it, refuses the
// picture with the German text naming it, status 1; never an exception that
// ends the program. 8192 x 8192 pixels of 1 bit: an 8 MiB file whose RGB
// bytes take 192 MiB and its cells 128 MiB, about 320 MiB at the peak; with
// 64 MiB the reader runs out, with 256 and 288 MiB a later step.
// (Not under AddressSanitizer, which reserves terabytes of address space.)
TEST_F(s1dpack_memory, running_out_of_memory_refuses_the_picture)
{
    write_file("big.bmp", make_bmp({.width = 8192,
                                    .height = 8192,
                                    .bit_count = 1,
                                    .palette = {{0, 0, 0}, {255, 255, 255}},
                                    .pixels = std::string(std::size_t{1024} * 8192, '\0')}));
    const std::string expected = "s1dpack: big.bmp: nicht genug Speicher fuer das Bild\n";
    for (const std::uint64_t room_mib : {64u, 256u, 288u}) {
        SCOPED_TRACE(std::to_string(room_mib) + " MiB");
        for (const char* format : {"bin", "c"}) {
            EXPECT_EXIT(
                run_with_room({"image", "-f", format, "-o", "big.out", "big.bmp"}, room_mib << 20, expected),
                ::testing::ExitedWithCode(0), "");
        }
    }
}

}  // namespace
#endif
