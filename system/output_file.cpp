#include "system/output_file.h"

#include "system/output_platform.h"
#include "system/output_texts.h"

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

}  // namespace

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
    if (complete && replace_targets({&output, 1}) == 1) return true;
    remove_temporary(output);
    console << output_texts::write_failed;
    return false;
}

outputs_written write_outputs(const std::vector<output_job>& jobs)
{
    std::vector<pending_output> outputs;
    outputs.reserve(jobs.size());
    for (const output_job& job : jobs) {
        pending_output& output = outputs.emplace_back();
        output.target = resolve_links(job.path);
        if (!create_temporary(output, job.text)) {
            outputs.pop_back();
            remove_temporaries(outputs);
            return {write_result::open_failed, job.path};
        }
        const bool written = job.write(output.file);
        if (!close_temporary(output) || !written) {
            remove_temporaries(outputs);
            return {write_result::write_failed, job.path};
        }
    }
    // A set of outputs (a C source and its header) is only of use whole, so
    // none replaces its target before all are written.
    const std::size_t replaced = replace_targets(outputs);
    if (replaced == outputs.size()) return {};
    remove_temporaries(std::span(outputs).subspan(replaced));
    return {write_result::write_failed, jobs[replaced].path};
}
