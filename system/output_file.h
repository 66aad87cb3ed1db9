#pragma once

// Output files. Every program writes its files through these, so a file is
// never left behind half written: the content goes to a temporary file beside
// the target, which is renamed over the target once it is complete. A write
// that fails, a full disk or an interrupt leaves the previous file as it was.
// Both menu exports report failures in the same words.

#include "system/file_error.h"
#include "system/file_space.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Collects text into a fixed buffer and hands it to the file in large
/// writes; remembers whether any write failed. Or collects it into a string,
/// for a text that must be whole before it is written (a C header, whose
/// hash goes into it).
class text_writer {
public:
    explicit text_writer(std::FILE* file) : file_(file) {}
    explicit text_writer(std::string& into) : file_(nullptr), into_(&into) {}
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

    /// Sets aside room in the file for at most `bytes` bytes of text in all,
    /// before it is written, so the system need not find room for each
    /// write; finish() gives back what is left over.
    void reserve(std::uint64_t bytes)
    {
        // A small file is written in a few writes anyway; setting room aside
        // and giving it back would cost more.
        if (file_ != nullptr && bytes >= kWorthReserving) reserved_ = reserve_file_space(file_, bytes);
    }

    /// Writes what is still buffered; true when every write succeeded.
    bool finish()
    {
        drain();
        if (reserved_ && ok_) ok_ = release_unused_space(file_);
        reserved_ = false;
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
        if (into_ != nullptr) {
            into_->append(text);
            return;
        }
        if (ok_ && !text.empty()) ok_ = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    }

    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr std::uint64_t kWorthReserving = std::uint64_t{4} << 20;

    std::FILE* file_;
    std::string* into_ = nullptr;
    std::array<char, kBufferSize> buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
    bool reserved_ = false;
};

/// An output file while it is written. Its content goes to `file`, a new
/// temporary file in the target's directory, which is renamed over the
/// target only once it is complete; until then the target stays as it was.
/// Where the system has them (Linux), the temporary file is unnamed while it
/// is written, so that it vanishes with the program whatever ends it; a new
/// target is given its name directly, a replaced one gets a short temporary
/// name just before the rename. A device or a pipe (standard output by
/// name, /dev/null, a FIFO) is written in place instead.
struct pending_output {
    std::string target;                   // the file replaced, symbolic links followed
    std::string temporary;                // the temporary file's name while it has one:
                                          // in `directory` where that is open, else its path
    std::FILE* file = nullptr;            // open on the temporary file, or the device
    int slot = -1;                        // where the interrupt handler finds `temporary`
    std::intptr_t kept = -1;              // the system's handle of the temporary file,
                                          // open until the target is replaced (-1: none)
    int directory = -1;                   // the target's directory, where the system has handles of them
    bool unnamed = false;                 // `kept` is a file without a name
    bool replaces = false;                // the target exists and is a regular file
    bool in_place = false;                // a device or pipe, written directly
    bool unchanged = false;               // its new content is the target's: the target stays
    bool compared = false;                // `file` compares the content with the target's as it is
                                          // written (output_platform.h, open_compared);
                                          // `unchanged` is set as it closes
    bool creation_failed = false;         // the temporary file, made once the content differed,
                                          // could not be: the output failed to open
    file_error error = file_error::none;  // why opening or replacing failed
};

/// Most outputs pending at once in one process, in one set of write_outputs
/// or in sets written on several threads at once.
inline constexpr std::size_t kMaxPendingOutputs = 64;

/// Flushes `console`, then starts writing `name` as a text file (so "\n"
/// becomes the platform's line end). A target that is a directory, a read-only
/// file or anything but a regular file is refused, as is one whose directory
/// takes no new file: then prints "Unable to open file" and returns nullopt.
std::optional<pending_output> open_text_file(std::ostream& console, const std::string& name);

/// Closes the file. If `written` is true and closing succeeds, it replaces the
/// target. Otherwise, or if the replacing fails, removes it, prints the write
/// failure and leaves the target as it was. True when the target is replaced.
bool close_text_file(std::ostream& console, pending_output& output, bool written);

/// How writing an output went.
enum class write_result { written, open_failed, write_failed };

/// One output file: `write` puts its whole content into the open file and
/// says whether every write succeeded. Text files are opened in text mode
/// (so "\n" becomes the platform's line end), the others in binary.
struct output_job {
    std::string path;
    bool text = true;
    std::function<bool(std::FILE*)> write;
    std::span<const std::uint8_t> bytes = {};  // a binary_output's bytes, for a manifest of its set
};

/// A text output whose content `put` writes.
output_job text_output(std::string path, std::function<void(text_writer&)> put);

/// A binary output of `bytes`, which must outlive the job.
output_job binary_output(std::string path, std::span<const std::uint8_t> bytes);

/// The outcome of write_outputs: on failure, which file failed, how and why.
struct outputs_written {
    write_result result = write_result::written;
    std::string failed_path;
    file_error error = file_error::none;
};

/// Writes the jobs as one set, without console messages: each to a temporary
/// file beside its target, in turn; only when all are complete are they
/// renamed over their targets. A target whose new content equals what it
/// holds is left untouched, content, time stamps and all, so that a build
/// sees nothing new; the others of the set are still replaced. A device or a
/// pipe is written in place, as it comes. On failure (a target refused as by
/// open_text_file, a write, or a rename failing) it stops at that job, removes
/// every temporary file and returns the job's path; no target is changed,
/// except that a rename failing after others succeeded leaves those replaced,
/// and what went to a device or pipe is gone.
/// At most kMaxPendingOutputs jobs; a job beyond them fails as open_failed.
outputs_written write_outputs(const std::vector<output_job>& jobs);

/// Removes what killed runs left in `directory` ("" for the working
/// directory): the temporary files of any target there (a run killed while
/// it renamed a set, or by a signal no handler sees), but only those that no
/// running writer holds, on any thread or in any process. Every other file,
/// and a temporary file of another owner, stays. A directory that cannot be
/// listed is left as it is. Each output's own target is cleared so as it is
/// opened; this is for a program that knows the directories it will write
/// to, once, before it writes.
void remove_abandoned_temporaries(const std::string& directory);

/// Makes SIGINT, SIGTERM and SIGHUP (on Windows the console's Ctrl-C,
/// Ctrl-Break and close events) remove the temporary files of the writes in
/// progress and end the program with 128 + the signal's number
/// (STATUS_CONTROL_C_EXIT on Windows). A signal ignored since the program
/// started stays ignored. Called again, does nothing. The output files call it
/// themselves; a program calls it at its start, so that an interrupt ends it
/// with that status whenever it comes.
void install_interrupt_cleanup();

/// For a thread that works beside the main one: the interrupts are never
/// handled on it, only on the main thread (on Windows on a thread of the
/// system's, as always). Output files may be written on any thread: the
/// handler waits for a set being renamed, or a temporary file being tracked,
/// on any other thread, so it removes either all of a set or none.
void keep_interrupts_off_this_thread();

/// For the end of console input: on Windows, Ctrl-C ends a pending console
/// read as if the input had ended, while the interrupt is handled on another
/// thread. Waits briefly for that handler, so that an interrupt is never taken
/// for the end of the input. Returns at once elsewhere.
void settle_pending_interrupt();
