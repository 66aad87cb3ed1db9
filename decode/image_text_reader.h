#pragma once

// The menu's image array text (image/picture/image_texts.h): its fixed head,
// the height and the width each with its note, then one row of bytes per
// line in printf's "%#x" form (a packed row, or a plane row), and the
// closing line.

#include "decode/decoded_levels.h"
#include "decode/text_reader.h"

#include <string_view>

decoded_levels read_image_text(const text_reader& text, panel_format layout);

// What the image array file's first line of text starts with.
std::string_view image_text_mark();
