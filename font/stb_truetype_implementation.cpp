// The one place where stb_truetype is compiled. ttf_reader checks every
// table and glyph it hands over, since stb_truetype trusts its input; its
// asserts stay as they are, so a check that missed a case still stops a
// debug build.

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
