#pragma once

// Which file a path names, as the file system decides it: two names of one
// file (a hard link; on Windows, another case of the same letters) compare
// equal, so that no output replaces an input or another output under a
// name that merely looks different.

#include <string>

/// A key equal for two paths exactly when they name the same file.
/// `resolved` is absolute and normalised, its links resolved (plan.cpp's
/// file_key). An existing file is known by its identity (POSIX: device and
/// inode; Windows: volume serial and file index); a file not there yet by
/// its path, compared as the system compares names (case-insensitively on
/// Windows).
std::string file_identity_key(const std::string& resolved);

/// What one look at `path` itself, a link at its end not followed, tells.
struct path_look {
    enum class kind {
        file,     ///< it exists and is no link: `key` is file_identity_key's for it
        missing,  ///< nothing has that name: no link either
        other,    ///< a link, or the look told nothing: resolve the path first
    };
    kind found = kind::other;
    std::string key;
};

/// One look at `path`: a batch names hundreds of files, and for those that
/// exist and are no link the identity comes without resolving the path.
/// Where the identity needs the resolved path (Windows), always `other`.
path_look look_at_path(const std::string& path);
