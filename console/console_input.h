#pragma once

// Console input, read one line at a time.
//
// Every read takes from the current line, so a scripted session such as
// `printf 'a\nc\n' | s1dconv` behaves exactly like answers typed at the
// keyboard. Before a new line is fetched the prompt stream is flushed, so the
// user always sees the question the tool is waiting on.

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>

/// Drops everything typed but not yet read by the process; never waits.
using drop_typed_ahead_fn = void (*)();

/// Called when the input has ended, before that is reported; returns only if
/// the end is real (see settle_pending_interrupt in system/output_file.h).
using input_ended_fn = void (*)();

class console_input {
public:
    /// Reads from `source`; flushes `prompts` before waiting for a line.
    /// `drop_typed_ahead` is called by discard_pending(); it may be null, as it
    /// is for redirected input, where nothing lies beyond the current line.
    /// `input_ended`, if not null, is called once, when the input ends.
    console_input(std::istream& source, std::ostream& prompts, drop_typed_ahead_fn drop_typed_ahead = nullptr,
                  input_ended_fn input_ended = nullptr);

    /// The next character, line ends included; nullopt at the end of input.
    std::optional<char> read_char();

    /// Reads like fgets: at most buffer.size() - 1 characters up to and
    /// including the line end, always terminated. Returns false, leaving the
    /// buffer as it was, when the input ends before anything is read.
    bool read_line(std::span<char> buffer);

    /// Reads like scanf("%d"): skips blanks and line ends, then an optional
    /// sign and decimal digits. nullopt when no digit follows. Magnitudes too
    /// large for 32 bits come back as at least 2^32, never wrapped.
    std::optional<std::int64_t> read_decimal();

    /// Drops the rest of the current line and whatever is typed ahead.
    void discard_pending();

private:
    bool have_pending() const { return position_ < line_.size(); }
    bool fetch_line();
    std::optional<char> peek();

    std::istream& source_;
    std::ostream& prompts_;
    drop_typed_ahead_fn drop_typed_ahead_;
    input_ended_fn input_ended_;
    std::string line_;
    std::size_t position_ = 0;
};

/// True when standard input is an interactive console or terminal.
bool stdin_is_terminal();

/// Drops console input that has been typed but not yet read.
void drop_stdin_typed_ahead();
