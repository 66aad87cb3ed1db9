#pragma once

// Building the texts of user_font_texts.h that name a value.

#include <cstdint>
#include <string>
#include <string_view>

/// "U+0041", "U+00C4", "U+1F600": at least four upper-case hex digits.
std::string code_point_name(std::uint32_t code_point);

/// `text` with its "%" replaced by `value`.
std::string with_value(std::string_view text, std::string_view value);
