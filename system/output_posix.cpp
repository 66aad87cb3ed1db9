#include "system/output_platform.h"
#include "system/temporary_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The one piece of process-wide mutable state in the tool, and why: a signal
// handler is handed nothing but the signal's number, so the names of the
// temporary files it must remove have to lie where it can find them. It may
// only do what is async-signal-safe, so it reads fixed arrays of lock-free
// atomics, descriptors and names and calls unlinkat and _exit.
//
// Files may be written on several threads at once. Each fills, empties or
// renames only within a section: a slot taken, its file created and its name
// stored, or a whole set renamed. The handler first says the process is
// ending, then waits until no section is open, so it never finds a slot half
// filled nor a set half renamed; a section that would begin after that never
// does. The thread in a section has the interrupts blocked, so the handler
// never runs on it and waits for it only while it runs on.
//
// Where files can be unnamed (Linux), none is tracked: a temporary file has
// a name only within the section that renames it.
constexpr std::size_t kNameRoom = 64;  // a temporary name, terminator included
char pending_names[kMaxPendingOutputs][kNameRoom];
int pending_directories[kMaxPendingOutputs];
enum slot_state : int { slot_free, slot_taken, slot_tracked };  // taken: its name not yet complete
std::atomic<int> pending_state[kMaxPendingOutputs];
std::atomic<int> open_sections{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// A directory is opened only to name files in it, which needs no right to
// read it where the system has descriptors for that alone.
#ifdef O_PATH
constexpr int kDirectoryAccess = O_PATH;
#else
constexpr int kDirectoryAccess = O_RDONLY;
#endif
// Emscripten's file systems (the page's memory, Node's real files) have no
// unnamed files: its headers define the flag, but opening with it fails.
// And it duplicates a descriptor by opening the path again with the flags
// it was opened with, which for a file made with O_EXCL fails: there the
// second descriptor comes from opening the file again by its name.
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
constexpr int kUnnamedFile = O_TMPFILE;
#else
constexpr int kUnnamedFile = 0;
#endif
#ifdef __EMSCRIPTEN__
constexpr bool kDuplicateByName = true;
#else
constexpr bool kDuplicateByName = false;
#endif
// Emscripten's flock() claims every lock and holds none, so there a
// running writer's file cannot be told from an abandoned one; the files
// of other targets are then left alone (its Node launcher removes what an
// interrupted run leaves, npm/bin/s1dpack.js).
#ifdef __EMSCRIPTEN__
constexpr bool kLocksHold = false;
#else
constexpr bool kLocksHold = true;
#endif

// The bytes compared at a time when a new output is checked against its
// target.
constexpr std::size_t kCompareBlock = 64 * 1024;
// Streams of the program's own functions (fopencookie) compare an output
// with its target as it is written. Emscripten's file systems write the
// page's memory, where making a file costs little: there it is made at once.
#ifdef __EMSCRIPTEN__
constexpr bool kComparesFirst = false;
#else
constexpr bool kComparesFirst = true;
#endif

// Ends with the status a shell reports for a program ended by the signal,
// 128 + its number, so that scripts and build tools see the interruption.
extern "C" void remove_pending_and_exit(int signal)
{
    ending.store(true);
    while (open_sections.load() != 0) {
    }
    for (std::size_t slot = 0; slot < kMaxPendingOutputs; ++slot) {
        if (pending_state[slot].load() == slot_tracked)
            unlinkat(pending_directories[slot], pending_names[slot], 0);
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

void track(int slot, int directory, const std::string& name)
{
    const auto at = static_cast<std::size_t>(slot);
    std::memcpy(pending_names[at], name.c_str(), name.size() + 1);
    pending_directories[at] = directory;
    pending_state[at].store(slot_tracked);
}

// A named temporary file's path, as a launcher that watches finds it
// (temporary_journal.h).
std::string temporary_path_of(const pending_output& output, const std::string& name);

void untrack(pending_output& output)
{
    if (output.slot >= 0) {
        pending_state[static_cast<std::size_t>(output.slot)].store(slot_free);
        note_temporary_file(temporary_path_of(output, output.temporary), false);
    }
    output.slot = -1;
}

std::string_view file_name_of(const std::string& target)
{
    return std::string_view(target).substr(target.find_last_of('/') + 1);  // npos + 1 == 0
}

std::string directory_of(const std::string& target)
{
    const std::size_t slash = target.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : target.substr(0, slash);
}

std::string temporary_path_of(const pending_output& output, const std::string& name)
{
    const std::string directory = directory_of(output.target);
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// What the new file takes over from the target it replaces.
struct target_state {
    bool exists = false;
    mode_t mode = 0;  // its permission bits
    uid_t owner = 0;
    gid_t group = 0;
};

// The directory that every name of the output is relative to: a path as long
// as the system takes for the target then fits for its temporary names too.
bool open_directory(pending_output& output)
{
    output.directory = open(directory_of(output.target).c_str(), kDirectoryAccess | O_DIRECTORY | O_CLOEXEC);
    if (output.directory >= 0) return true;
    output.error = errno == ENOENT ? file_error::directory_missing : file_error_of_errno(errno);
    return false;
}

// False, with the reason, when the target must not be replaced. The write
// bits are checked as well as access(), because for root access() grants
// writing whatever the bits say.
bool inspect_target(pending_output& output, target_state& state)
{
    const std::string name(file_name_of(output.target));
    struct stat status {};
    if (name.empty()) {
        output.error = file_error::is_directory;
        return false;
    }
    if (fstatat(output.directory, name.c_str(), &status, 0) != 0) {
        if (errno == ENOENT) return true;
        output.error = file_error_of_errno(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        output.error = S_ISDIR(status.st_mode) ? file_error::is_directory : file_error::not_regular;
        return false;
    }
    if ((status.st_mode & 0222) == 0) {
        output.error = file_error::read_only_file;
        return false;
    }
    if (faccessat(output.directory, name.c_str(), W_OK, 0) != 0) {
        output.error = file_error_of_errno(errno);
        return false;
    }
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

// Opens a file for reading or, if its bits allow only that, for writing,
// without following a link and without waiting for a FIFO.
int open_any_way(int directory, const char* name)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = openat(directory, name, O_RDONLY | kFlags);
    if (fd >= 0 || errno != EACCES) return fd;
    return openat(directory, name, O_WRONLY | kFlags);
}

// True when `name` in `directory` is still the file open on `fd`.
bool still_named(int fd, int directory, const char* name)
{
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Removes the temporary file `name` if a run that is gone left it. Its
// writer holds a lock on it (flock) for as long as it has the name, and the
// system drops the lock when the writer ends, however it ends; so a file of
// ours that can be locked has no writer. Under the lock the name must still
// be the file's: a writer that has just renamed it away had let go too.
// Where a writer has created the file and not yet locked it, whoever locks
// first has it; a writer that comes second gives up the name.
void remove_if_abandoned(int directory, const char* name)
{
    const int fd = open_any_way(directory, name);
    if (fd < 0) return;
    struct stat held {};
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, directory, name)) {
        unlinkat(directory, name, 0);
    }
    close(fd);
}

// What killed runs left beside the target: its temporary names are taken
// from the first free one on, so the search stops at the first free name.
void remove_abandoned(const pending_output& output)
{
    const std::string_view file_name = file_name_of(output.target);
    for (int index = 0; index < kTemporaryNameTries; ++index) {
        const std::string name = temporary_name(file_name, index);
        struct stat status {};
        if (fstatat(output.directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
        remove_if_abandoned(output.directory, name.c_str());
    }
}

// An unnamed file in the target's directory, given a name by linking its
// /proc/self/fd entry. A new target is linked under its name directly: the
// directory's lock is taken once, not also to create and then to rename the
// file, which is what a batch of small files spends its time waiting for. A
// killed program leaves nothing of it. -1 where the system or the file
// system has no unnamed files.
int create_unnamed(const pending_output& output)
{
    static const bool can_link = access("/proc/self/fd", X_OK) == 0;
    if (kUnnamedFile == 0 || !can_link) return -1;
    return openat(output.directory, ".", kUnnamedFile | O_RDWR | O_CLOEXEC, 0666);
}

std::string proc_fd_path(std::intptr_t fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Links the unnamed file under a free temporary name and renames that over
// the target; its lock is taken first, so that no other run takes the file
// for abandoned while it has the temporary name. Called in a section.
bool link_and_rename(const pending_output& output)
{
    if (flock(static_cast<int>(output.kept), LOCK_EX) != 0) return false;
    const std::string from = proc_fd_path(output.kept);
    const std::string target(file_name_of(output.target));
    for (int index = 0; index < kTemporaryNameTries; ++index) {
        const std::string name = temporary_name(target, index);
        if (linkat(AT_FDCWD, from.c_str(), output.directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (renameat(output.directory, name.c_str(), output.directory, target.c_str()) == 0) return true;
            const int error = errno;
            unlinkat(output.directory, name.c_str(), 0);
            errno = error;
            return false;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Gives the complete unnamed file the target's name: linked there when the
// target is new and still missing, else renamed over it. Called in a section.
bool link_unnamed(const pending_output& output)
{
    if (!output.replaces) {
        const std::string from = proc_fd_path(output.kept);
        const std::string target(file_name_of(output.target));
        if (linkat(AT_FDCWD, from.c_str(), output.directory, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    return link_and_rename(output);
}

// Creates the file under a free temporary name, locked, and tracks it, all
// in one section, so that no interrupt comes between creating and tracking.
// -1, with the reason, if no name or slot is free.
int create_named(pending_output& output)
{
    const std::string_view file_name = file_name_of(output.target);
    const sigset_t previous = open_section();
    const int slot = take_free_slot();
    int fd = -1;
    output.error = file_error::unknown;
    for (int index = 0; slot >= 0 && fd < 0 && index < kTemporaryNameTries; ++index) {
        const std::string name = temporary_name(file_name, index);
        // Noted before it exists, and taken back if it is not ours: a
        // launcher that watches then never misses a file of this run.
        const std::string noted = temporary_path_of(output, name);
        note_temporary_file(noted, true);
        fd = openat(output.directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            note_temporary_file(noted, false);
            if (error == EEXIST) continue;
            output.error = error == ENOENT ? file_error::directory_missing : file_error_of_errno(error);
            break;
        }
        // Locked by a run that takes it for abandoned: that one removes it;
        // or already removed by one that had it between our open and our
        // lock, when the name is no longer this file's.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !still_named(fd, output.directory, name.c_str())) {
            close(fd);
            fd = -1;
            note_temporary_file(noted, false);
            continue;
        }
        track(slot, output.directory, name);
        output.temporary = name;
        output.slot = slot;
        output.error = file_error::none;
    }
    if (slot >= 0 && fd < 0) pending_state[static_cast<std::size_t>(slot)].store(slot_free);
    close_section(previous);
    return fd;
}

// The descriptor a name of the system's stands for: "/dev/stdout" for 1,
// "/dev/fd/3" for 3; -1 for any other name.
int descriptor_named(const std::string& name)
{
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!name.starts_with(folder)) continue;
        int number = -1;
        const char* const end = name.data() + name.size();
        const auto [past, error] = std::from_chars(name.data() + folder.size(), end, number);
        if (error == std::errc{} && past == end) return number;
    }
    return -1;
}

// Opens a device or a pipe for writing: a descriptor the program already
// holds is written where it stands, as "-" writes standard output, so that
// an appending redirection keeps appending.
int open_device(const std::string& name, file_error& error)
{
    const int descriptor = descriptor_named(name);
    const int fd = descriptor >= 0 ? fcntl(descriptor, F_DUPFD_CLOEXEC, 0)
                                   : open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = file_error_of_errno(errno);
        return -1;
    }
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        close(fd);
        error = file_error::no_permission;
        return -1;
    }
    return fd;
}

bool is_device_or_pipe(const std::string& name)
{
    struct stat status {};
    return stat(name.c_str(), &status) == 0 && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
}

// Reads as much of `size` bytes at `offset` as the file holds there.
std::size_t read_fully(int fd, char* into, std::size_t size, off_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t part = pread(fd, into + got, size - got, offset + static_cast<off_t>(got));
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
    }
    return got;
}

bool same_bytes(int first, int second, off_t size)
{
    const std::unique_ptr<char[]> blocks(new char[2 * kCompareBlock]);
    char* const mine = blocks.get();
    char* const theirs = mine + kCompareBlock;
    for (off_t offset = 0; offset < size; offset += static_cast<off_t>(kCompareBlock)) {
        const auto want =
            static_cast<std::size_t>(std::min(size - offset, static_cast<off_t>(kCompareBlock)));
        if (read_fully(first, mine, want, offset) != want ||
            read_fully(second, theirs, want, offset) != want || std::memcmp(mine, theirs, want) != 0)
            return false;
    }
    return true;
}

// Opens the target's directory and checks the target, as create_temporary
// describes it, and clears what killed runs left beside it. False, with
// nothing left open and `output.error` set, when the target is refused.
bool prepare_target(pending_output& output, target_state& state)
{
    install_interrupt_cleanup();
    if (!open_directory(output)) return false;
    if (!inspect_target(output, state)) {
        remove_temporary(output);
        return false;
    }
    output.replaces = state.exists;
    remove_abandoned(output);
    return true;
}

// Creates the temporary file of a prepared target; returns the descriptor
// to write it through, or -1 with `output.error` set. A second descriptor,
// `output.kept`, keeps the file, its lock and a way to read it until it
// replaces the target, after the first is closed with the file complete.
int create_temporary_file(pending_output& output, const target_state& state)
{
    int fd = create_unnamed(output);
    output.unnamed = fd >= 0;
    if (fd < 0) fd = create_named(output);
    if (fd < 0) return -1;
    output.kept = kDuplicateByName && !output.unnamed
                      ? openat(output.directory, output.temporary.c_str(), O_RDWR | O_CLOEXEC)
                      : fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (output.kept < 0) {
        output.error = file_error_of_errno(errno);
        close(fd);
        return -1;
    }
    // A new target gets what the umask leaves of the mode given to open().
    if (state.exists) take_over(fd, state);
    return fd;
}

// The temporary file of a prepared target, created and opened on
// `output.file`; on failure nothing is left of it.
bool open_temporary_stream(pending_output& output, const target_state& state)
{
    const int fd = create_temporary_file(output, state);
    output.file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (output.file == nullptr) {
        if (fd >= 0) {
            output.error = file_error_of_errno(errno);
            close(fd);
        }
        remove_temporary(output);
        return false;
    }
    return true;
}

// --- compared before it is written -------------------------------------------

// The content of an output whose target exists, while it is compared with
// the target: its bytes go nowhere as long as they are the target's, and the
// temporary file is made at the first that differs. A batch run again over
// its outputs then makes and drops no file for each that comes out the same,
// which costs more on ext4 than making the content. The target is read
// through one descriptor: a run that replaces it meanwhile renames another
// file over the name, and the bytes compared stay the ones copied.
struct compared_content {
    pending_output* output = nullptr;
    target_state state;
    int target = -1;            // the target, open for reading until the content differs
    std::uint64_t matched = 0;  // bytes of the content so far, each the target's
    int fd = -1;                // the temporary file, once the content differed
    bool failed = false;        // a write failed: the stream takes no more
    std::unique_ptr<char[]> block = std::make_unique<char[]>(kCompareBlock);
};

bool write_fully(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t part = write(fd, data, size);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) return false;
        data += part;
        size -= static_cast<std::size_t>(part);
    }
    return true;
}

// How many of `size` bytes at the start of `data` are the target's at
// `matched` on, in whole blocks.
std::size_t equal_start(compared_content& content, const char* data, std::size_t size)
{
    std::size_t equal = 0;
    while (equal < size) {
        const std::size_t want = std::min(size - equal, kCompareBlock);
        const auto at = static_cast<off_t>(content.matched + equal);
        if (read_fully(content.target, content.block.get(), want, at) != want ||
            std::memcmp(content.block.get(), data + equal, want) != 0)
            break;
        equal += want;
    }
    return equal;
}

// The content differs from here on: the temporary file is made and given
// the equal bytes before, copied from the target.
bool start_temporary_file(compared_content& content)
{
    pending_output& output = *content.output;
    content.fd = create_temporary_file(output, content.state);
    if (content.fd < 0) {
        output.creation_failed = true;
        return false;
    }
    for (std::uint64_t copied = 0; copied < content.matched;) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(content.matched - copied, kCompareBlock));
        if (read_fully(content.target, content.block.get(), want, static_cast<off_t>(copied)) != want) {
            errno = EIO;  // the target got shorter under the comparison
            return false;
        }
        if (!write_fully(content.fd, content.block.get(), want)) return false;
        copied += want;
    }
    close(content.target);
    content.target = -1;
    return true;
}

// The stream's writes: 0 for a failure, with errno set.
ssize_t write_compared(void* cookie, const char* data, std::size_t size)
{
    compared_content& content = *static_cast<compared_content*>(cookie);
    if (content.failed) return 0;
    std::size_t equal = 0;
    if (content.fd < 0) {
        equal = equal_start(content, data, size);
        content.matched += equal;
        if (equal == size) return static_cast<ssize_t>(size);
        content.failed = !start_temporary_file(content);
    }
    content.failed = content.failed || !write_fully(content.fd, data + equal, size - equal);
    return content.failed ? 0 : static_cast<ssize_t>(size);
}

// Closing the stream ends the content: equal to the target when all of
// it was and the target holds no more, else the temporary file is made
// now if it is not yet. -1 when that or the last write fails.
int close_compared(void* cookie)
{
    const std::unique_ptr<compared_content> content(static_cast<compared_content*>(cookie));
    bool complete = !content->failed;
    if (complete && content->fd < 0) {
        struct stat status {};
        const bool sized = fstat(content->target, &status) == 0;
        if (sized && static_cast<std::uint64_t>(status.st_size) == content->matched)
            content->output->unchanged = true;
        else
            complete = start_temporary_file(*content);
    }
    if (content->target >= 0) close(content->target);
    if (content->fd >= 0 && close(content->fd) != 0) complete = false;
    return complete ? 0 : -1;
}

// Opens `output.file` on a stream that compares the content with the
// target's bytes; false, with nothing open, where the target cannot be read
// or its directory would take no temporary file (as create_temporary would
// then fail, and say why).
bool open_comparing_stream(pending_output& output, const target_state& state)
{
    if (faccessat(output.directory, ".", W_OK | X_OK, 0) != 0) return false;
    const std::string name(file_name_of(output.target));
    const int target = openat(output.directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (target < 0) return false;
    auto content = std::make_unique<compared_content>();
    content->output = &output;
    content->state = state;
    content->target = target;
    constexpr cookie_io_functions_t kFunctions{nullptr, write_compared, nullptr, close_compared};
    output.file = fopencookie(content.get(), "w", kFunctions);
    if (output.file == nullptr) {
        close(target);
        return false;
    }
    (void)content.release();  // the stream's now, freed as it closes
    output.compared = true;
    return true;
}

}  // namespace

file_error file_error_of_errno(int code)
{
    switch (code) {
        case ENOENT:
            return file_error::file_missing;
        case ENOTDIR:
            return file_error::not_a_directory;
        case EISDIR:
            return file_error::is_directory;
        case EACCES:
        case EPERM:
            return file_error::no_permission;
        case ENOSPC:
            return file_error::disk_full;
        case EDQUOT:
            return file_error::quota_exceeded;
        case EROFS:
            return file_error::read_only_system;
        case ENAMETOOLONG:
            return file_error::name_too_long;
        case EFBIG:
            return file_error::too_large;
        case EIO:
            return file_error::device_error;
        case ENXIO:
        case ENODEV:
            return file_error::not_regular;
        default:
            return file_error::unknown;
    }
}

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

in_place open_in_place(pending_output& output, const std::string& name, bool /*text: no text mode*/)
{
    if (descriptor_named(name) < 0 && !is_device_or_pipe(name)) return in_place::no;
    const int fd = open_device(name, output.error);
    if (fd < 0) return in_place::failed;
    output.file = fdopen(fd, "w");
    if (output.file == nullptr) {
        output.error = file_error_of_errno(errno);
        close(fd);
        return in_place::failed;
    }
    output.in_place = true;
    return in_place::opened;
}

bool create_temporary(pending_output& output, bool /*text: POSIX files have no text mode*/)
{
    target_state state;
    return prepare_target(output, state) && open_temporary_stream(output, state);
}

bool open_compared(pending_output& output, bool text)
{
    if (!kComparesFirst) return create_temporary(output, text);
    target_state state;
    if (!prepare_target(output, state)) return false;
    if (state.exists && open_comparing_stream(output, state)) return true;
    return open_temporary_stream(output, state);
}

void remove_abandoned_temporaries(const std::string& directory)
{
    if (!kLocksHold) return;
    const std::string path = directory.empty() ? "." : directory;
    const int named_in = open(path.c_str(), kDirectoryAccess | O_DIRECTORY | O_CLOEXEC);
    if (named_in < 0) return;
    // The names first, then the files: removing entries while the listing
    // is read may make it skip others.
    std::vector<std::string> names;
    if (DIR* const listing = opendir(path.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            if (is_temporary_name(entry->d_name)) names.emplace_back(entry->d_name);
        }
        closedir(listing);
    }
    for (const std::string& name : names) remove_if_abandoned(named_in, name.c_str());
    close(named_in);
}

void remove_temporary(pending_output& output)
{
    if (output.file != nullptr) std::fclose(output.file);
    output.file = nullptr;
    if (output.slot >= 0) {
        // The handler finds the file by its directory's descriptor, which
        // must stay that directory's for as long as the file is tracked.
        const sigset_t previous = open_section();
        unlinkat(output.directory, output.temporary.c_str(), 0);
        untrack(output);
        close_section(previous);
    }
    if (output.kept >= 0) close(static_cast<int>(output.kept));
    output.kept = -1;
    if (output.directory >= 0) close(output.directory);
    output.directory = -1;
}

bool same_as_target(const pending_output& output)
{
    struct stat mine {};
    struct stat theirs {};
    if (output.kept < 0 || fstat(static_cast<int>(output.kept), &mine) != 0) return false;
    const std::string name(file_name_of(output.target));
    const int target = openat(output.directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (target < 0) return false;
    // Sizes that differ decide at once, as most changes of a picture do.
    const bool same = fstat(target, &theirs) == 0 && S_ISREG(theirs.st_mode) &&
                      theirs.st_size == mine.st_size &&
                      same_bytes(static_cast<int>(output.kept), target, mine.st_size);
    close(target);
    return same;
}

std::size_t replace_targets(std::span<pending_output> outputs)
{
    const sigset_t previous = open_section();
    std::size_t done = 0;
    for (pending_output& output : outputs) {
        if (!output.in_place && !output.unchanged) {
            const std::string target(file_name_of(output.target));
            const bool replaced = output.unnamed ? link_unnamed(output)
                                                 : renameat(output.directory, output.temporary.c_str(),
                                                            output.directory, target.c_str()) == 0;
            if (!replaced) {
                output.error = file_error_of_errno(errno);
                break;
            }
            untrack(output);
        }
        ++done;
    }
    close_section(previous);
    return done;
}
