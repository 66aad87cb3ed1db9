#include "system/output_platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cwchar>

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

// Temporary names that are taken already (left behind by a killed process of
// the same number) are skipped; this many tries are plenty.
constexpr int kNameTries = 100;
// Enough of the target's name to tell whose temporary file it is.
constexpr std::size_t kNameStemLength = 64;
// A virus scanner or an indexer may hold a freshly written file open for a
// moment, which makes renaming it fail; trying again a few times rides that
// out, while a file that another program keeps open still fails soon.
constexpr int kRenameTries = 10;
constexpr DWORD kRenamePauseMs = 50;
// How long an interrupt may take to reach its handler after the console read
// it ended has returned.
constexpr DWORD kInterruptDelayMs = 500;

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

// A name in the target's directory, hidden by its dot from most listings,
// that tells whose it is: "dir\.bild.c.1234-0-0.tmp" for "dir\bild.c".
std::string temporary_name(const std::string& target, int slot, int attempt)
{
    const std::size_t name_start = target.find_last_of("/\\:") + 1;  // npos + 1 == 0
    return target.substr(0, name_start) + "." + target.substr(name_start, kNameStemLength) + "." +
           std::to_string(GetCurrentProcessId()) + "-" + std::to_string(slot) + "-" +
           std::to_string(attempt) + ".tmp";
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

// False when the target must not be replaced: a directory, a read-only file.
bool replaceable(const std::wstring& target)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Creates the file under a free name and tracks it, under the lock, so that
// the handler never sees a slot half filled.
HANDLE create_tracked(pending_output& output)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    AcquireSRWLockShared(&pending_lock);
    const int slot = take_free_slot();
    for (int attempt = 0; slot >= 0 && handle == INVALID_HANDLE_VALUE && attempt < kNameTries; ++attempt) {
        const std::string name = temporary_name(output.target, slot, attempt);
        const std::wstring wide_name = wide(name);
        if (wide_name.empty() || wide_name.size() >= kPathRoom) break;
        handle = CreateFileW(wide_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            const auto at = static_cast<std::size_t>(slot);
            std::wmemcpy(pending_paths[at], wide_name.c_str(), wide_name.size() + 1);
            InterlockedExchange(&pending_state[at], slot_tracked);
            output.temporary = name;
            output.slot = slot;
        } else if (GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (slot >= 0 && handle == INVALID_HANDLE_VALUE)
        InterlockedExchange(&pending_state[static_cast<std::size_t>(slot)], slot_free);
    ReleaseSRWLockShared(&pending_lock);
    return handle;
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

bool create_temporary(pending_output& output, bool text)
{
    install_interrupt_cleanup();
    if (!replaceable(wide(output.target))) return false;
    const HANDLE handle = create_tracked(output);
    if (handle == INVALID_HANDLE_VALUE) return false;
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

void remove_temporary(pending_output& output)
{
    if (output.file != nullptr) std::fclose(output.file);
    output.file = nullptr;
    if (output.slot < 0) return;
    DeleteFileW(wide(output.temporary).c_str());
    untrack(output);
}

std::size_t replace_targets(std::span<pending_output> outputs)
{
    AcquireSRWLockShared(&pending_lock);
    std::size_t replaced = 0;
    for (pending_output& output : outputs) {
        if (!rename_over(output)) break;
        untrack(output);
        ++replaced;
    }
    ReleaseSRWLockShared(&pending_lock);
    return replaced;
}
