#pragma once

// The arrays of a C source: "uint8_t NAME[...] ... = { bytes };" of a
// picture, a screen or a font's glyphs, and a proportional font's metrics
// table "struct NAME_glyph NAME_glyphs[...] = {{...}, ...};"; the values
// of the arrays wanted, as many as expected.

#include "decode/c_tokens.h"
#include "decode/decoded_levels.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An array of the source that the picture is read from: the first
// definition of its name. Its values go to `bytes`, as many as expected.
struct wanted_array {
    std::string name;  // in upper case
    std::size_t expected = 0;
    bool found = false;
    std::vector<std::uint8_t> bytes;
    std::size_t count = 0;
    std::size_t closing_line = 0;
    std::size_t surplus_line = 0;  // of the first value beyond the expected count
};

wanted_array wanted_of(std::string name, std::size_t expected);

// Every "uint8_t NAME[...] ... = { values }" definition of the source; an
// error if a definition's values are not hex bytes or it is cut short.
std::optional<decoded_levels> picture_arrays_of(token_window& t, std::vector<wanted_array>& wanted);

// The font's arrays: "uint8_t NAME[...] = {...};" for the glyph bytes and
// "struct NAME_glyph NAME_glyphs[...] = {...};" for the metrics.
std::optional<decoded_levels> font_arrays_of(token_window& t, const std::string& prefix, wanted_array& glyphs,
                                             wanted_array& metrics, std::vector<std::int64_t>& metric_values);

// An array holding exactly its expected count; the error names the line of
// the first value too many, or the closing brace of too few.
std::optional<decoded_levels> check_count(const wanted_array& array);
