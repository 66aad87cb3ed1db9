// The one place where stb's PNG reader and writer are compiled. Only the
// PNG decoder is built in: every other format stb_image knows stays out,
// and so does its file access, since pictures arrive as bytes in memory.
// Its failure texts are never shown; callers print our own.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
