#include "capture/zip_reader.h"

#include <algorithm>
#include <climits>

#include <stb/stb_image.h>

namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;      // "PK\5\6"
constexpr std::uint32_t kCentralSignature = 0x02014B50;  // "PK\1\2"
constexpr std::uint32_t kLocalSignature = 0x04034B50;    // "PK\3\4"
constexpr std::size_t kEndBytes = 22, kCentralBytes = 46, kLocalBytes = 30;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::uint16_t kStored = 0, kDeflated = 8;
constexpr std::uint16_t kEncrypted = 0x0001;  // general purpose flag bit 0
constexpr std::size_t kInflateLookahead = 4;

// Little-endian fields at `at`; the caller has checked the bounds.
std::uint32_t le(std::span<const std::uint8_t> bytes, std::size_t at, unsigned width)
{
    std::uint32_t value = 0;
    for (unsigned i = width; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

}  // namespace

zip_directory read_zip_directory(std::span<const std::uint8_t> archive)
{
    zip_directory directory;
    directory.error = capture_error::zip_malformed;
    if (archive.size() < kEndBytes) return directory;
    // The end record is the last one: search back over a comment of at most 64 KiB.
    std::size_t end = archive.size() - kEndBytes;
    const std::size_t lowest = end > kMaxComment ? end - kMaxComment : 0;
    while (le(archive, end, 4) != kEndSignature) {
        if (end == lowest) return directory;
        --end;
    }
    const std::uint32_t count = le(archive, end + 10, 2);
    const std::uint32_t size = le(archive, end + 12, 4), offset = le(archive, end + 16, 4);
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        directory.error = capture_error::zip_unsupported;  // ZIP64
        return directory;
    }
    if (std::uint64_t{offset} + size > end) return directory;
    std::size_t at = offset;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + kCentralBytes > end || le(archive, at, 4) != kCentralSignature) return directory;
        const std::uint32_t flags = le(archive, at + 8, 2), method = le(archive, at + 10, 2);
        const std::uint32_t stored = le(archive, at + 20, 4), inflated = le(archive, at + 24, 4);
        const std::size_t name_bytes = le(archive, at + 28, 2), extra = le(archive, at + 30, 2),
                          comment = le(archive, at + 32, 2);
        const std::uint32_t local = le(archive, at + 42, 4);
        if (at + kCentralBytes + name_bytes + extra + comment > end) return directory;
        zip_entry entry;
        entry.name.assign(reinterpret_cast<const char*>(archive.data()) + at + kCentralBytes, name_bytes);
        at += kCentralBytes + name_bytes + extra + comment;
        if (stored == 0xFFFFFFFF || inflated == 0xFFFFFFFF || local == 0xFFFFFFFF ||
            (flags & kEncrypted) != 0 || (method != kStored && method != kDeflated)) {
            // Kept, so that only reading it fails: an archive may hold
            // entries nobody asks for.
            entry.method = 0xFFFF;
        } else {
            entry.method = static_cast<std::uint16_t>(method);
        }
        entry.stored_bytes = stored;
        entry.bytes = inflated;
        if (std::uint64_t{local} + kLocalBytes > end || le(archive, local, 4) != kLocalSignature)
            return directory;
        entry.data_offset =
            std::uint64_t{local} + kLocalBytes + le(archive, local + 26, 2) + le(archive, local + 28, 2);
        if (entry.data_offset + entry.stored_bytes > end) return directory;
        directory.entries.push_back(std::move(entry));
    }
    directory.error = capture_error::none;
    return directory;
}

capture_error zip_entry_bytes(std::span<const std::uint8_t> archive, const zip_entry& entry,
                              std::vector<std::uint8_t>& out)
{
    if (entry.method != kStored && entry.method != kDeflated) return capture_error::zip_unsupported;
    if (entry.bytes > kMaxZipEntryBytes) return capture_error::zip_too_large;
    if (entry.data_offset > archive.size() || entry.stored_bytes > archive.size() - entry.data_offset)
        return capture_error::zip_malformed;
    // Within the archive, and at most kMaxZipEntryBytes: sizes of this machine.
    const auto offset = static_cast<std::size_t>(entry.data_offset);
    const auto bytes = static_cast<std::size_t>(entry.bytes);
    const std::span<const std::uint8_t> data =
        archive.subspan(offset, static_cast<std::size_t>(entry.stored_bytes));
    // The room it takes, allocated at once: grown from `bytes` to one more,
    // the vector would double its capacity. Deflate gets one byte more than
    // stated, so that a stream inflating past its size is told apart from
    // one that fills it exactly.
    const std::size_t room = entry.method == kStored ? bytes : bytes + 1;
    if (out.capacity() < room) {
        out = std::vector<std::uint8_t>();
        out.reserve(room);
    }
    out.resize(room);
    if (entry.method == kStored) {
        if (entry.stored_bytes != entry.bytes) return capture_error::zip_malformed;
        std::copy(data.begin(), data.end(), out.begin());
        return capture_error::none;
    }
    // stb's inflater asks for 16 bits ahead before it decodes a code, and
    // fails where the stream ends sooner, though its last code is whole.
    // Deflate marks its own end, so the bytes after it are offered too:
    // the end record follows every entry's data, so there are some.
    const std::size_t lookahead =
        std::min<std::size_t>(kInflateLookahead, archive.size() - offset - data.size());
    if (data.size() > INT_MAX - lookahead) return capture_error::zip_too_large;
    const int got = stbi_zlib_decode_noheader_buffer(
        reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()),
        reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size() + lookahead));
    out.resize(bytes);
    return got >= 0 && static_cast<std::uint64_t>(got) == entry.bytes ? capture_error::none
                                                                      : capture_error::zip_inflate;
}

const zip_entry* find_zip_entry(const zip_directory& directory, std::string_view name)
{
    const auto found = std::find_if(directory.entries.begin(), directory.entries.end(),
                                    [&](const zip_entry& entry) { return entry.name == name; });
    return found == directory.entries.end() ? nullptr : &*found;
}
