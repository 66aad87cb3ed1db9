#pragma once

// The font array file's fixed texts, byte for byte; "\n" becomes the
// platform's line end on the way out (CR LF on Windows).

#include <string_view>

namespace font_texts {

inline constexpr std::string_view file_name = "example.txt";
inline constexpr std::string_view file_head = "This is a line.\nThis is another line.\n\n\nArray [] = {\n";
inline constexpr std::string_view file_tail = "};\n";

}  // namespace font_texts
