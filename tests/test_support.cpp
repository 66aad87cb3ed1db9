#include "tests/test_support.h"

#include "app/menu.h"
#include "console/console_input.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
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

void expect_in_child_with_file_size_limit(std::uint64_t bytes, const std::function<bool()>& body)
{
    EXPECT_EXIT(
        {
            bool passed = false;
            with_file_size_limit(bytes, [&] { passed = body(); });
            std::_Exit(passed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

std::string bytes_written_by(const std::function<bool(std::FILE*)>& write)
{
    // A file of its own name, not std::tmpfile(): under Wine, test programs
    // run side by side can be handed the same temporary file, and one reads
    // back what another wrote.
    std::random_device random;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("s1dconv-written-" + std::to_string(random()) + "-" + std::to_string(now));
    std::string bytes;
    {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "w+b"),
                                                                   std::fclose);
        EXPECT_TRUE(file && write(file.get()));
        if (file) {
            std::rewind(file.get());
            char block[4096];
            for (std::size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0;)
                bytes.append(block, got);
        }
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return bytes;
}

std::string text_written_by(const std::function<void(text_writer&)>& put)
{
    return bytes_written_by([&](std::FILE* file) {
        text_writer out(file);
        put(out);
        return out.finish();
    });
}
