#include "system/file_identity.h"

#include <sys/stat.h>

std::string file_identity_key(const std::string& resolved)
{
    // A leading NUL keeps the identities apart from the paths, which never
    // hold one.
    struct stat status {};
    if (::stat(resolved.c_str(), &status) != 0) return resolved;
    return std::string(1, '\0') + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}
