#pragma once

// How s1dpack writes what it makes and says what went wrong.

#include "cli/s1dpack.h"
#include "system/output_file.h"
#include "system/whole_file.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// "-": standard input or output.
inline constexpr std::string_view kStdio = "-";

bool is_stdio(const std::string& path);

/// The name a message gives an input: "(Standardeingabe)" for "-".
std::string shown_name(const std::string& input);

/// The name a C source gives the input it was made from: the file's name
/// without its folders, "stdin" for "-".
std::string made_from(const std::string& input);

/// "s1dpack: FILE: text" on standard error.
void report(std::ostream& err, const std::string& file, std::string_view text);

/// "s1dpack: FILE: Hinweis: text" on standard error: something the user
/// should know that does not fail the run (exit 0; `--strict` where a
/// command has it turns any note into a failure).
void report_note(std::ostream& err, const std::string& file, std::string_view text);

/// The note that the scheme --compress named made data of `raw` bytes a
/// stream of `stream` bytes, no fewer; nothing when it is smaller.
void note_no_smaller(std::ostream& err, const std::string& file, std::size_t stream, std::size_t raw);

/// `text` and, when the system gave one, the reason: "kann nicht angelegt
/// werden: Verzeichnis nicht gefunden".
std::string with_reason(std::string_view text, file_error error);

/// Reads all of `path` ("-": standard input `in`, in binary), at most `limit`
/// bytes; only regular files, so a FIFO or a device cannot hold the program.
whole_input read_whole_input(const std::string& path, std::FILE* in, std::size_t limit);

/// Why `file`, read with `limit`, was not read: "kann nicht geoeffnet
/// werden: Datei nicht gefunden", or for one over the limit "kann nicht
/// geoeffnet werden: zu gross (hoechstens 1048576 Bytes)".
std::string unread_text(const whole_input& file, std::size_t limit);

/// One file a conversion makes: its path ("-" for standard output), text or
/// binary, and what writes its content.
using made_file = output_job;

/// A text file whose content `put` writes.
made_file text_file(std::string path, std::function<void(text_writer&)> put);

/// A binary file holding `bytes` (kept alive by the caller until written).
made_file binary_file(std::string path, std::span<const std::uint8_t> bytes);

/// `files` with the manifest `manifest` of those that are files
/// (system/set_manifest.h), renamed before them; standard output is no
/// file of the set.
std::vector<made_file> with_manifest(const std::string& manifest, const std::vector<made_file>& files);

/// Which file could not be made, and the text that says so.
struct made_failure {
    std::string path;
    std::string text;
};

/// Writes the files of one conversion: standard output directly, the others
/// as one set that replaces its targets whole. Nullopt when everything was
/// written; otherwise what to report.
std::optional<made_failure> write_made_unreported(const std::vector<made_file>& files,
                                                  const cli_streams& streams);

/// write_made_unreported, reporting a failure; true when everything was written.
bool write_made(const std::vector<made_file>& files, const cli_streams& streams);
