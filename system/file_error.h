#pragma once

// Why a file could not be opened, made or written, as the system told it
// (errno, GetLastError), sorted into the kinds a user can act on. The
// programs say each in their own words.

#include <system_error>

enum class file_error {
    none,
    unknown,            // a reason with no words of its own
    file_missing,       // the file is not there
    directory_missing,  // the directory it is to go into is not there
    not_a_directory,    // a part of the path is a file
    is_directory,
    not_regular,     // a device, socket or other file that is no regular one
    read_only_file,  // the file's own write bits are all off
    no_permission,
    disk_full,
    quota_exceeded,
    read_only_system,  // the file system is mounted read-only
    name_too_long,
    too_large,  // beyond the file size the system allows
    device_error,
};

/// The kind of the C library's error `code` (errno).
file_error file_error_of_errno(int code);

/// The kind of an error that std::filesystem reports.
file_error file_error_of(const std::error_code& error);
