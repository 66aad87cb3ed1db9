// Replacing outputs: what runs that died left beside a target, two writers
// of one target at once, names as long as the system takes, outputs that
// are unchanged, devices and pipes, and the reasons of failures.

#include "system/output_file.h"
#include "tests/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using replacing_outputs = in_scratch_dir;

// The temporary name a run gives the target `file_name` at its `index`th
// try, worked out here on its own: ".s1d-", the 64-bit FNV-1a hash of the
// name in 16 hexadecimal digits, "-", the index, ".tmp".
std::string temporary_of(const std::string& file_name, int index)
{
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : file_name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
    return ".s1d-" + std::string(digits) + "-" + std::to_string(index) + ".tmp";
}

output_job bytes_job(std::string path, std::string bytes)
{
    return {std::move(path), false, [bytes = std::move(bytes)](std::FILE* file) {
                return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            }};
}

outputs_written write_one(const std::string& path, const std::string& bytes)
{
    return write_outputs({bytes_job(path, bytes)});
}

TEST(temporary_names, are_short_and_of_one_length_whatever_the_target)
{
    // The model above against a hash worked out by hand for the empty name:
    // FNV-1a's offset basis itself.
    EXPECT_EQ(temporary_of("", 0), ".s1d-cbf29ce484222325-0.tmp");
    EXPECT_EQ(temporary_of("a", 3), ".s1d-af63dc4c8601ec8c-3.tmp");
    EXPECT_EQ(temporary_of(std::string(255, 'x'), 0).size(), temporary_of("x.c", 0).size());
}

TEST_F(replacing_outputs, what_dead_runs_left_beside_the_target_is_removed_by_the_next_write)
{
    struct {
        const char* comment;
        bool target_exists;
    } const cases[] = {{"the target is replaced", true}, {"the target is new", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        fs::remove("t.c");
        if (c.target_exists) write_file("t.c", "old");
        // Two writers of t.c were killed, one while another was at work.
        write_file(temporary_of("t.c", 0), "cut short");
        write_file(temporary_of("t.c", 1), "cut short too");
        // Beside another target: that target's next write removes it.
        write_file(temporary_of("u.c", 0), "someone else's");
        EXPECT_EQ(write_one("t.c", "new").result, write_result::written);
        EXPECT_EQ(file_bytes("t.c"), "new");
        EXPECT_EQ(files_here(), (std::vector<std::string>{temporary_of("u.c", 0), "t.c"}));
        fs::remove(temporary_of("u.c", 0));
    }
}

TEST_F(replacing_outputs, two_writers_of_one_target_at_once_both_complete_and_leave_nothing)
{
    // The first is still writing while the second writes the same target
    // from start to end: the second must take the first one's temporary file
    // for a live one, not for what a dead run left.
    write_file("t.c", "old");
    std::promise<void> second_done;
    std::shared_future<void> second_done_seen = second_done.get_future().share();
    std::future<outputs_written> first = std::async(std::launch::async, [&] {
        return write_outputs({{"t.c", false, [&](std::FILE* file) {
                                   second_done_seen.wait();
                                   return std::fputs("first", file) >= 0;
                               }}});
    });
    // The first has begun when its temporary file exists; where files are
    // unnamed, there is no name to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const outputs_written second = write_one("t.c", "second");
    second_done.set_value();
    EXPECT_EQ(second.result, write_result::written);
    EXPECT_EQ(first.get().result, write_result::written);
    EXPECT_EQ(file_bytes("t.c"), "first");
    EXPECT_EQ(files_here(), std::vector<std::string>{"t.c"});
}

#ifndef _WIN32
TEST_F(replacing_outputs, a_temporary_file_its_writer_holds_is_never_removed)
{
    // A writer locks its temporary file for as long as the file has a name;
    // a lock held here stands for a writer at work in another process.
    write_file("t.c", "old");
    write_file(temporary_of("t.c", 0), "being written");
    write_file(temporary_of("t.c", 1), "left by a dead run");
    const int held = open(temporary_of("t.c", 0).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(write_one("t.c", "new").result, write_result::written);
    EXPECT_EQ(file_bytes("t.c"), "new");
    EXPECT_EQ(file_bytes(temporary_of("t.c", 0)), "being written");
    EXPECT_EQ(files_here(), (std::vector<std::string>{temporary_of("t.c", 0), "t.c"}));
    close(held);
}

TEST_F(replacing_outputs, a_target_is_replaced_wherever_it_could_be_made)
{
    // PATH_MAX of Linux is 4096 with the terminator; NAME_MAX is 255. Neither
    // leaves room for a temporary name made longer than the target's.
    const std::string here = fs::current_path().string() + "/";
    std::string directory = here;
    while (directory.size() < 4093 - 300) directory += std::string(200, 'd') + "/";
    fs::create_directories(directory);
    struct {
        const char* comment;
        std::string path;
    } const cases[] = {
        {"a path of 4093 bytes", directory + std::string(4093 - directory.size(), 'p')},
        {"a name of 255 bytes", here + std::string(253, 'n') + ".c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        ASSERT_EQ(write_one(c.path, "first").result, write_result::written);
        const outputs_written second = write_one(c.path, "second");
        EXPECT_EQ(second.result, write_result::written);
        EXPECT_EQ(second.error, file_error::none);
        EXPECT_EQ(file_bytes(c.path), "second");
        for (const auto& entry : fs::directory_iterator(fs::path(c.path).parent_path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".s1d-"));
        fs::remove(c.path);
    }
}
#endif

// The identity of a file as the system keeps it: a file replaced is a new
// one, even with the same bytes and time stamp.
struct file_identity {
    fs::file_time_type modified;
    std::uint64_t inode = 0;
    bool operator==(const file_identity&) const = default;
};

file_identity identity_of(const std::string& path)
{
    file_identity identity{fs::last_write_time(path)};
#ifndef _WIN32
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) identity.inode = status.st_ino;
#endif
    return identity;
}

void make_old(const std::string& path, const std::string& bytes)
{
    write_file(path, bytes);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
}

TEST_F(replacing_outputs, an_output_equal_to_its_target_leaves_the_target_untouched)
{
    const std::string large(300 * 1024 + 17, 'x');
    std::string large_changed_at_end = large;
    large_changed_at_end.back() = 'y';
    std::string large_changed_in_first_block = large;
    large_changed_in_first_block[5] = 'y';
    struct {
        const char* comment;
        std::string previous;
        std::string written;
        bool untouched;
    } const cases[] = {
        {"the same bytes", "abc\n", "abc\n", true},
        {"the same size, the last byte differs", "abc\n", "abd\n", false},
        {"shorter", "abc\n", "ab", false},
        {"longer", "abc\n", "abc\nd", false},
        {"empty, as before", "", "", true},
        {"large and the same, over several blocks", large, large, true},
        {"large, only its last block differs", large, large_changed_at_end, false},
        {"large, its first block differs", large, large_changed_in_first_block, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        make_old("t.bin", c.previous);
        const file_identity before = identity_of("t.bin");
        EXPECT_EQ(write_one("t.bin", c.written).result, write_result::written);
        EXPECT_EQ(file_bytes("t.bin"), c.written);
        EXPECT_EQ(identity_of("t.bin") == before, c.untouched);
        EXPECT_EQ(files_here(), std::vector<std::string>{"t.bin"});
    }
}

TEST_F(replacing_outputs, of_a_pair_only_the_file_that_changed_is_replaced)
{
    // A header that stays as it was is not rewritten, so that the sources
    // including it are not compiled again.
    make_old("p.c", "old source");
    make_old("p.h", "the header");
    const file_identity header = identity_of("p.h");
    const file_identity source = identity_of("p.c");
    EXPECT_EQ(write_outputs({bytes_job("p.c", "new source"), bytes_job("p.h", "the header")}).result,
              write_result::written);
    EXPECT_EQ(file_bytes("p.c"), "new source");
    EXPECT_NE(identity_of("p.c"), source);
    EXPECT_EQ(identity_of("p.h"), header);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"p.c", "p.h"}));
}

