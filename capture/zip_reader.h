#pragma once

// The entries of a zip archive (PKWARE's APPNOTE 6.3), found through its
// central directory, as sigrok's session files are written:
//
//   local header  "PK\3\4" ... name, extra, data       each entry
//   central dir   "PK\1\2" ... sizes, offset, name     one record an entry
//   end record    "PK\5\6" ... entries, size, offset   within 64 KiB of the end
//
// Stored (0) and deflated (8) entries; ZIP64, encryption and the other
// methods are refused. Deflate is stb's bounded inflater, which stops at
// the size the directory states: an entry never takes more than that,
// and that is limited before anything is inflated.

#include "capture/capture_signals.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct zip_entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint64_t stored_bytes = 0;  // in the archive
    std::uint64_t bytes = 0;         // inflated
    std::uint64_t data_offset = 0;
};

struct zip_directory {
    capture_error error = capture_error::none;
    std::vector<zip_entry> entries;
};

/// The largest entry inflated (a sigrok chunk is a few MiB).
inline constexpr std::uint64_t kMaxZipEntryBytes = std::uint64_t{64} << 20;

zip_directory read_zip_directory(std::span<const std::uint8_t> archive);

/// The entry's bytes into `out` (resized to its size); a failure when the
/// entry is larger than kMaxZipEntryBytes, unsupported or corrupt.
capture_error zip_entry_bytes(std::span<const std::uint8_t> archive, const zip_entry& entry,
                              std::vector<std::uint8_t>& out);

/// The entry called `name`, or nullptr.
const zip_entry* find_zip_entry(const zip_directory& directory, std::string_view name);
