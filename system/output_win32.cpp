#include "system/output_platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

// The one piece of process-wide mutable state in the tool, and why: the
// console's control handler is handed nothing but the kind of event, so the
// names of the temporary files it must remove have to lie where it can find
// them. It runs on a thread of its own, possibly while the program writes on
// one or several threads, so it reads fixed arrays under a lock that it takes
// exclusively. Every thread of the program takes it shared, and only briefly:
// while it fills a slot or renames a set. So the handler never sees a slot
// half filled nor a set half renamed, and the threads do not wait for each
// other.
constexpr std::size_t kPathRoom = 1024;  // wide characters, terminator included
wchar_t pending_paths[kMaxPendingOutputs][kPathRoom];
// slot_taken: its name not yet complete.
enum slot_state : LONG { slot_free, slot_taken, slot_tracked };
volatile LONG pending_state[kMaxPendingOutputs];
SRWLOCK pending_lock = SRWLOCK_INIT;
// Set by the handler, for settle_pending_interrupt.
HANDLE interrupted = nullptr;

// A virus scanner or an indexer may hold a freshly written file open for a
// moment, which makes renaming it fail; trying again a few times rides that
// out, while a file that another program keeps open still fails soon.
constexpr int kRenameTries = 10;
constexpr DWORD kRenamePauseMs = 50;
// How long an interrupt may take to reach its handler after the console read
// it ended has returned.
constexpr DWORD kInterruptDelayMs = 500;
// The byte a writer locks in its temporary file for as long as the file has
// its name, far past any content, so that the lock never stands in the way
// of writing or reading the file.
constexpr DWORD kLockOffsetHigh = 0x40000000;
// The bytes compared at a time when a new output is checked against its
// target.
constexpr DWORD kCompareBlock = 64 * 1024;