TEST_F(replacing_outputs, each_failure_says_why)
{
    write_file("file", "");
    write_file("ro.c", "old");
    fs::create_directory("dir.c");
    fs::permissions("ro.c", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct {
        const char* comment;
        std::string path;
        write_result result;
        file_error error;
    } const cases[] = {
        {"its directory is missing", "none/t.c", write_result::open_failed, file_error::directory_missing},
        {"the target is a directory", "dir.c", write_result::open_failed, file_error::is_directory},
        {"the target is read-only", "ro.c", write_result::open_failed, file_error::read_only_file},
#ifndef _WIN32
        {"a file in the path", "file/t.c", write_result::open_failed, file_error::not_a_directory},
        {"a name of 256 bytes", std::string(256, 'n'), write_result::open_failed, file_error::name_too_long},
        {"the disk is full", "/dev/full", write_result::write_failed, file_error::disk_full},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const outputs_written outcome = write_one(c.path, "new");
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.failed_path, c.path);
        EXPECT_EQ(outcome.error, c.error);
    }
    EXPECT_EQ(file_bytes("ro.c"), "old");
    EXPECT_EQ(files_here(), (std::vector<std::string>{"dir.c", "file", "ro.c"}));
    fs::permissions("ro.c", fs::perms::owner_write, fs::perm_options::add);
}

#ifdef _WIN32
TEST_F(replacing_outputs, a_device_is_written_where_it_is)
{
    EXPECT_EQ(write_one("NUL", "gone").result, write_result::written);
    EXPECT_EQ(files_here(), std::vector<std::string>{});
}
#else
// Everything that can be read from `fd` until every writer has closed it.
std::string read_to_end(int fd)
{
    std::string got;
    char buffer[4096];
    ssize_t part = 0;
    while ((part = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(part));
    return got;
}

TEST_F(replacing_outputs, devices_and_pipes_are_written_where_they_are)
{
    EXPECT_EQ(write_one("/dev/null", "gone").result, write_result::written);

    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::future<std::string> from_fifo = std::async(std::launch::async, [] {
        const int fd = open("fifo", O_RDONLY);
        const std::string got = read_to_end(fd);
        close(fd);
        return got;
    });
    EXPECT_EQ(write_one("fifo", "through the fifo").result, write_result::written);
    EXPECT_EQ(from_fifo.get(), "through the fifo");
    EXPECT_TRUE(fs::is_fifo("fifo"));

    // A descriptor by name, as /dev/stdout is one: written where it stands
    // and left open for its owner.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string name = "/dev/fd/" + std::to_string(ends[1]);
    EXPECT_EQ(write_outputs({bytes_job(name, "first "), bytes_job(name, "second")}).result,
              write_result::written);
    EXPECT_EQ(write(ends[1], "!", 1), 1);
    close(ends[1]);
    EXPECT_EQ(read_to_end(ends[0]), "first second!");
    close(ends[0]);
    EXPECT_EQ(files_here(), std::vector<std::string>{"fifo"});
}
#endif

}  // namespace
