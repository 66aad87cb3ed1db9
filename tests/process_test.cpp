// The real executable as a process: interrupted while it writes a large
// picture, and on a terminal. POSIX only: it sends signals and opens a
// pseudo-terminal.

#include "tests/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>  // forkpty
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using real_tool = in_scratch_dir;

constexpr auto kPatience = std::chrono::seconds(120);

// 8192 x 8192 black pixels: a header and 192 MiB of zeros, left sparse so that
// making it costs nothing. Its array file holds 100 MiB of "0xff, ", which
// takes the tool long enough to write that a test can act meanwhile.
void make_large_picture(const std::string& name)
{
    write_file(name, make_bmp({.width = 8192, .height = 8192}));
    std::filesystem::resize_file(name, 54 + std::uintmax_t{8192} * 8192 * 3);
}

// The tool's temporary file: hidden beside the target or, where files can
// be unnamed, a file of this directory that the tool holds open without a
// name ("/dir/#1234 (deleted)" in /proc).
bool temporary_exists(pid_t tool)
{
    for (const std::string& name : files_here()) {
        if (name.starts_with('.')) return true;
    }
    const std::string here = std::filesystem::current_path().string() + "/";
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(tool) + "/fd", error)) {
        const std::string link = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && link.starts_with(here) && link.ends_with(" (deleted)")) return true;
    }
    return false;
}

void write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        ASSERT_GT(written, 0);
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// What an interactive shell hands a program: every interrupt at its default,
// none blocked, whatever the test runner was given; `ignored` (unless 0) is
// ignored, as nohup does with SIGHUP.
void reset_interrupts(int ignored)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    if (ignored != 0) std::signal(ignored, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Starts the tool with its console input from `input`, its output dropped.
pid_t start_tool(int input, int ignored)
{
    const pid_t pid = fork();
    if (pid == 0) {
        reset_interrupts(ignored);
        const int dropped = open("/dev/null", O_WRONLY);
        dup2(input, STDIN_FILENO);
        dup2(dropped, STDOUT_FILENO);
        execl(S1DCONV_TOOL, S1DCONV_TOOL, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Reads the terminal's output into `seen` until it holds `text` at or after
// `from`. False if the output ends or nothing comes for too long.
bool read_until(int terminal, std::string& seen, std::string_view text, std::size_t from = 0)
{
    while (seen.find(text, from) == std::string::npos) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(kPatience / std::chrono::milliseconds(1))) != 1) return false;
        char buffer[4096];
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

TEST_F(real_tool, an_interrupt_during_a_long_write_keeps_the_previous_file)
{
    make_large_picture("big.bmp");
    struct {
        const char* comment;
        int signal;
        bool ignored;  // since the tool started
        int status;
    } const cases[] = {
        {"SIGTERM", SIGTERM, false, 128 + SIGTERM},
        {"SIGINT", SIGINT, false, 128 + SIGINT},
        {"SIGHUP under nohup: the file is written", SIGHUP, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        write_file("big.c", "previous");
        int input[2];
        ASSERT_EQ(pipe(input), 0);
        const pid_t pid = start_tool(input[0], c.ignored ? c.signal : 0);
        ASSERT_GT(pid, 0);
        close(input[0]);
        write_all(input[1], "b\nbig.bmp\n2\nc\n");
        close(input[1]);

        // The signal goes as soon as the temporary file is there.
        bool sent = false;
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + kPatience;
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > give_up) kill(pid, SIGKILL);
            if (!sent && temporary_exists(pid)) sent = kill(pid, c.signal) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(sent) << "the tool ended before it began writing";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        if (c.status == 0) {
            EXPECT_TRUE(file_bytes("big.c").starts_with("\n\n  Bild-Array [] = {\n  8192, "));
        } else {
            EXPECT_EQ(file_bytes("big.c"), "previous");
        }
        EXPECT_EQ(files_here(), (std::vector<std::string>{"big.bmp", "big.c"}));
    }
}

TEST_F(real_tool, shows_its_progress_on_a_terminal_before_the_file_exists)
{
    make_large_picture("big.bmp");
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        reset_interrupts(0);
        execl(S1DCONV_TOOL, S1DCONV_TOOL, static_cast<char*>(nullptr));
        _exit(127);
    }
    write_all(terminal, "b\nbig.bmp\n2\n");
    std::string seen;
    ASSERT_TRUE(read_until(terminal, seen, "Ausgabe der Daten...")) << seen;
    EXPECT_FALSE(std::filesystem::exists("big.c"));
    ASSERT_TRUE(read_until(terminal, seen, "...abgeschlossen")) << seen;
    // The menu again, after the pending input has been discarded.
    ASSERT_TRUE(read_until(terminal, seen, "Eingabe (a, b, c):", seen.find("...abgeschlossen"))) << seen;
    write_all(terminal, "c\n");
    read_until(terminal, seen, "<the end of the output>");
    close(terminal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists("big.c"));
}

// --- batches side by side ---

// Starts s1dpack with `args`, its output dropped.
pid_t start_pack(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(S1DPACK_TOOL));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        reset_interrupts(0);
        const int dropped = open("/dev/null", O_WRONLY);
        dup2(dropped, STDOUT_FILENO);
        dup2(dropped, STDERR_FILENO);
        execv(S1DPACK_TOOL, argv.data());
        _exit(127);
    }
    return pid;
}

// The wait status of the process, which is killed if it takes far too long.
int wait_for(pid_t pid)
{
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > give_up) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status;
}

