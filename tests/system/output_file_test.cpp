#include "system/output_file.h"
#include "tests/test_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// --- output files that replace their target whole ---------------------------------

using output_files = in_scratch_dir;

// A job that writes `text`, then reports success unless `fails`.
output_job job(std::string path, std::string text, bool fails = false, bool as_text = true)
{
    return {std::move(path), as_text, [text, fails](std::FILE* file) {
                std::fputs(text.c_str(), file);
                return !fails;
            }};
}

bool same_outcome(const outputs_written& a, const outputs_written& b)
{
    return a.result == b.result && a.failed_path == b.failed_path;
}

std::vector<std::string> temporaries_here()
{
    std::vector<std::string> names;
    for (const std::string& name : files_here()) {
        if (name.starts_with('.')) names.push_back(name);
    }
    return names;
}

TEST_F(output_files, a_set_replaces_its_targets_only_when_all_are_written)
{
    write_file("a.c", "old c");
    write_file("a.h", "old h");
    std::string source_while_header_written;
    std::vector<std::string> temporaries_while_header_written;
    const std::vector<output_job> jobs = {
        job("a.c", "new c\n"),
        {"a.h", true,
         [&](std::FILE* file) {
             source_while_header_written = file_bytes("a.c");
             temporaries_while_header_written = temporaries_here();
             return std::fputs("new h\n", file) >= 0;
         }},
        job("a.bin", "raw\n", false, false),
    };
    EXPECT_TRUE(same_outcome(write_outputs(jobs), {}));
    EXPECT_EQ(source_while_header_written, "old c");
#ifdef _WIN32
    // Both in the directory of their targets, hidden by a leading dot.
    ASSERT_EQ(temporaries_while_header_written.size(), 2u);
    for (const std::string& name : temporaries_while_header_written)
        EXPECT_TRUE(name.ends_with(".tmp")) << name;
#else
    // Unnamed until they replace their targets.
    EXPECT_EQ(temporaries_while_header_written, std::vector<std::string>{});
#endif
    EXPECT_EQ(file_bytes("a.c"), with_platform_eol("new c\n"));
    EXPECT_EQ(file_bytes("a.h"), with_platform_eol("new h\n"));
    EXPECT_EQ(file_bytes("a.bin"), "raw\n");  // binary: the line end as written
    EXPECT_EQ(files_here(), (std::vector<std::string>{"a.bin", "a.c", "a.h"}));
}

TEST_F(output_files, a_target_made_by_someone_else_while_it_is_written_is_replaced)
{
    // Missing when the writing began, there when the file is complete: the
    // new file still takes its place, whole, and nothing is left beside it.
    const std::vector<output_job> jobs = {
        {"late.c", true,
         [](std::FILE* file) {
             write_file("late.c", "someone else's");
             return std::fputs("ours\n", file) >= 0;
         }},
    };
    EXPECT_TRUE(same_outcome(write_outputs(jobs), {}));
    EXPECT_EQ(file_bytes("late.c"), with_platform_eol("ours\n"));
    EXPECT_EQ(files_here(), (std::vector<std::string>{"late.c"}));
}

