#pragma once

#include <cstdio>

/// Makes `stream` (standard input or output) pass bytes unchanged, for
/// pictures read from a pipe and binary data written to one. Text mode stays
/// wherever text is written, so that its line ends are the platform's.
void set_binary_mode(std::FILE* stream);
