#pragma once

// The pieces that every C source and header of s1dpack shares: the include
// guard, <stdint.h>, the storage macro and the extern "C" fence of the
// header, and the byte lines of the arrays.
//
// The storage macro S1DPACK_STORAGE stands after the declarator of every
// array definition; it is empty unless the firmware defines it first (as
// PROGMEM on AVR, or a section attribute), so the arrays can be put in flash.

#include "system/output_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// `name` in upper case, the prefix of the header's macros.
std::string macro_prefix(std::string_view name);

/// The include guard of the header for `name`: S1DPACK_NAME_H.
std::string guard_of(std::string_view name);

/// Opens a header for `name`: `comment` (lines without comment markers),
/// the include guard, <stdint.h>, the storage macro and extern "C".
void put_header_start(text_writer& out, std::string_view name, std::string_view comment);

/// Closes what put_header_start opened.
void put_header_end(text_writer& out, std::string_view name);

/// "#define PREFIX_FIELD value" on a line of its own.
void put_define(text_writer& out, std::string_view prefix, std::string_view field, std::uint64_t value);

/// `comment` as a C comment block, then the include of `header_file_name`.
void put_source_start(text_writer& out, std::string_view comment, std::string_view header_file_name);

/// One line of array data: `open`, "0x%02x," for every byte with blanks
/// between them, then `close`.
void put_byte_line(text_writer& out, std::span<const std::uint8_t> bytes, std::string_view open = "  ",
                   std::string_view close = "\n");

/// The length of put_byte_line's text for `count` bytes, `open` and `close`.
std::size_t byte_line_length(std::size_t count, std::string_view open = "  ", std::string_view close = "\n");

/// put_byte_line's text written at `at`, which has room for
/// byte_line_length(...) characters; returns the end of what it wrote.
char* format_byte_line(char* at, std::span<const std::uint8_t> bytes, std::string_view open = "  ",
                       std::string_view close = "\n");

/// The macros of a compressed array, after the picture's or font's own:
/// PREFIX_COMPRESSION (the scheme's S1DPACK_COMPRESSION_* number of
/// s1dpack/unpack.h), PREFIX_BYTES (the decoded bytes) and
/// PREFIX_COMPRESSED_BYTES (the stream's).
void put_compression_defines(text_writer& out, std::string_view prefix, unsigned scheme_number,
                             std::uint64_t decoded_bytes, std::uint64_t compressed_bytes);

/// The declarator of a compressed array: "const uint8_t NAME[PREFIX_COMPRESSED_BYTES]".
void put_stream_declarator(text_writer& out, std::string_view name);

/// The definition of the compressed array `name`: 16 bytes a line.
void put_stream_definition(text_writer& out, std::string_view name, std::span<const std::uint8_t> stream);

/// What a header of ours (put_header_start ... put_header_end) defines for
/// the program that includes it, in its order: the name of each macro
/// (the include guard first) and of each array it declares, and each
/// struct tag as "struct TAG". A macro that headers of one kind define
/// alike and only where it is not defined yet (an #ifndef within the include
/// guard: the storage macro, an animation's modes) is not among them: two
/// such headers go into one program.
std::vector<std::string> header_identifiers(std::string_view header);
