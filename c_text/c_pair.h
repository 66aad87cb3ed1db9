#pragma once

// A C source and its header, written as a pair that another run's file
// cannot join unnoticed. The files of a set are renamed over their targets
// one after another, so a program killed between two renames leaves a new
// source beside an old header, or the other way round; either may still
// compile, with wrong sizes or zero-filled arrays.
//
// So the header carries the hash of its own text, on the line after its
// include guard's #define:
//
//   #define LOGO_HEADER_HASH 0x1f2e3d4cu
//
// the CRC-32 (system/crc32.h) of the header's text without that line and
// without carriage returns (the same hash with "\n" or "\r\n" line ends, as
// a checkout may convert them). And the source ends with the check that it
// is compiled with the header it was made with:
//
//   #if !defined(LOGO_HEADER_HASH) || LOGO_HEADER_HASH != 0x1f2e3d4cu
//   #error "logo.h is not the header this source was made with: make both again"
//   #endif
//
// Any other header (another picture's size, an older one without the line)
// stops the compiler. The hash is of the header alone: a change of the
// picture that leaves its header's text as it was leaves its hash too, so
// the header stays untouched (system/output_file.h) and a build remakes only
// what the source makes.

#include "system/output_file.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A header's complete text, hash line included, and the hash.
struct c_header {
    std::string text;
    std::uint32_t hash = 0;
};

/// The header that `put` writes (from put_header_start to put_header_end)
/// for the arrays of `name`, given its hash line.
c_header made_header(std::string_view name, const std::function<void(text_writer&)>& put);

/// The lines that end the source of `name`: the check that its header,
/// `header_file_name`, has `hash`.
std::string header_check(std::string_view name, std::string_view header_file_name, std::uint32_t hash);

/// The pair's two outputs, the source first: `put_source` writes the source
/// (from put_source_start on), which header_check then ends; `put_header`
/// the header, made whole first (made_header).
std::vector<output_job> c_pair_outputs(std::string source_path, std::string header_path,
                                       std::string_view name, std::function<void(text_writer&)> put_source,
                                       const std::function<void(text_writer&)>& put_header);

/// Reads the marks of the pair in a text as it comes, in pieces: for a
/// header, the hash its line states and the hash its text has; for a source,
/// the hash its check asks for. Each is nullopt where the text has none.
class c_pair_scan {
public:
    void add(std::string_view piece);
    /// After the last piece: takes a last line that has no line end.
    void finish();

    std::optional<std::uint32_t> stated;   // a header's "#define *_HEADER_HASH 0x...u"
    std::optional<std::uint32_t> checked;  // a source's "#if ... *_HEADER_HASH != 0x...u"
    /// The hash of the text read, as made_header computes it.
    std::uint32_t text_hash() const { return crc_; }

private:
    void add_to_line(std::string_view part);
    void hash_part(std::string_view part);
    void end_line(bool with_end);

    std::string line_;      // the line so far, while it is short enough to be a mark
    bool long_ = false;     // the line is longer: hashed as it comes
    bool pending_ = false;  // a line is begun
    std::uint32_t crc_ = 0;
};