TEST_F(output_files, a_failing_set_leaves_every_previous_file_and_no_temporary)
{
    write_file("a.c", "old c");
    write_file("a.h", "old h");
    write_file("ro.h", "old ro");
    std::filesystem::create_directory("dir.h");
    using std::filesystem::perms;
    std::filesystem::permissions("ro.h", perms::owner_read | perms::group_read | perms::others_read);
    struct {
        const char* comment;
        std::vector<output_job> jobs;
        outputs_written expected;
    } const cases[] = {
        {"the header's write fails",
         {job("a.c", "new c"), job("a.h", "new h", true)},
         {write_result::write_failed, "a.h"}},
        {"the source's write fails",
         {job("a.c", "new c", true), job("a.h", "new h")},
         {write_result::write_failed, "a.c"}},
        {"the header is a directory",
         {job("a.c", "new c"), job("dir.h", "new h")},
         {write_result::open_failed, "dir.h"}},
        {"the header is read-only",
         {job("a.c", "new c"), job("ro.h", "new h")},
         {write_result::open_failed, "ro.h"}},
        {"the header's directory is missing",
         {job("a.c", "new c"), job("none/a.h", "new h")},
         {write_result::open_failed, "none/a.h"}},
        {"more files than can be pending at once",
         std::vector<output_job>(kMaxPendingOutputs + 1, job("a.c", "new c")),
         {write_result::open_failed, "a.c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const outputs_written outcome = write_outputs(c.jobs);
        EXPECT_EQ(outcome.result, c.expected.result);
        EXPECT_EQ(outcome.failed_path, c.expected.failed_path);
        EXPECT_EQ(file_bytes("a.c"), "old c");
        EXPECT_EQ(file_bytes("a.h"), "old h");
        EXPECT_EQ(file_bytes("ro.h"), "old ro");
        EXPECT_EQ(files_here(), (std::vector<std::string>{"a.c", "a.h", "dir.h", "ro.h"}));
    }
    std::filesystem::permissions("ro.h", perms::owner_write, std::filesystem::perm_options::add);
}

#ifndef _WIN32
TEST_F(output_files, a_write_failing_half_way_leaves_the_previous_files)
{
    struct {
        const char* comment;
        std::vector<output_job> jobs;
        std::string failed_path;
    } const cases[] = {
        {"one file", {job("a.c", std::string(20000, 'c'))}, "a.c"},
        {"the second of a pair", {job("a.c", "new c"), job("a.h", std::string(20000, 'h'))}, "a.h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        write_file("a.c", "old c");
        write_file("a.h", "old h");
        // The limit stops the file at 10000 bytes, as a full disk would.
        expect_in_child_with_file_size_limit(10000, [&] {
            const outputs_written outcome = write_outputs(c.jobs);
            return outcome.result == write_result::write_failed && outcome.failed_path == c.failed_path;
        });
        EXPECT_EQ(file_bytes("a.c"), "old c");
        EXPECT_EQ(file_bytes("a.h"), "old h");
        EXPECT_EQ(files_here(), (std::vector<std::string>{"a.c", "a.h"}));
    }
}

TEST_F(output_files, keep_the_permission_bits_of_the_file_they_replace)
{
    const mode_t umask_now = umask(0);
    umask(umask_now);
    using std::filesystem::perms;
    for (const perms mode : {perms{0600}, perms{0640}, perms{0755}, perms{0666}}) {
        SCOPED_TRACE(static_cast<int>(mode));
        write_file("a.c", "old c");
        std::filesystem::permissions("a.c", mode);
        EXPECT_TRUE(same_outcome(write_outputs({job("a.c", "new c")}), {}));
        EXPECT_EQ(file_bytes("a.c"), "new c");
        EXPECT_EQ(std::filesystem::status("a.c").permissions(), mode);
    }
    // A new file gets what the umask leaves of rw-rw-rw-.
    EXPECT_TRUE(same_outcome(write_outputs({job("new.c", "new")}), {}));
    EXPECT_EQ(std::filesystem::status("new.c").permissions(), static_cast<perms>(0666 & ~umask_now));
}

TEST_F(output_files, keep_the_owner_of_the_file_they_replace_when_run_as_root)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    write_file("a.c", "old c");
    ASSERT_EQ(chown("a.c", 4321, 8765), 0);
    EXPECT_TRUE(same_outcome(write_outputs({job("a.c", "new c")}), {}));
    struct stat status {};
    ASSERT_EQ(stat("a.c", &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 8765u);
}

TEST_F(output_files, replace_the_file_a_symbolic_link_names_and_keep_the_link)
{
    std::filesystem::create_directory("sub");
    write_file("sub/real.c", "old real");
    std::filesystem::create_symlink("sub/real.c", "link.c");
    std::filesystem::create_symlink("link.c", "link-to-link.c");
    std::filesystem::create_symlink("sub/fresh.c", "dangling.c");
    struct {
        const char* comment;
        std::string written, replaced;
    } const cases[] = {
        {"a link", "link.c", "sub/real.c"},
        {"a link to a link", "link-to-link.c", "sub/real.c"},
        {"a link to no file yet", "dangling.c", "sub/fresh.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_TRUE(same_outcome(write_outputs({job(c.written, c.comment)}), {}));
        EXPECT_EQ(file_bytes(c.replaced), c.comment);
        EXPECT_TRUE(std::filesystem::is_symlink(c.written));
    }
    EXPECT_EQ(std::filesystem::read_symlink("link.c"), "sub/real.c");
    EXPECT_EQ(files_here(), (std::vector<std::string>{"dangling.c", "link-to-link.c", "link.c", "sub"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("sub"), {}), 2);  // real.c, fresh.c
}

// Writes a pair; the signal comes while the second file is written.
void write_pair_interrupted_by(int signal)
{
    const std::vector<output_job> jobs = {
        job("a.h", "new h"),
        {"a.c", true, [signal](std::FILE*) { return std::raise(signal) == 0; }},
    };
    write_outputs(jobs);
    std::_Exit(0);
}

TEST_F(output_files, an_interrupt_removes_the_temporary_file_and_sets_the_status)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        write_file("a.c", "old c");
        EXPECT_EXIT(write_pair_interrupted_by(signal), ::testing::ExitedWithCode(128 + signal), "");
        EXPECT_EQ(file_bytes("a.c"), "old c");
        EXPECT_EQ(files_here(), (std::vector<std::string>{"a.c"}));
    }
}
#endif
}  // namespace
