#include "cli/cli_io.h"

#include "cli/cli_texts.h"
#include "console/std_streams.h"

#include <ostream>

bool is_stdio(const std::string& path)
{
    return path == kStdio;
}

std::string shown_name(const std::string& input)
{
    return is_stdio(input) ? std::string(cli_texts::stdin_name) : input;
}

void report(std::ostream& err, const std::string& file, std::string_view text)
{
    err << cli_texts::program << ": " << file << ": " << text << '\n';
}

whole_input read_whole_input(const std::string& path, std::FILE* in, std::size_t limit)
{
    if (!is_stdio(path)) return read_whole_file(path, nullptr, limit);
    set_binary_mode(in);
    return read_whole_file(path, in, limit);
}

made_file text_file(std::string path, std::function<void(text_writer&)> put)
{
    return {std::move(path), true, [put = std::move(put)](std::FILE* file) {
                text_writer writer(file);
                put(writer);
                return writer.finish();
            }};
}

made_file binary_file(std::string path, std::span<const std::uint8_t> bytes)
{
    return {std::move(path), false, [bytes](std::FILE* file) {
                return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            }};
}

std::optional<made_failure> write_made_unreported(const std::vector<made_file>& files,
                                                  const cli_streams& streams)
{
    std::vector<output_job> jobs;
    for (const made_file& file : files) {
        if (!is_stdio(file.path)) {
            jobs.push_back({file.path, file.text, file.write});
            continue;
        }
        // Text keeps the platform's line ends, as the files do.
        if (!file.text) set_binary_mode(streams.out);
        if (!file.write(streams.out) || std::fflush(streams.out) != 0)
            return made_failure{std::string(cli_texts::stdout_name), cli_texts::cannot_write};
    }
    if (jobs.empty()) return std::nullopt;
    const outputs_written written = write_outputs(jobs);
    if (written.result == write_result::written) return std::nullopt;
    return made_failure{written.failed_path, written.result == write_result::open_failed
                                                 ? cli_texts::cannot_create
                                                 : cli_texts::cannot_write};
}

bool write_made(const std::vector<made_file>& files, const cli_streams& streams)
{
    const std::optional<made_failure> failure = write_made_unreported(files, streams);
    if (failure) report(streams.err, failure->path, failure->text);
    return !failure;
}
