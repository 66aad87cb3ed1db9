// The real executable as a process: interrupted while it writes a large
// picture, and on a terminal. POSIX only: it sends signals and opens a
// pseudo-terminal.

#include "tests/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>  // forkpty
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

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

bool temporary_of_big_c_exists()
{
    for (const std::string& name : files_here()) {
        if (name.starts_with(".big.c.")) return true;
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
            if (!sent && temporary_of_big_c_exists()) sent = kill(pid, c.signal) == 0;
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

}  // namespace
