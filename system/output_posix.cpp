#include "system/output_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// The one piece of process-wide mutable state in the tool, and why: a signal
// handler is handed nothing but the signal's number, so the names of the
// temporary files it must remove have to lie where it can find them. It may
// only do what is async-signal-safe, so it reads fixed arrays of lock-free
// atomics and names and calls unlink and _exit.
//
// Files may be written on several threads at once. Each fills or renames
// only within a section: a slot taken, its file created and its name stored,
// or a whole set renamed. The handler first says the process is ending, then
// waits until no section is open, so it never finds a slot half filled nor a
// set half renamed; a section that would begin after that never does. The
// thread in a section has the interrupts blocked, so the handler never runs
// on it and waits for it only while it runs on.
constexpr std::size_t kPathRoom = 4096;  // PATH_MAX of Linux, terminator included
char pending_paths[kMaxPendingOutputs][kPathRoom];
enum slot_state : int { slot_free, slot_taken, slot_tracked };  // taken: its name not yet complete
std::atomic<int> pending_state[kMaxPendingOutputs];
std::atomic<int> open_sections{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Temporary names that are taken already (left behind by a killed process of
// the same number) are skipped; this many tries are plenty.
constexpr int kNameTries = 100;
// Enough of the target's name to tell whose temporary file it is, short enough
// that the whole name stays within NAME_MAX.
constexpr std::size_t kNameStemLength = 64;

// Ends with the status a shell reports for a program ended by the signal,
// 128 + its number, so that scripts and build tools see the interruption.
extern "C" void remove_pending_and_exit(int signal)
{
    ending.store(true);
    while (open_sections.load() != 0) {
    }
    for (std::size_t slot = 0; slot < kMaxPendingOutputs; ++slot) {
        if (pending_state[slot].load() == slot_tracked) unlink(pending_paths[slot]);
    }
    _exit(128 + signal);
}

sigset_t interrupt_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kInterrupts) sigaddset(&set, signal);
    return set;
}

// Opens a section; returns the thread's previous signal mask. The counter
// and the flag are both sequentially consistent, so either the handler sees
// this section open and waits for it, or this thread sees the end coming and
// stops here (it holds nothing the handler needs) until the process ends.
sigset_t open_section()
{
    const sigset_t set = interrupt_set();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &set, &previous);
    open_sections.fetch_add(1);
    if (ending.load()) {
        open_sections.fetch_sub(1);
        for (;;) pause();
    }
    return previous;
}

