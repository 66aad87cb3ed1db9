#pragma once

// The platform's part of the output files (output_posix.cpp,
// output_win32.cpp): temporary files that an interrupt removes, and renaming
// them over their targets.

#include "system/output_file.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

/// The name that a temporary file for the target named `file_name` (without
/// its directory) takes in the target's directory, at the `index`th try:
/// ".s1d-" + 16 hexadecimal digits of a hash of the name + "-" + index +
/// ".tmp". Short and of one length whatever the target's name, so it fits
/// wherever the target fits; fixed for the target, so that a later run finds
/// what a killed one left.
std::string temporary_name(std::string_view file_name, int index);

/// True when `file_name` is a name that temporary_name gives, for any
/// target and index: the mark of a file that only this tool makes.
bool is_temporary_name(std::string_view file_name);

/// Tries with growing index before giving up; more writers of one target at
/// once than a machine runs.
inline constexpr int kTemporaryNameTries = 100;

/// How open_in_place went.
enum class in_place { no, opened, failed };

/// Opens `name` (as given, links not yet followed) for writing where it is,
/// when it names a device, a pipe or an open descriptor (standard output by
/// name), which no temporary file could replace: on `output.file`, in text
/// mode if `text`, with `output.in_place` set. `no` for anything else.
in_place open_in_place(pending_output& output, const std::string& name, bool text);

/// Creates the temporary file for `output.target`, a new empty file in its
/// directory, opened on `output.file` (in text mode if `text`), with the
/// permission bits the target has; unnamed where the system allows, else
/// named and tracked, so that an interrupt removes it. First removes what
/// runs that are gone left beside the target. False, with nothing created and
/// `output.error` set, when the target is a directory, a read-only file or no
/// regular file, or the file cannot be created.
bool create_temporary(pending_output& output, bool text);

/// As create_temporary, except that where the system allows it (Linux) the
/// content of a target that exists is first only compared with the
/// target's bytes as it is written to `output.file`: the temporary file is
/// created at the first byte that differs, the equal bytes before it copied
/// from the target, and `output.unchanged` is set as the file closes when
/// none did. `output.compared` is then set; a temporary file that cannot be
/// created then sets `output.creation_failed` and `output.error`. The
/// stream holds `output` by its address until it is closed.
bool open_compared(pending_output& output, bool text);

/// Closes the temporary file if it is still open, removes it and stops
/// tracking it.
void remove_temporary(pending_output& output);

/// True when the closed temporary file holds exactly the target's bytes.
bool same_as_target(const pending_output& output);

/// Renames each closed temporary file over its target (gives an unnamed one
/// the target's name), in order, with interrupts held off, so an interrupt
/// finds either every temporary file of the set or none renamed. Outputs
/// written in place or unchanged count as done. Stops at the first rename
/// that fails, setting its `error`; returns how many are done.
std::size_t replace_targets(std::span<pending_output> outputs);
