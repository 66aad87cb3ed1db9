#pragma once

// The image export: load, levels, pack, write.

#include "console/console_input.h"

#include <ostream>
#include <string>
#include <string_view>

/// Output name for the picture at `path`: what follows the last dot of the
/// file name becomes "c"; a file name without a dot gets ".c" appended. Dots
/// in directory names (before the last '/' or '\') do not count.
std::string output_name_for(std::string_view path);

/// Converts the BMP at `path` into its image array file, asking `console_in`
/// for the number of gray levels. Every outcome is reported on `console`.
void convert_bmp(console_input& console_in, std::ostream& console, std::string_view path);
