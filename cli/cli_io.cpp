#include "cli/cli_io.h"

#include "cli/cli_texts.h"
#include "console/std_streams.h"
#include "system/set_manifest.h"

#include <filesystem>
#include <ostream>

bool is_stdio(const std::string& path)
{
    return path == kStdio;
}

std::string shown_name(const std::string& input)
{
    return is_stdio(input) ? std::string(cli_texts::stdin_name) : input;
}

std::string made_from(const std::string& input)
{
    return is_stdio(input) ? "stdin" : std::filesystem::path(input).filename().string();
}

void report(std::ostream& err, const std::string& file, std::string_view text)
{
    err << cli_texts::program << ": " << file << ": " << text << '\n';
}

void report_note(std::ostream& err, const std::string& file, std::string_view text)
{
    err << cli_texts::program << ": " << file << ": " << cli_texts::note << text << '\n';
}

void note_no_smaller(std::ostream& err, const std::string& file, std::size_t stream, std::size_t raw)
{
    if (stream < raw) return;
    report_note(err, file,
                std::string(cli_texts::no_smaller) + std::to_string(stream) +
                    std::string(cli_texts::no_smaller_of) + std::to_string(raw) +
                    std::string(cli_texts::no_smaller_end));
}

namespace {

std::string_view reason_text(file_error error)
{
    switch (error) {
        case file_error::file_missing:
            return cli_texts::file_missing;
        case file_error::directory_missing:
            return cli_texts::directory_missing;
        case file_error::not_a_directory:
            return cli_texts::not_a_directory;
        case file_error::is_directory:
            return cli_texts::is_directory;
        case file_error::not_regular:
            return cli_texts::not_regular;
        case file_error::read_only_file:
            return cli_texts::read_only_file;
        case file_error::no_permission:
            return cli_texts::no_permission;
        case file_error::disk_full:
            return cli_texts::disk_full;
        case file_error::quota_exceeded:
            return cli_texts::quota_exceeded;
        case file_error::read_only_system:
            return cli_texts::read_only_system;
        case file_error::name_too_long:
            return cli_texts::name_too_long;
        case file_error::too_large:
            return cli_texts::too_large;
        case file_error::device_error:
            return cli_texts::device_error;
        case file_error::none:
        case file_error::unknown:
            break;
    }
    return {};
}

}  // namespace

std::string with_reason(std::string_view text, file_error error)
{
    std::string message(text);
    const std::string_view reason = reason_text(error);
    if (!reason.empty()) message.append(cli_texts::reason_separator).append(reason);
    return message;
}

whole_input read_whole_input(const std::string& path, std::FILE* in, std::size_t limit)
{
    if (!is_stdio(path)) return read_whole_file(path, nullptr, limit);
    set_binary_mode(in);
    return read_whole_file(path, in, limit);
}

std::string unread_text(const whole_input& file, std::size_t limit)
{
    if (file.result != whole_input::outcome::too_large) return with_reason(cli_texts::unreadable, file.error);
    return std::string(cli_texts::unreadable) + std::string(cli_texts::reason_separator) +
           std::string(cli_texts::over_limit_head) + std::to_string(limit) +
           std::string(cli_texts::over_limit_tail);
}

made_file text_file(std::string path, std::function<void(text_writer&)> put)
{
    return text_output(std::move(path), std::move(put));
}

made_file binary_file(std::string path, std::span<const std::uint8_t> bytes)
{
    return binary_output(std::move(path), bytes);
}

std::vector<made_file> with_manifest(const std::string& manifest, const std::vector<made_file>& files)
{
    std::vector<made_file> listed;
    std::vector<made_file> direct;
    for (const made_file& file : files) (is_stdio(file.path) ? direct : listed).push_back(file);
    std::vector<made_file> set = outputs_with_manifest(manifest, listed);
    set.insert(set.end(), direct.begin(), direct.end());
    return set;
}

std::optional<made_failure> write_made_unreported(const std::vector<made_file>& files,
                                                  const cli_streams& streams)
{
    std::vector<output_job> jobs;
    for (const made_file& file : files) {
        if (!is_stdio(file.path)) {
            jobs.push_back(file);
            continue;
        }
        // Text keeps the platform's line ends, as the files do.
        if (!file.text) set_binary_mode(streams.out);
        errno = 0;
        if (!file.write(streams.out) || std::fflush(streams.out) != 0) {
            const file_error error = errno != 0 ? file_error_of_errno(errno) : file_error::unknown;
            return made_failure{std::string(cli_texts::stdout_name),
                                with_reason(cli_texts::cannot_write, error)};
        }
    }
    if (jobs.empty()) return std::nullopt;
    const outputs_written written = write_outputs(jobs);
    if (written.result == write_result::written) return std::nullopt;
    const std::string_view text =
        written.result == write_result::open_failed ? cli_texts::cannot_create : cli_texts::cannot_write;
    return made_failure{written.failed_path, with_reason(text, written.error)};
}

bool write_made(const std::vector<made_file>& files, const cli_streams& streams)
{
    const std::optional<made_failure> failure = write_made_unreported(files, streams);
    if (failure) report(streams.err, failure->path, failure->text);
    return !failure;
}
