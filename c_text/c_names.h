#pragma once

// The C symbols of the generated sources. An array is defined at file scope
// and its header is included beside the C library's, so its name must be
// one that neither C, C++ nor the headers a firmware commonly includes
// (stdint.h, stddef.h, stdio.h, stdlib.h, string.h, time.h, math.h, and the
// POSIX additions to them) already use: `stdin` or `time` as an array
// compiles alone, then fails beside <stdio.h>, or links in place of the
// library's object and breaks the firmware at run time.

#include <string>
#include <string_view>

/// Why `name` cannot be the C symbol of an output, or `none`.
enum class c_name_problem {
    none,
    not_identifier,  ///< not a letter or '_', then letters, digits and '_'
    keyword,         ///< a keyword of C99, C11 or C++
    reserved,        ///< begins with '_' (file scope, C11 7.1.3) or holds "__" (C++)
    library,         ///< declared by one of the headers above, `main`, or a name ending in "_t" (POSIX)
    ours,            ///< S1DPACK_STORAGE or another name beginning with "S1DPACK_", our macros
};

/// The first problem `name` has as the symbol of an array, in the order of
/// the enumeration.
c_name_problem c_name_problem_of(std::string_view name);

/// A usable C symbol made from a file name, in one documented way: every
/// character that is no letter, digit or '_' becomes '_'; a name that would
/// begin with a digit or '_', or hold "__", keeps one '_' of each run and
/// gets the prefix "s1d_"; a name that C, its library or we already use
/// gets a trailing '_' ("int" gives "int_", "time" gives "time_").
std::string c_identifier_from(std::string_view file_stem);

/// True when `file_name` can stand between the quotes of an #include line:
/// no '"' (which would end it), no '\\' (whose meaning there is the
/// compiler's) and no control character (a line end would split the line).
bool is_includable(std::string_view file_name);
