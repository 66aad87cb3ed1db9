#include "console/output_file.h"

#include "console/console_texts.h"

std::FILE* open_text_file(std::ostream& console, const std::string& name)
{
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (file == nullptr) console << console_texts::open_failed;
    return file;
}

bool close_text_file(std::ostream& console, std::FILE* file, const std::string& name, bool written)
{
    // fclose writes what stdio still buffers, so its result counts too.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    std::remove(name.c_str());
    console << console_texts::write_failed;
    return false;
}

outputs_written write_outputs(const std::vector<output_job>& jobs)
{
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const output_job& job = jobs[i];
        std::FILE* file = std::fopen(job.path.c_str(), job.text ? "w" : "wb");
        write_result result = write_result::open_failed;
        if (file != nullptr) {
            const bool written = job.write(file);
            // fclose writes what stdio still buffers, so its result counts too.
            const bool closed = std::fclose(file) == 0;
            result = written && closed ? write_result::written : write_result::write_failed;
        }
        if (result == write_result::written) continue;
        // A set of outputs (a C source and its header) is only of use whole.
        // A file that could not be opened is not ours to remove.
        const std::size_t made = result == write_result::open_failed ? i : i + 1;
        for (std::size_t done = 0; done < made; ++done) std::remove(jobs[done].path.c_str());
        return {result, job.path};
    }
    return {};
}
