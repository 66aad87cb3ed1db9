#pragma once

// Text output files. Both exports create their file through these, so a file
// that cannot be opened, or a write that fails half way, is reported in the
// same words and never left behind looking complete.

#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

/// Collects text into a fixed buffer and hands it to the file in large
/// writes; remembers whether any write failed.
class text_writer {
public:
    explicit text_writer(std::FILE* file) : file_(file) {}
    text_writer(const text_writer&) = delete;
    text_writer& operator=(const text_writer&) = delete;

    void put(std::string_view text)
    {
        if (text.size() > buffer_.size() - used_) {
            drain();
            if (text.size() > buffer_.size()) {
                write_out(text);
                return;
            }
        }
        std::memcpy(buffer_.data() + used_, text.data(), text.size());
        used_ += text.size();
    }

    /// Hands `fill` the free end of the buffer, with room for at least
    /// `max_size` bytes (no more than the buffer holds), to write text into
    /// directly; `fill` returns the end of what it wrote. Formatting in place
    /// saves a copy per value, which for short values is most of the work.
    template <typename Fill>
    void put_direct(std::size_t max_size, Fill fill)
    {
        assert(max_size <= buffer_.size());
        if (max_size > buffer_.size() - used_) drain();
        char* const start = buffer_.data() + used_;
        used_ += static_cast<std::size_t>(fill(start) - start);
    }

    /// Bytes the buffer holds; the largest `max_size` put_direct accepts.
    static constexpr std::size_t capacity() { return kBufferSize; }

    /// Writes what is still buffered; true when every write succeeded.
    bool finish()
    {
        drain();
        return ok_;
    }

private:
    void drain()
    {
        write_out({buffer_.data(), used_});
        used_ = 0;
    }
    void write_out(std::string_view text)
    {
        if (ok_ && !text.empty()) ok_ = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    }

    static constexpr std::size_t kBufferSize = 64 * 1024;

    std::FILE* file_;
    std::array<char, kBufferSize> buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

/// Creates or truncates `name` as a text file (so "\n" becomes the platform's
/// line end). On failure prints "Unable to open file" and returns null.
std::FILE* open_text_file(std::ostream& console, const std::string& name);

/// Closes `file`. If `written` is false or closing fails, prints the write
/// failure and removes the incomplete file. True when the file is complete.
bool close_text_file(std::ostream& console, std::FILE* file, const std::string& name, bool written);

/// How writing an output went.
enum class write_result { written, open_failed, write_failed };

/// One output file: `write` puts its whole content into the open file and
/// says whether every write succeeded. Text files are opened in text mode
/// (so "\n" becomes the platform's line end), the others in binary.
struct output_job {
    std::string path;
    bool text = true;
    std::function<bool(std::FILE*)> write;
};

/// The outcome of write_outputs: on failure, which file failed and how.
struct outputs_written {
    write_result result = write_result::written;
    std::string failed_path;
};

/// Writes every job in turn, without console messages; stops at the first
/// failure, removing that file and every one written before it in this call.
outputs_written write_outputs(const std::vector<output_job>& jobs);
