#pragma once

// The platform's part of the output files (output_posix.cpp,
// output_win32.cpp): temporary files that an interrupt removes, and renaming
// them over their targets.

#include "system/output_file.h"

#include <cstddef>
#include <span>
#include <string>

/// Creates `output.temporary`, a new empty file in the directory of
/// `output.target`, opened on `output.file` (in text mode if `text`), with the
/// permission bits the target has, and tracked, so that an interrupt removes
/// it; or, for a target that does not exist yet, where the system allows,
/// an unnamed file there, kept by `output.unnamed`, that needs no tracking.
/// False, with nothing created, when the target is a directory, a read-only
/// file or no regular file, or the file cannot be created.
bool create_temporary(pending_output& output, bool text);

/// Closes the temporary file if it is still open, removes it and stops
/// tracking it.
void remove_temporary(pending_output& output);

/// Renames each closed temporary file over its target (gives an unnamed one
/// the target's name), in order, with interrupts held off, so an interrupt
/// finds either every temporary file of the set or none renamed. Stops at
/// the first rename that fails; returns how many were renamed.
std::size_t replace_targets(std::span<pending_output> outputs);
