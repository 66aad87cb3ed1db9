#pragma once

// Where a program cannot remove its temporary files when it is interrupted,
// it tells a launcher that watches it which exist. The npm package runs
// s1dpack as WebAssembly under Node, which runs no handler of the
// program's while the program runs: its launcher (npm/bin/s1dpack.js) runs
// it as a child, reads these notes from a pipe and, when a signal ends the
// child, removes what the notes say is left.
//
// A note is one line: "+" or "-", the file's path as the program opened it
// (relative to the working directory the launcher shares), "\n". "+" is
// written just before the file is made, so that no moment is left in which
// it exists unnoted; "-" when making it failed (the name was taken), and
// after it is renamed over its target or removed. A run killed between "+"
// and a failed making may so have a launcher remove a file of that name
// that another writer of the same target holds: where this is used,
// Emscripten's flock() holds no lock, and two writers of one target at once
// could take each other's file anyway.

#include <string>

/// Notes that the temporary file at `path` now exists (`exists`), or that
/// it no longer has that name. Does nothing where no launcher watches.
void note_temporary_file(const std::string& path, bool exists);
