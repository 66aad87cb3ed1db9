#include "system/output_file.h"
#include "tests/test_support.h"

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cinttypes>
#include <future>
#include <thread>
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

// Leftovers of any target, in the directory swept and nowhere else; names
// that only look like ours stay.
TEST_F(replacing_outputs, a_sweep_removes_every_leftover_of_ours_in_its_directory_and_nothing_else)
{
    fs::create_directory("gen");
    const std::vector<std::string> leftovers = {temporary_of("a.c", 0), temporary_of("b.h", 7),
                                                temporary_of("c.png", 99)};  // the last of 100 tries
    const std::vector<std::string> foreign = {
        "notes.tmp",
        ".s1d-cbf29ce484222325-0.txt",    // another extension
        ".s1d-CBF29CE484222325-0.tmp",    // upper-case digits
        ".s1d-cbf29ce48422232-0.tmp",     // 15 digits
        ".s1d-cbf29ce484222325-01.tmp",   // an index std::to_string never writes
        ".s1d-cbf29ce484222325-100.tmp",  // past the tries
        ".s1d-cbf29ce484222325--1.tmp",
    };
    for (const std::string& name : leftovers) write_file(fs::path("gen") / name, "cut short");
    for (const std::string& name : foreign) write_file(fs::path("gen") / name, "someone else's");
    write_file(temporary_of("here.c", 0), "in another directory");
    remove_abandoned_temporaries("gen");
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator("gen")) kept.push_back(entry.path().filename().string());
    std::vector<std::string> expected = foreign;
    std::sort(kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(files_here(), (std::vector<std::string>{temporary_of("here.c", 0), "gen"}));
    remove_abandoned_temporaries("");
    EXPECT_EQ(files_here(), std::vector<std::string>{"gen"});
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

TEST_F(replacing_outputs, a_sweep_keeps_a_temporary_file_a_writer_holds)
{
    // The lock held here stands for a writer of another target at work in
    // another process.
    write_file(temporary_of("a.c", 0), "being written");
    write_file(temporary_of("b.c", 0), "left by a dead run");
    const int held = open(temporary_of("a.c", 0).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    remove_abandoned_temporaries("");
    EXPECT_EQ(files_here(), std::vector<std::string>{temporary_of("a.c", 0)});
    EXPECT_EQ(file_bytes(temporary_of("a.c", 0)), "being written");
    close(held);
    remove_abandoned_temporaries("");
    EXPECT_EQ(files_here(), std::vector<std::string>{});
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

// A text written in many pieces is compared piece by piece: the target's
// equal start, copied once a piece differs, and the pieces after it make
// the new file.
TEST_F(replacing_outputs, a_text_in_many_pieces_replaces_its_target_only_where_it_differs)
{
    std::string text;
    for (int line = 0; line < 20000; ++line) text += "line " + std::to_string(line) + "\n";
    std::string middle_changed = text;
    middle_changed[text.size() / 2] = '#';
    struct {
        const char* comment;
        std::string previous;
        bool untouched;
    } const cases[] = {
        {"the same text", text, true},
        {"one byte in the middle differs, past several writes", middle_changed, false},
        {"the target holds the text and more", text + "line 20000\n", false},
        {"the target holds the first half", text.substr(0, text.size() / 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        // The target as this system's text files hold it (CR LF on Windows).
        make_old("t.c", with_platform_eol(c.previous));
        const file_identity before = identity_of("t.c");
        const output_job pieces = text_output("t.c", [&text](text_writer& out) {
            for (std::size_t at = 0; at < text.size(); at += 1000)
                out.put(std::string_view(text).substr(at, 1000));
        });
        EXPECT_EQ(write_outputs({pieces}).result, write_result::written);
        // Compared whole: a failing EXPECT_EQ would diff 200 KB texts.
        EXPECT_TRUE(file_bytes("t.c") == with_platform_eol(text));
        EXPECT_EQ(identity_of("t.c") == before, c.untouched);
        EXPECT_EQ(files_here(), std::vector<std::string>{"t.c"});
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
