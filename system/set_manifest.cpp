#include "system/set_manifest.h"

#include "system/crc32.h"

#include <charconv>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFirstLine = "s1dpack set 1";
constexpr std::string_view kExtension = ".sum";
constexpr std::string_view kCrcKey = "crc32=";
constexpr std::string_view kSizeKey = "size=";

std::string hex8(std::uint32_t value)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0x00000000";
    for (std::size_t digit = 0; digit < 8; ++digit) text[9 - digit] = kDigits[(value >> (4 * digit)) & 0xf];
    return text;
}

template <typename Number>
std::optional<Number> number_of(std::string_view text, int base)
{
    Number value = 0;
    const auto [past, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || past != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// One line after the first: fields, then the path.
std::optional<manifest_entry> entry_of(std::string_view line)
{
    manifest_entry entry;
    bool has_crc = false;
    bool has_size = false;
    for (;;) {
        const std::size_t blank = line.find(' ');
        const std::string_view field = line.substr(0, blank);
        if (blank == std::string_view::npos || field.find('=') == std::string_view::npos) break;
        if (field.starts_with(kCrcKey)) {
            const std::string_view hex = field.substr(kCrcKey.size());
            if (!hex.starts_with("0x")) return std::nullopt;
            const std::optional<std::uint32_t> crc = number_of<std::uint32_t>(hex.substr(2), 16);
            if (!crc) return std::nullopt;
            entry.crc32 = *crc;
            has_crc = true;
        } else if (field.starts_with(kSizeKey)) {
            const std::optional<std::uint64_t> size =
                number_of<std::uint64_t>(field.substr(kSizeKey.size()), 10);
            if (!size) return std::nullopt;
            entry.size = *size;
            has_size = true;
        }
        line.remove_prefix(blank + 1);
    }
    if (!has_crc || !has_size || line.empty()) return std::nullopt;
    entry.path = std::string(line);
    return entry;
}

}  // namespace

std::string manifest_path_for(const std::string& first_path)
{
    return first_path + std::string(kExtension);
}

manifest_entry manifest_entry_of(const std::string& manifest_path, const std::string& path,
                                 std::span<const std::uint8_t> bytes)
{
    std::error_code error;
    const fs::path folder = fs::absolute(fs::path(manifest_path), error).parent_path();
    const fs::path file = fs::absolute(fs::path(path), error);
    fs::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
    if (relative.empty()) relative = file;
    return {relative.generic_string(), bytes.size(), crc32_update(0, bytes)};
}

std::string manifest_text(std::span<const manifest_entry> entries)
{
    std::string text(kFirstLine);
    text += '\n';
    for (const manifest_entry& entry : entries) {
        text += std::string(kCrcKey) + hex8(entry.crc32) + " " + std::string(kSizeKey) +
                std::to_string(entry.size) + " " + entry.path + "\n";
    }
    return text;
}

std::optional<std::vector<manifest_entry>> read_manifest(std::string_view text)
{
    std::vector<manifest_entry> entries;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (first) {
            if (line != kFirstLine) return std::nullopt;
            first = false;
            continue;
        }
        const std::optional<manifest_entry> entry = entry_of(line);
        if (!entry) return std::nullopt;
        entries.push_back(*entry);
    }
    if (first) return std::nullopt;
    return entries;
}

std::string manifest_file_path(const std::string& manifest_path, const manifest_entry& entry)
{
    const fs::path relative(entry.path);
    if (relative.is_absolute()) return relative.string();
    return (fs::path(manifest_path).parent_path() / relative).make_preferred().string();
}

std::vector<output_job> outputs_with_manifest(const std::string& manifest_path,
                                              const std::vector<output_job>& files)
{
    std::vector<manifest_entry> entries;
    for (const output_job& file : files)
        entries.push_back(manifest_entry_of(manifest_path, file.path, file.bytes));
    std::vector<output_job> jobs;
    jobs.push_back({manifest_path,
                    false,
                    [text = manifest_text(entries)](std::FILE* out) {
                        return std::fwrite(text.data(), 1, text.size(), out) == text.size();
                    },
                    {}});
    jobs.insert(jobs.end(), files.begin(), files.end());
    return jobs;
}