void close_section(const sigset_t& previous)
{
    open_sections.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int take_free_slot()
{
    for (std::size_t slot = 0; slot < kMaxPendingOutputs; ++slot) {
        int expected = slot_free;
        if (pending_state[slot].compare_exchange_strong(expected, slot_taken)) return static_cast<int>(slot);
    }
    return -1;
}

void track(int slot, const std::string& path)
{
    const auto at = static_cast<std::size_t>(slot);
    std::memcpy(pending_paths[at], path.c_str(), path.size() + 1);
    pending_state[at].store(slot_tracked);
}

// Also outside a section: a slot freed late only makes the handler remove a
// file that is gone already, and nobody refills the slot before it is free.
void untrack(pending_output& output)
{
    if (output.slot >= 0) pending_state[static_cast<std::size_t>(output.slot)].store(slot_free);
    output.slot = -1;
}

// A name in the target's directory, hidden, that tells whose it is:
// "dir/.bild.c.1234-0-0.tmp" for "dir/bild.c".
std::string temporary_name(const std::string& target, int slot, int attempt)
{
    const std::size_t name_start = target.find_last_of('/') + 1;  // npos + 1 == 0
    return target.substr(0, name_start) + "." + target.substr(name_start, kNameStemLength) + "." +
           std::to_string(getpid()) + "-" + std::to_string(slot) + "-" + std::to_string(attempt) + ".tmp";
}

// What the new file takes over from the target it replaces.
struct target_state {
    bool exists = false;
    mode_t mode = 0;  // its permission bits
    uid_t owner = 0;
    gid_t group = 0;
};

// False when the target must not be replaced. The write bits are checked as
// well as access(), because for root access() grants writing whatever the
// bits say.
bool inspect_target(const std::string& target, target_state& state)
{
    struct stat status {};
    if (stat(target.c_str(), &status) != 0) return errno == ENOENT;
    if (!S_ISREG(status.st_mode)) return false;
    if ((status.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) return false;
    // Read, write and execute for each class; no set-user-ID or other
    // special bit on a file that a run as root may leave owned by root.
    state = {true, status.st_mode & 0777, status.st_uid, status.st_gid};
    return true;
}

// The target's owner and group where the system allows it (root may give a
// file away, others may pick one of their groups), then its permission bits,
// which a change of owner may clear. Not every file system keeps them all;
// the content matters more.
void take_over(int fd, const target_state& state)
{
    const int owned = fchown(fd, state.owner, state.group);
    const int moded = fchmod(fd, state.mode);
    (void)owned;
    (void)moded;
}

// An unnamed file in the directory of the new file `target`, given a name
// by linking its /proc/self/fd entry: it takes the directory's lock only
// once, when it is linked, not also to be created and then to be renamed,
// which is what a batch of small files spends its time waiting for. -1
// where the system or the file system has no unnamed files.
int create_unnamed(const std::string& target)
{
#ifdef O_TMPFILE
    static const bool can_link = access("/proc/self/fd", X_OK) == 0;
    if (!can_link) return -1;
    const std::size_t slash = target.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : target.substr(0, slash);
    return open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    (void)target;
    return -1;
#endif
}

std::string proc_fd_path(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Gives the complete unnamed file of `output` the target's name: linked
// there, or, when a file of that name has come since it was found missing,
// linked beside it and renamed over it. Called in a section.
bool link_unnamed(const pending_output& output)
{
    const std::string from = proc_fd_path(output.unnamed);
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, output.target.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
    // Past every slot number, so no tracked name is taken.
    constexpr int kUntrackedSlot = static_cast<int>(kMaxPendingOutputs);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string name = temporary_name(output.target, kUntrackedSlot, attempt);
        if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (rename(name.c_str(), output.target.c_str()) == 0) return true;
            unlink(name.c_str());
            return false;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void close_unnamed(pending_output& output)
{
    if (output.unnamed >= 0) close(output.unnamed);
    output.unnamed = -1;
}

// Creates the file under a free name and tracks it, all in one section, so
// that no interrupt comes between creating and tracking. -1 if no name or slot
// is free.
int create_tracked(pending_output& output)
{
    const sigset_t previous = open_section();
    const int slot = take_free_slot();
    int fd = -1;
    for (int attempt = 0; slot >= 0 && fd < 0 && attempt < kNameTries; ++attempt) {
        const std::string name = temporary_name(output.target, slot, attempt);
        if (name.size() >= kPathRoom) break;
        fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            track(slot, name);
            output.temporary = name;
            output.slot = slot;
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (slot >= 0 && fd < 0) pending_state[static_cast<std::size_t>(slot)].store(slot_free);
    close_section(previous);
    return fd;
}

}  // namespace

void install_interrupt_cleanup()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = remove_pending_and_exit;
        action.sa_mask = interrupt_set();
        for (const int signal : kInterrupts) {
            struct sigaction previous {};
            sigaction(signal, nullptr, &previous);
            // nohup, or a shell starting a background job, has said this
            // signal is not to end the program.
            if (previous.sa_handler == SIG_IGN) continue;
            sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

void settle_pending_interrupt() {}

void keep_interrupts_off_this_thread()
{
    const sigset_t set = interrupt_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool create_temporary(pending_output& output, bool /*text: POSIX files have no text mode*/)
{
    install_interrupt_cleanup();
    target_state state;
    if (!inspect_target(output.target, state)) return false;
    // The stream closes its descriptor when the file is complete; a second
    // one keeps the unnamed file until it has its name.
    int fd = state.exists ? -1 : create_unnamed(output.target);
    if (fd >= 0) {
        output.unnamed = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (output.unnamed < 0) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) fd = create_tracked(output);
    if (fd < 0) return false;
    // A new target gets what the umask leaves of the mode given to open().
    if (state.exists) take_over(fd, state);
    output.file = fdopen(fd, "w");
    if (output.file == nullptr) {
        close(fd);
        remove_temporary(output);
        return false;
    }
    return true;
}

void remove_temporary(pending_output& output)
{
    if (output.file != nullptr) std::fclose(output.file);
    output.file = nullptr;
    close_unnamed(output);
    if (output.slot < 0) return;
    unlink(output.temporary.c_str());
    untrack(output);
}

std::size_t replace_targets(std::span<pending_output> outputs)
{
    const sigset_t previous = open_section();
    std::size_t replaced = 0;
    for (pending_output& output : outputs) {
        if (output.unnamed >= 0) {
            if (!link_unnamed(output)) break;
            close_unnamed(output);
        } else {
            if (rename(output.temporary.c_str(), output.target.c_str()) != 0) break;
            untrack(output);
        }
        ++replaced;
    }
    close_section(previous);
    return replaced;
}
