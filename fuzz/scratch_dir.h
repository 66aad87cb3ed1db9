#pragma once

// A private scratch directory for one fuzzing process. Each process gets its
// own (libFuzzer's -jobs and -fork start several), so parallel runs never see
// each other's files. It is removed on a normal exit; after a crash it stays,
// which is why scripts/fuzz.sh points TMPDIR into the build tree.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>  // mkdtemp

namespace scratch_detail {

inline std::filesystem::path& scratch_path()
{
    static std::filesystem::path path;
    return path;
}

inline void remove_scratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch_path(), ignored);
}

}  // namespace scratch_detail

/// Creates the directory under $TMPDIR (or /tmp). Aborts when that fails: a
/// target without it would write into whatever directory it was started in.
inline std::filesystem::path make_scratch_dir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "s1dconv-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("s1dconv fuzz: mkdtemp");
        std::abort();
    }
    // The path object exists before the handler is registered, so it is
    // still alive when the handler runs at exit.
    scratch_detail::scratch_path() = pattern;
    std::atexit(scratch_detail::remove_scratch);
    return pattern;
}
