// The one place where stb's PNG reader and writer are compiled. Only the
// PNG decoder is built in: every other format stb_image knows stays out,
// and so does its file access, since pictures arrive as bytes in memory.
// Its failure texts are never shown; callers print our own, and only ask
// whether a failure was for memory (image/formats/stb_failure.h).

#include "image/formats/stb_failure.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

void forget_stb_failure()
{
    stbi__g_failure_reason = nullptr;
}

bool stb_ran_out_of_memory()
{
    return stbi__g_failure_reason == nullptr || std::strcmp(stbi__g_failure_reason, "outofmem") == 0;
}

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