BOOL WINAPI remove_pending_and_exit(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    if (interrupted != nullptr) SetEvent(interrupted);
    // Never released: the process ends here.
    AcquireSRWLockExclusive(&pending_lock);
    for (std::size_t slot = 0; slot < kMaxPendingOutputs; ++slot) {
        // The files are opened for sharing deletion: a file still being
        // written goes when its handle is closed, that is at the end below.
        if (pending_state[slot] == slot_tracked) DeleteFileW(pending_paths[slot]);
    }
    // Not ExitProcess: it would flush the C library's streams under locks
    // that the stopped main thread may hold.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

// File names as fopen takes them: in the ANSI code page.
std::wstring wide(const std::string& text)
{
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

int take_free_slot()
{
    for (std::size_t slot = 0; slot < kMaxPendingOutputs; ++slot) {
        if (InterlockedCompareExchange(&pending_state[slot], slot_taken, slot_free) == slot_free)
            return static_cast<int>(slot);
    }
    return -1;
}

// Also outside the lock: a slot freed late only makes the handler remove a
// file that is gone already, and nobody refills the slot before it is free.
void untrack(pending_output& output)
{
    if (output.slot >= 0)
        InterlockedExchange(&pending_state[static_cast<std::size_t>(output.slot)], slot_free);
    output.slot = -1;
}

std::string directory_part(const std::string& target)
{
    return target.substr(0, target.find_last_of("/\\:") + 1);  // npos + 1 == 0
}

std::string file_name_part(const std::string& target)
{
    return target.substr(target.find_last_of("/\\:") + 1);
}

// The temporary file's path: beside the target, hidden by its dot from most
// listings.
std::wstring temporary_path(const std::string& target, int index)
{
    return wide(directory_part(target) + temporary_name(file_name_part(target), index));
}

file_error file_error_of_win32(DWORD code)
{
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
            return file_error::file_missing;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return file_error::directory_missing;
        case ERROR_DIRECTORY:
            return file_error::not_a_directory;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return file_error::no_permission;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return file_error::disk_full;
        case ERROR_WRITE_PROTECT:
            return file_error::read_only_system;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return file_error::name_too_long;
        case ERROR_FILE_TOO_LARGE:
            return file_error::too_large;
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
            return file_error::device_error;
        default:
            return file_error::unknown;
    }
}

OVERLAPPED lock_position()
{
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    return at;
}

// The writer's mark on its temporary file, held while the file has a name.
// The system drops it when the writer's handles are closed, also when the
// writer is killed, so a temporary file that can be locked has no writer.
bool lock_temporary(HANDLE file)
{
    OVERLAPPED at = lock_position();
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// Removes the temporary file at `path` if a run that is gone left it: it is
// deleted when the handle that holds its lock closes. Where a writer has
// created the file and not yet locked it, whoever locks first has it; a
// writer that comes second gives up the name.
void remove_if_abandoned(const std::wstring& path)
{
    const HANDLE file = CreateFileW(
        path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (GetFileType(file) == FILE_TYPE_DISK && lock_temporary(file))
        SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
}

// What killed runs left beside the target: its temporary names are taken
// from the first free one on, so the search stops at the first free name.
void remove_abandoned(const std::string& target)
{
    for (int index = 0; index < kTemporaryNameTries; ++index) {
        const std::wstring path = temporary_path(target, index);
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        remove_if_abandoned(path);
    }
}

// The names in `directory` (ending in a separator, or empty) that
// temporary_name gives.
std::vector<std::wstring> temporary_names_in(const std::string& directory)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(wide(directory + ".s1d-*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // Our names are ASCII: any other character rules a name out.
        std::string name;
        for (const wchar_t* c = found.cFileName; *c != L'\0' && *c < 0x80; ++c) name += static_cast<char>(*c);
        if (name.size() == std::wcslen(found.cFileName) && is_temporary_name(name))
            names.push_back(wide(directory + name));
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    return names;
}

bool rename_over(const pending_output& output)
{
    const std::wstring from = wide(output.temporary);
    const std::wstring to = wide(output.target);
    for (int attempt = 0; attempt < kRenameTries; ++attempt) {
        if (attempt > 0) Sleep(kRenamePauseMs);
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)
            return false;
    }
    return false;
}

// False, with the reason, when the target must not be replaced: a
// directory, a read-only file, a device.
bool inspect_target(pending_output& output)
{
    const DWORD attributes = GetFileAttributesW(wide(output.target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        output.error = file_error_of_win32(error);
        return error == ERROR_FILE_NOT_FOUND;
    }
    output.replaces = true;
    output.error = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0  ? file_error::is_directory
                   : (attributes & FILE_ATTRIBUTE_DEVICE) != 0   ? file_error::not_regular
                   : (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? file_error::read_only_file
                                                                 : file_error::none;
    return output.error == file_error::none;
}

// Creates the file under a free name, locked, and tracks it, under the lock,
// so that the handler never sees a slot half filled.
HANDLE create_tracked(pending_output& output)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    output.error = file_error::unknown;
    AcquireSRWLockShared(&pending_lock);
    const int slot = take_free_slot();
    for (int index = 0; slot >= 0 && handle == INVALID_HANDLE_VALUE && index < kTemporaryNameTries; ++index) {
        const std::wstring wide_name = temporary_path(output.target, index);
        if (wide_name.empty() || wide_name.size() >= kPathRoom) {
            output.error = file_error::name_too_long;
            break;
        }
        handle =
            CreateFileW(wide_name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            output.error = file_error_of_win32(error);
            break;
        }
        // Locked by a run that takes it for abandoned: that one removes it.
        if (!lock_temporary(handle)) {
            CloseHandle(handle);
            handle = INVALID_HANDLE_VALUE;
            continue;
        }
        const auto at = static_cast<std::size_t>(slot);
        std::wmemcpy(pending_paths[at], wide_name.c_str(), wide_name.size() + 1);
        InterlockedExchange(&pending_state[at], slot_tracked);
        output.temporary =
            directory_part(output.target) + temporary_name(file_name_part(output.target), index);
        output.slot = slot;
        output.error = file_error::none;
    }
    if (slot >= 0 && handle == INVALID_HANDLE_VALUE)
        InterlockedExchange(&pending_state[static_cast<std::size_t>(slot)], slot_free);
    ReleaseSRWLockShared(&pending_lock);
    return handle;
}

// Reads as much of `size` bytes at `offset` as the file holds there.
DWORD read_at(HANDLE file, char* into, DWORD size, std::uint64_t offset)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (ReadFile(file, into, size, &got, &at) == 0) return 0;
    return got;
}

bool same_bytes(HANDLE first, HANDLE second, std::uint64_t size)
{
    const std::unique_ptr<char[]> blocks(new char[2 * std::size_t{kCompareBlock}]);
    char* const mine = blocks.get();
    char* const theirs = mine + kCompareBlock;
    for (std::uint64_t offset = 0; offset < size; offset += kCompareBlock) {
        const auto want = static_cast<DWORD>(std::min<std::uint64_t>(size - offset, kCompareBlock));
        if (read_at(first, mine, want, offset) != want || read_at(second, theirs, want, offset) != want ||
            std::memcmp(mine, theirs, want) != 0)
            return false;
    }
    return true;
}

HANDLE kept_handle(const pending_output& output)
{
    return reinterpret_cast<HANDLE>(output.kept);
}

}  // namespace

void install_interrupt_cleanup()
{
    static const bool installed = [] {
        interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        SetConsoleCtrlHandler(remove_pending_and_exit, TRUE);
        return true;
    }();
    (void)installed;
}

void settle_pending_interrupt()
{
    // Once the handler has begun, it ends the process: wait for that.
    if (interrupted != nullptr && WaitForSingleObject(interrupted, kInterruptDelayMs) == WAIT_OBJECT_0)
        Sleep(INFINITE);
}

// The handler runs on a thread of its own and takes the lock before it looks:
// no thread of the program is ever interrupted.
void keep_interrupts_off_this_thread() {}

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
        case EROFS:
            return file_error::read_only_system;
        case ENAMETOOLONG:
            return file_error::name_too_long;
        case EFBIG:
            return file_error::too_large;
        case EIO:
            return file_error::device_error;
        default:
            return file_error::unknown;
    }
}

