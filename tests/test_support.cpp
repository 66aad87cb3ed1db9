#include "tests/test_support.h"

#include "app/menu.h"
#include "console/console_input.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <sys/resource.h>
#include <csignal>
#endif

std::string with_platform_eol(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += kEol;
        } else {
            out += c;
        }
    }
    return out;
}

void in_scratch_dir::SetUp()
{
    previous_ = std::filesystem::current_path();
    std::random_device random;
    scratch_ = std::filesystem::temp_directory_path() / ("s1dconv-test-" + std::to_string(random()));
    std::filesystem::create_directories(scratch_);
    std::filesystem::current_path(scratch_);
}

void in_scratch_dir::TearDown()
{
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

std::string run_dialogue(std::string_view input)
{
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    console_input console_in(in, out);
    EXPECT_EQ(run_menu(console_in, out), 0);
    return out.str();
}

std::string file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> files_here()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void write_file(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

#ifndef _WIN32
void with_file_size_limit(std::uint64_t bytes, const std::function<void()>& body)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the limit the kernel sends SIGXFSZ; ignored, the write fails instead.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
}
#endif

namespace {

void put_le(std::string& out, std::size_t at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

std::string make_bmp(const bmp_fields& f)
{
    const std::size_t height = f.rows.size();
    const std::size_t width = height == 0 ? 0 : f.rows[0].size();
    std::string bmp(54 + f.gap, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    put_le(bmp, 10, static_cast<std::uint64_t>(f.off_bits.value_or(54 + f.gap)), 4);
    put_le(bmp, 14, 40, 4);
    put_le(bmp, 18, static_cast<std::uint64_t>(f.width.value_or(static_cast<std::int64_t>(width))), 4);
    const auto rows = static_cast<std::int64_t>(height);
    put_le(bmp, 22, static_cast<std::uint64_t>(f.height.value_or(f.top_down ? -rows : rows)), 4);
    put_le(bmp, 26, 1, 2);
    put_le(bmp, 28, f.bit_count, 2);
    put_le(bmp, 30, f.compression, 4);

    for (std::size_t stored = 0; stored < height; ++stored) {
        const auto& row = f.rows[f.top_down ? stored : height - 1 - stored];
        for (const rgb& p : row) {
            bmp += static_cast<char>(p.b);
            bmp += static_cast<char>(p.g);
            bmp += static_cast<char>(p.r);
        }
        if (stored + 1 < height || f.last_row_fill) bmp.append((4 - width * 3 % 4) % 4, '\0');
    }
    put_le(bmp, 2, bmp.size(), 4);
    if (f.cut_to < bmp.size()) bmp.resize(f.cut_to);
    return bmp;
}

std::vector<std::vector<rgb>> plain_rows(int width, int height, rgb colour)
{
    return std::vector<std::vector<rgb>>(static_cast<std::size_t>(height),
                                         std::vector<rgb>(static_cast<std::size_t>(width), colour));
}
