#include "c_text/c_pair.h"

#include "c_text/c_fields.h"
#include "c_text/c_source_text.h"
#include "system/crc32.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace {

// Longer than either mark's line can be: a longer line is hashed as it
// comes, never kept whole.
constexpr std::size_t kMarkRoom = 256;

constexpr std::string_view kDefine = "#define ";
constexpr std::string_view kCheckStart = "#if !defined(";
constexpr std::string_view kCheckBefore = " != ";

// "0x1f2e3d4cu", as both marks write the hash.
std::string hash_text(std::uint32_t hash)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0x00000000u";
    for (std::size_t digit = 0; digit < 8; ++digit) text[9 - digit] = kDigits[(hash >> (4 * digit)) & 0xf];
    return text;
}

// The hash that `text` begins with, written as hash_text writes it.
std::optional<std::uint32_t> hash_at(std::string_view text)
{
    if (text.size() != 11 || text.substr(0, 2) != "0x" || text.back() != 'u') return std::nullopt;
    std::uint32_t value = 0;
    const char* const end = text.data() + 10;
    const auto [past, error] = std::from_chars(text.data() + 2, end, value, 16);
    if (error != std::errc{} || past != end) return std::nullopt;
    return value;
}

// The hash a header's line "#define NAME_HEADER_HASH 0x...u" states.
std::optional<std::uint32_t> stated_hash(std::string_view line)
{
    if (!line.starts_with(kDefine)) return std::nullopt;
    line.remove_prefix(kDefine.size());
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos ||
        !c_fields::is_macro_of(line.substr(0, blank), c_fields::header_hash))
        return std::nullopt;
    return hash_at(line.substr(blank + 1));
}

// The hash a source's line "#if !defined(NAME_HEADER_HASH) || NAME_HEADER_HASH != 0x...u" asks for.
std::optional<std::uint32_t> checked_hash(std::string_view line)
{
    if (!line.starts_with(kCheckStart)) return std::nullopt;
    const std::size_t before = line.rfind(kCheckBefore);
    if (before == std::string_view::npos) return std::nullopt;
    const std::string_view macro = line.substr(0, before);
    if (!macro.ends_with(c_fields::header_hash)) return std::nullopt;
    return hash_at(line.substr(before + kCheckBefore.size()));
}

std::string hash_line(std::string_view name, std::uint32_t hash)
{
    return std::string(kDefine) + c_fields::macro_of(macro_prefix(name), c_fields::header_hash) + " " +
           hash_text(hash) + "\n";
}

}  // namespace

c_header made_header(std::string_view name, const std::function<void(text_writer&)>& put)
{
    c_header header;
    {
        text_writer out(header.text);
        put(out);
        out.finish();
    }
    c_pair_scan scan;
    scan.add(header.text);
    scan.finish();
    header.hash = scan.text_hash();
    // After the guard's #define, so that a second inclusion skips it too.
    const std::string guard_line = std::string(kDefine) + guard_of(name) + "\n";
    const std::size_t at = header.text.find(guard_line);
    const std::size_t insert_at = at == std::string::npos ? header.text.size() : at + guard_line.size();
    header.text.insert(insert_at, hash_line(name, header.hash));
    return header;
}

std::string header_check(std::string_view name, std::string_view header_file_name, std::uint32_t hash)
{
    const std::string macro = c_fields::macro_of(macro_prefix(name), c_fields::header_hash);
    return "\n/* The header this source was made with: another one stops the build. */\n" +
           std::string(kCheckStart) + macro + ") || " + macro + std::string(kCheckBefore) + hash_text(hash) +
           "\n#error \"" + std::string(header_file_name) +
           " is not the header this source was made with: make both again\"\n#endif\n";
}

std::vector<output_job> c_pair_outputs(std::string source_path, std::string header_path,
                                       std::string_view name, std::function<void(text_writer&)> put_source,
                                       const std::function<void(text_writer&)>& put_header)
{
    c_header header = made_header(name, put_header);
    const std::string header_file_name = std::filesystem::path(header_path).filename().string();
    std::string check = header_check(name, header_file_name, header.hash);
    std::vector<output_job> jobs;
    jobs.push_back(text_output(std::move(source_path), [put_source = std::move(put_source),
                                                        check = std::move(check)](text_writer& out) {
        put_source(out);
        out.put(check);
    }));
    jobs.push_back(text_output(std::move(header_path),
                               [text = std::move(header.text)](text_writer& out) { out.put(text); }));
    return jobs;
}

void c_pair_scan::add(std::string_view piece)
{
    while (!piece.empty()) {
        const std::size_t end = piece.find('\n');
        add_to_line(piece.substr(0, end));
        if (end == std::string_view::npos) return;
        end_line(true);
        piece.remove_prefix(end + 1);
    }
}

void c_pair_scan::finish()
{
    if (pending_) end_line(false);
}

void c_pair_scan::hash_part(std::string_view part)
{
    // Carriage returns are left out of the hash: "\r\n" counts as "\n".
    while (!part.empty()) {
        const std::size_t cr = part.find('\r');
        crc_ = crc32_update(crc_, part.substr(0, cr));
        if (cr == std::string_view::npos) return;
        part.remove_prefix(cr + 1);
    }
}

void c_pair_scan::add_to_line(std::string_view part)
{
    if (part.empty()) return;
    pending_ = true;
    if (long_) {
        hash_part(part);
        return;
    }
    if (line_.size() + part.size() <= kMarkRoom) {
        line_.append(part);
        return;
    }
    hash_part(line_);
    hash_part(part);
    line_.clear();
    long_ = true;
}

void c_pair_scan::end_line(bool with_end)
{
    if (!long_) std::erase(line_, '\r');
    const std::optional<std::uint32_t> own = long_ ? std::nullopt : stated_hash(line_);
    if (own) {
        if (!stated) stated = own;
    } else {
        if (!long_) hash_part(line_);
        if (with_end) hash_part("\n");
        if (!long_ && !checked) checked = checked_hash(line_);
    }
    line_.clear();
    long_ = pending_ = false;
}
