#include "system/output_file.h"

#include "system/output_platform.h"
#include "system/output_texts.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <span>

namespace {

// As many links as a path may pass through before the system gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

// The file a write to `name` replaces: a symbolic link is followed, also one
// that names no file yet, so the link stays and the file it names is written.
std::string resolve_links(const std::string& name)
{
    namespace fs = std::filesystem;
    fs::path path(name);
    std::error_code error;
    for (int hop = 0; hop < kMaxLinkHops && fs::is_symlink(fs::symlink_status(path, error)); ++hop) {
        const fs::path link = fs::read_symlink(path, error);
        if (error) break;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path.string();
}

// A write that failed earlier leaves the stream's error flag set, even when
// the writer did not look; fclose writes what stdio still buffers, so its
// result counts too.
bool close_temporary(pending_output& output)
{
    const bool unharmed = std::ferror(output.file) == 0;
    const bool closed = std::fclose(output.file) == 0 && unharmed;
    output.file = nullptr;
    return closed;
}

void remove_temporaries(std::span<pending_output> outputs)
{
    for (pending_output& output : outputs) remove_temporary(output);
}

// Writes the job's content; true when it is complete, else sets the
// system's reason. errno is taken as soon as a write has failed, before the
// close can change it; a failure the C library gave no errno for has none.
bool write_job(const output_job& job, pending_output& output)
{
    errno = 0;
    const bool written = job.write(output.file);
    const int write_errno = errno;
    errno = 0;
    const bool closed = close_temporary(output);
    if (closed && written) return true;
    if (output.creation_failed) return false;  // the reason is the creation's
    const int code = !closed && errno != 0 ? errno : write_errno;
    output.error = code != 0 ? file_error_of_errno(code) : file_error::unknown;
    return false;
}

// Outputs whose new content is what their target holds are left as they
// are: a build then sees no newer file and remakes nothing from it.
void mark_unchanged(std::span<pending_output> outputs)
{
    for (pending_output& output : outputs) {
        if (!output.compared) output.unchanged = output.replaces && same_as_target(output);
    }
}

// Opens the job's output: in place, or a temporary file for its target.
bool open_output(const output_job& job, pending_output& output)
{
    const in_place special = open_in_place(output, job.path, job.text);
    if (special != in_place::no) return special == in_place::opened;
    output.target = resolve_links(job.path);
    return open_compared(output, job.text);
}

}  // namespace

file_error file_error_of(const std::error_code& error)
{
    struct kind_of_condition {
        std::errc condition;
        file_error kind;
    };
    static constexpr kind_of_condition kKinds[] = {
        {std::errc::no_such_file_or_directory, file_error::file_missing},
        {std::errc::not_a_directory, file_error::not_a_directory},
        {std::errc::is_a_directory, file_error::is_directory},
        {std::errc::permission_denied, file_error::no_permission},
        {std::errc::operation_not_permitted, file_error::no_permission},
        {std::errc::no_space_on_device, file_error::disk_full},
        {std::errc::read_only_file_system, file_error::read_only_system},
        {std::errc::filename_too_long, file_error::name_too_long},
        {std::errc::file_too_large, file_error::too_large},
        {std::errc::io_error, file_error::device_error},
    };
    for (const kind_of_condition& kind : kKinds) {
        if (error == kind.condition) return kind.kind;
    }
    return file_error::unknown;
}

std::string temporary_name(std::string_view file_name, int index)
{
    // 64-bit FNV-1a: names differ in their last letters as often as in their
    // first, and any of them must give a different hash.
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char c : file_name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    constexpr char kDigits[] = "0123456789abcdef";
    std::string name = ".s1d-0000000000000000-" + std::to_string(index) + ".tmp";
    for (std::size_t digit = 0; digit < 16; ++digit) name[20 - digit] = kDigits[(hash >> (4 * digit)) & 0xf];
    return name;
}

bool is_temporary_name(std::string_view file_name)
{
    constexpr std::string_view kStart = ".s1d-";
    constexpr std::string_view kEnd = ".tmp";
    constexpr std::size_t kHashDigits = 16;
    if (!file_name.starts_with(kStart) || !file_name.ends_with(kEnd)) return false;
    file_name.remove_prefix(kStart.size());
    file_name.remove_suffix(kEnd.size());
    if (file_name.size() < kHashDigits + 2 || file_name[kHashDigits] != '-') return false;
    const auto hex_digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (!std::all_of(file_name.begin(), file_name.begin() + kHashDigits, hex_digit)) return false;
    const std::string_view index = file_name.substr(kHashDigits + 1);
    // As std::to_string writes the index: digits alone, no leading zero.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!std::all_of(index.begin(), index.end(), digit) || (index.size() > 1 && index[0] == '0'))
        return false;
    unsigned number = 0;
    const auto [past, error] = std::from_chars(index.data(), index.data() + index.size(), number);
    return error == std::errc{} && past == index.data() + index.size() &&
           number < static_cast<unsigned>(kTemporaryNameTries);
}

std::optional<pending_output> open_text_file(std::ostream& console, const std::string& name)
{
    // What the console shows stays there while the file is written.
    console.flush();
    pending_output output;
    output.target = resolve_links(name);
    if (!create_temporary(output, true)) {
        console << output_texts::open_failed;
        return std::nullopt;
    }
    return output;
}

bool close_text_file(std::ostream& console, pending_output& output, bool written)
{
    const bool complete = close_temporary(output) && written;
    const bool replaced = complete && replace_targets({&output, 1}) == 1;
    // After the rename, only closes what was kept open for it.
    remove_temporary(output);
    if (replaced) return true;
    console << output_texts::write_failed;
    return false;
}

outputs_written write_outputs(const std::vector<output_job>& jobs)
{
    std::vector<pending_output> outputs;
    // Never moved while they are written: a compared output's stream holds
    // its address.
    outputs.reserve(jobs.size());
    for (const output_job& job : jobs) {
        pending_output& output = outputs.emplace_back();
        // The same limit on every system, whether it tracks names or not.
        if (outputs.size() > kMaxPendingOutputs || !open_output(job, output)) {
            const file_error error = output.error;
            outputs.pop_back();
            remove_temporaries(outputs);
            return {write_result::open_failed, job.path, error};
        }
        if (!write_job(job, output)) {
            const file_error error = output.error;
            const write_result result =
                output.creation_failed ? write_result::open_failed : write_result::write_failed;
            remove_temporaries(outputs);
            return {result, job.path, error};
        }
    }
    mark_unchanged(outputs);
    // A set of outputs (a C source and its header) is only of use whole, so
    // none replaces its target before all are written.
    const std::size_t replaced = replace_targets(outputs);
    const file_error error = replaced == outputs.size() ? file_error::none : outputs[replaced].error;
    remove_temporaries(outputs);
    if (replaced == outputs.size()) return {};
    return {write_result::write_failed, jobs[replaced].path, error};
}

output_job text_output(std::string path, std::function<void(text_writer&)> put)
{
    return {std::move(path), true, [put = std::move(put)](std::FILE* file) {
                text_writer writer(file);
                put(writer);
                return writer.finish();
            }};
}

output_job binary_output(std::string path, std::span<const std::uint8_t> bytes)
{
    // No bytes, no write: fwrite's buffer must be an object even for none.
    return {std::move(path), false,
            [bytes](std::FILE* file) {
                return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            },
            bytes};
}