in_place open_in_place(pending_output& output, const std::string& name, bool text)
{
    // A device (NUL, CON) or a pipe opens like a file; what it is shows once
    // it is open. A file on a disk is closed again, untouched.
    const HANDLE handle = CreateFileW(wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return in_place::no;
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        CloseHandle(handle);
        return in_place::no;
    }
    const int mode = text ? _O_TEXT : _O_BINARY;
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), mode);
    if (fd < 0) {
        CloseHandle(handle);
        output.error = file_error::unknown;
        return in_place::failed;
    }
    output.file = _fdopen(fd, text ? "w" : "wb");
    if (output.file == nullptr) {
        _close(fd);
        output.error = file_error::unknown;
        return in_place::failed;
    }
    output.in_place = true;
    return in_place::opened;
}

bool create_temporary(pending_output& output, bool text)
{
    install_interrupt_cleanup();
    if (!inspect_target(output)) return false;
    remove_abandoned(output.target);
    const HANDLE handle = create_tracked(output);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // The stream closes its handle when the file is complete; a second one
    // keeps the lock and a way to read the file until it replaces the target.
    HANDLE kept = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &kept, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
        output.error = file_error_of_win32(GetLastError());
        CloseHandle(handle);
        remove_temporary(output);
        return false;
    }
    output.kept = reinterpret_cast<std::intptr_t>(kept);
    const int mode = text ? _O_TEXT : _O_BINARY;
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), mode);
    if (fd < 0) {
        CloseHandle(handle);
        remove_temporary(output);
        return false;
    }
    _setmode(fd, mode);
    output.file = _fdopen(fd, text ? "w" : "wb");
    if (output.file == nullptr) {
        _close(fd);
        remove_temporary(output);
        return false;
    }
    return true;
}

void remove_abandoned_temporaries(const std::string& directory)
{
    std::string folder = directory;
    if (!folder.empty() && folder.find_last_of("/\\:") != folder.size() - 1) folder += '\\';
    for (const std::wstring& path : temporary_names_in(folder)) remove_if_abandoned(path);
}

void remove_temporary(pending_output& output)
{
    if (output.file != nullptr) std::fclose(output.file);
    output.file = nullptr;
    if (output.slot >= 0) {
        DeleteFileW(wide(output.temporary).c_str());
        untrack(output);
    }
    if (output.kept != -1) CloseHandle(kept_handle(output));
    output.kept = -1;
}

bool open_compared(pending_output& output, bool text)
{
    // No stream of the C library's here can compare as it is written.
    return create_temporary(output, text);
}

bool same_as_target(const pending_output& output)
{
    LARGE_INTEGER mine{};
    LARGE_INTEGER theirs{};
    if (output.kept == -1 || GetFileSizeEx(kept_handle(output), &mine) == 0) return false;
    const HANDLE target = CreateFileW(wide(output.target).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) return false;
    // Sizes that differ decide at once, as most changes of a picture do.
    const bool same = GetFileType(target) == FILE_TYPE_DISK && GetFileSizeEx(target, &theirs) != 0 &&
                      theirs.QuadPart == mine.QuadPart &&
                      same_bytes(kept_handle(output), target, static_cast<std::uint64_t>(mine.QuadPart));
    CloseHandle(target);
    return same;
}

std::size_t replace_targets(std::span<pending_output> outputs)
{
    AcquireSRWLockShared(&pending_lock);
    std::size_t done = 0;
    for (pending_output& output : outputs) {
        if (!output.in_place && !output.unchanged) {
            if (!rename_over(output)) {
                output.error = file_error_of_win32(GetLastError());
                break;
            }
            untrack(output);
        }
        ++done;
    }
    ReleaseSRWLockShared(&pending_lock);
    return done;
}
