// The one place where stb's PNG reader and writer are compiled. Only the
// PNG decoder is built in: every other format stb_image knows stays out,
// and so does its file access, since pictures arrive as bytes in memory.
// Its failure texts are never shown; callers print our own, and only ask
// whether a failure was for memory (image/formats/stb_failure.h).

#include "image/formats/stb_failure.h"

#include "system/large_pages.h"

#include <cstdlib>
#include <cstring>

namespace {

// stb's buffers of a large picture (the image data, inflated, and the
// pixels) are each as large as the picture and written once from start to
// end: faulted in 4 KiB at a time they cost more than the filters that fill
// them. A reallocated block is advised again, as it may have moved.
void* stb_allocate(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    if (block != nullptr) prefer_large_pages(block, bytes);
    return block;
}

void* stb_reallocate(void* block, std::size_t bytes)
{
    void* moved = std::realloc(block, bytes);
    if (moved != nullptr) prefer_large_pages(moved, bytes);
    return moved;
}

}  // namespace

#define STBI_MALLOC(bytes) stb_allocate(bytes)
#define STBI_REALLOC(block, bytes) stb_reallocate(block, bytes)
#define STBI_FREE(block) std::free(block)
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
