#include "system/file_identity.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// A leading NUL keeps the identities apart from the paths, which never
// hold one.
std::string identity_of(const struct stat& status)
{
    return std::string(1, '\0') + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

}  // namespace

std::string file_identity_key(const std::string& resolved)
{
    struct stat status {};
    if (::stat(resolved.c_str(), &status) != 0) return resolved;
    return identity_of(status);
}

path_look look_at_path(const std::string& path)
{
    // The directories on the way are followed by the system as stat() of
    // the resolved path follows them: the same file, the same identity.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return {errno == ENOENT ? path_look::kind::missing : path_look::kind::other, {}};
    if (S_ISLNK(status.st_mode)) return {};
    return {path_look::kind::file, identity_of(status)};
}
