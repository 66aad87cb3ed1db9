#pragma once

// The manifest of a set of bare-byte files (a screen's NAME.vram and
// NAME.init, a picture's .bin beside its preview): the files are renamed
// over their targets one after another, so a program killed between two
// renames leaves files of two runs side by side, and bare bytes cannot say
// so themselves. The manifest, the set's first file's name with ".sum"
// added (scr.vram.sum), states what each file of the set holds:
//
//   s1dpack set 1
//   crc32=0x1f2e3d4c size=19200 scr.vram
//   crc32=0x00c0ffee size=41 scr.init
//   crc32=0x89abcdef size=1234 ../shown/scr.png
//
// The first line names the format and its version; then one line a file:
// the CRC-32 of its bytes (system/crc32.h, as zlib computes it), its size in
// bytes, and its path relative to the manifest's folder, with '/' between
// folders, to the end of the line. Fields are "key=value", in any order
// before the path; a reader skips keys it does not know, so later fields
// can be added. Lines end in "\n" (a "\r" before it is ignored).
//
// The manifest is renamed first, before the files it lists: from then on,
// until the last of them is renamed, it differs from what is on disk, and
// when the set is complete it matches. So a set that matches its manifest
// is one run's; a run killed at any moment leaves a mismatch, never a
// mixture that matches.

#include "system/output_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// One file of a set.
struct manifest_entry {
    std::string path;  // relative to the manifest's folder, '/' between folders
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;

    bool operator==(const manifest_entry&) const = default;
};

/// The manifest's name for a set whose first file is `first_path`.
std::string manifest_path_for(const std::string& first_path);

/// The entry of the file at `path` holding `bytes`, named relative to the
/// folder of the manifest at `manifest_path`.
manifest_entry manifest_entry_of(const std::string& manifest_path, const std::string& path,
                                 std::span<const std::uint8_t> bytes);

/// The manifest's text.
std::string manifest_text(std::span<const manifest_entry> entries);

/// The entries of a manifest's text; nullopt when it is no manifest of ours
/// or a line lacks its CRC, size or path.
std::optional<std::vector<manifest_entry>> read_manifest(std::string_view text);

/// The path of `entry`'s file as the program opens it, for the manifest at
/// `manifest_path`.
std::string manifest_file_path(const std::string& manifest_path, const manifest_entry& entry);

/// The outputs `files`, every one a binary_output, with the manifest of
/// their bytes at `manifest_path` first; the manifest's bytes are "\n"-ended
/// lines on every system.
std::vector<output_job> outputs_with_manifest(const std::string& manifest_path,
                                              const std::vector<output_job>& files);