std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The arguments of a batch of `count` small pictures in in/, each made into
// a C pair in out/.
std::vector<std::string> batch_of_pairs(int count)
{
    std::filesystem::create_directory("in");
    std::vector<std::string> args = {"image", "-f", "c", "-o", "out"};
    for (int i = 0; i < count; ++i) {
        const std::string name = "in/p" + std::to_string(i) + ".bmp";
        write_file(name, make_bmp({.rows = plain_rows(64, 32, {static_cast<std::uint8_t>(i), 80, 160})}));
        args.push_back(name);
    }
    return args;
}

TEST_F(real_tool, a_batch_killed_while_it_makes_new_files_leaves_no_temporary_file)
{
    // Nothing catches SIGKILL: the new files it cuts short must vanish by
    // themselves, not stay beside the finished ones.
    constexpr int kInputs = 600;
    const std::vector<std::string> args = batch_of_pairs(kInputs);
    std::filesystem::create_directory("out");
    const pid_t pid = start_pack(args);
    ASSERT_GT(pid, 0);
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (!std::filesystem::exists("out/p0.h") && std::chrono::steady_clock::now() < give_up) {
    }
    kill(pid, SIGKILL);
    const int status = wait_for(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the batch ended before it was killed";
    const std::vector<std::string> names = names_in("out");
    EXPECT_LT(names.size(), std::size_t{2} * kInputs);
    for (const std::string& name : names) {
        EXPECT_FALSE(name.starts_with('.')) << name;
        EXPECT_TRUE(name.ends_with(".c") || name.ends_with(".h")) << name;
    }
}

TEST_F(real_tool, an_interrupt_during_a_batch_leaves_each_pair_old_or_new_and_no_temporary_file)
{
    // Many small C pairs, each replacing an older pair: the threads rename
    // pairs most of the time, so the interrupts land among the renames.
    constexpr int kInputs = 600;
    const std::vector<std::string> args = batch_of_pairs(kInputs);
    std::filesystem::create_directory("out");
    ASSERT_EQ(wait_for(start_pack(args)), 0);
    std::filesystem::rename("out", "new");

    struct {
        const char* comment;
        int signal;
        int delay_ms;  // after the first pair is replaced
    } const cases[] = {
        {"SIGTERM at once", SIGTERM, 0},        {"SIGINT at once", SIGINT, 0}, {"SIGHUP at once", SIGHUP, 0},
        {"SIGTERM a little later", SIGTERM, 2}, {"SIGINT later", SIGINT, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::filesystem::create_directory("out");
        for (int i = 0; i < kInputs; ++i) {
            write_file("out/p" + std::to_string(i) + ".c", "old");
            write_file("out/p" + std::to_string(i) + ".h", "old");
        }
        const pid_t pid = start_pack(args);
        ASSERT_GT(pid, 0);
        const auto give_up = std::chrono::steady_clock::now() + kPatience;
        while (file_bytes("out/p0.h") == "old" && std::chrono::steady_clock::now() < give_up) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(c.delay_ms));
        kill(pid, c.signal);
        const int status = wait_for(pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 128 + c.signal) << "the batch ended before the interrupt";

        std::vector<std::string> expected_names;
        int replaced = 0;
        for (int i = 0; i < kInputs; ++i) {
            const std::string stem = "p" + std::to_string(i);
            expected_names.push_back(stem + ".c");
            expected_names.push_back(stem + ".h");
            const std::string source = file_bytes("out/" + stem + ".c");
            const std::string header = file_bytes("out/" + stem + ".h");
            if (source == "old" && header == "old") continue;
            ++replaced;
            EXPECT_EQ(source, file_bytes("new/" + stem + ".c")) << stem;
            EXPECT_EQ(header, file_bytes("new/" + stem + ".h")) << stem;
        }
        std::sort(expected_names.begin(), expected_names.end());
        EXPECT_EQ(names_in("out"), expected_names);  // and no temporary file
        EXPECT_GT(replaced, 0);
        EXPECT_LT(replaced, kInputs);
        std::filesystem::remove_all("out");
    }
}

// Starts s1dpack with `args`, its output dropped and the files it writes
// limited to `file_limit` bytes (0: no limit), so that a write past it
// raises SIGXFSZ as it would for the user.
pid_t start_pack_with_file_limit(const std::vector<std::string>& args, rlim_t file_limit)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(S1DPACK_TOOL));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        reset_interrupts(0);
        std::signal(SIGXFSZ, SIG_DFL);
        if (file_limit != 0) {
            const rlimit limit{file_limit, file_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int dropped = open("/dev/null", O_WRONLY);
        dup2(dropped, STDOUT_FILENO);
        dup2(dropped, STDERR_FILENO);
        execv(S1DPACK_TOOL, argv.data());
        _exit(127);
    }
    return pid;
}

TEST_F(real_tool, a_replacement_cut_short_by_any_signal_leaves_the_previous_file_and_nothing_else)
{
    // Neither SIGKILL nor SIGXFSZ (the file size limit) can be caught: the
    // temporary file must vanish by itself.
    make_large_picture("big.bmp");
    struct {
        const char* comment;
        int signal;
        rlim_t file_limit;  // 0: killed once its temporary file exists
    } const cases[] = {
        {"SIGKILL", SIGKILL, 0},
        {"the file size limit", SIGXFSZ, rlim_t{1} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        write_file("big.c", "previous");
        const pid_t pid = start_pack_with_file_limit({"image", "big.bmp"}, c.file_limit);
        ASSERT_GT(pid, 0);
        if (c.file_limit == 0) {
            const auto give_up = std::chrono::steady_clock::now() + kPatience;
            while (!temporary_exists(pid) && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            kill(pid, c.signal);
        }
        const int status = wait_for(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(file_bytes("big.c"), "previous");
        EXPECT_EQ(files_here(), (std::vector<std::string>{"big.bmp", "big.c"}));
    }
}

}  // namespace
