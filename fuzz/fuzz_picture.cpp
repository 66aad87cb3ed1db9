// s1dpack's picture readers, with the fuzz input as the whole file: BMP or
// PNG by its signature. Besides memory errors, a finding is any result that
// breaks what the readers promise:
// - a refusal carries no pixels, an accepted picture has 3 bytes a pixel and
//   lies within the size limit, and both backgrounds give the same verdict;
// - alpha only ever moves a channel towards the background, so no channel
//   on black is brighter than on white;
// - a 24-bit BMP that the menu's loader accepts decodes to the luminance the
//   menu computes;
// - the packed and the plane layouts of the same levels agree bit for bit;
// - a PNG allocates no block larger than its header implies, however far its
//   data would inflate (seen through the sanitizer's allocation hook).
//
// The gray choice for the layouts is the input size mod 3, as in
// fuzz_convert: trailing bytes change neither a BMP nor a PNG picture.

#include "image/formats/load_bmp.h"
#include "image/formats/picture_reader.h"
#include "image/layout/layouts.h"
#include "image/picture/luminance.h"
#include "image/steps/quantise_levels.h"

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

// Larger pictures (an RLE stream may announce 128 Mi pixels in a few bytes)
// are checked for their size only, so the runs stay fast.
constexpr std::size_t kCheckedPixels = std::size_t{1} << 20;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_picture: %s\n", what);
    std::abort();
}

// The largest block allocated since the last input began: the hook sees
// every allocation of the process, which runs one input at a time.
std::atomic<std::size_t> largest_block{0};

void note_allocation(const volatile void*, std::size_t size)
{
    std::size_t seen = largest_block.load(std::memory_order_relaxed);
    while (size > seen && !largest_block.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

// The sanitizer takes a malloc hook only with a free hook.
void note_free(const volatile void*) {}

std::uint32_t u32_big_endian(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | bytes[at + i];
    return value;
}

// What a PNG's header lets it take in one block: its inflated data, at most
// 8 bytes a pixel and a filter byte a row, twice where stb grows its buffer
// for an interlaced file; the pixels, at most 8 bytes each; the file's
// image data gathered, twice its size. A data stream that inflates further
// than the picture holds must not be followed.
void check_png_memory(std::span<const std::uint8_t> file)
{
    constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin())) return;
    const std::uint64_t width = u32_big_endian(file, 16), height = u32_big_endian(file, 20);
    if (!within_size_limit(width, height)) return;
    const std::uint64_t bound = 2 * (width * 8 + 1) * height + 2 * file.size() + 65536;
    if (largest_block.load() > bound) fail("a block larger than the PNG's header implies");
}

void check_shape(const decoded_picture& decoded)
{
    const rgb_picture& p = decoded.picture;
    if (decoded.error != picture_error::none) {
        if (!p.rgb.empty() || p.width != 0 || p.height != 0) fail("refused picture with pixels");
        if (picture_error_text(decoded.error).empty()) fail("refusal without a text");
        return;
    }
    if (!within_size_limit(p.width, p.height)) fail("picture over the size limit");
    if (p.rgb.size() != std::size_t{p.width} * p.height * 3) fail("rgb size");
}

void check_backgrounds(const decoded_picture& on_white, const decoded_picture& on_black)
{
    if (on_white.error != on_black.error) fail("the background changed the verdict");
    if (on_white.picture.width != on_black.picture.width ||
        on_white.picture.height != on_black.picture.height)
        fail("the background changed the size");
    if (on_white.picture.rgb.size() > 3 * kCheckedPixels) return;
    for (std::size_t i = 0; i < on_white.picture.rgb.size(); ++i) {
        if (on_black.picture.rgb[i] > on_white.picture.rgb[i]) fail("brighter on black than on white");
    }
}

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

// The menu reads the same fields at the same offsets only from headers of
// 40 bytes and more, and needs nothing beyond what it reads.
bool menu_reads_alike(std::span<const std::uint8_t> file)
{
    if (file.size() < 18 || file[0] != 'B' || file[1] != 'M') return false;
    const std::uint32_t header = u32_at(file, 14);
    const bool known =
        header == 40 || header == 52 || header == 56 || header == 64 || header == 108 || header == 124;
    return known && file.size() >= 14 + header;
}

void check_against_menu(std::span<const std::uint8_t> file, const decoded_picture& decoded)
{
    if (!menu_reads_alike(file)) return;
    const bmp_picture menu = load_bmp(file);
    if (menu.error != bmp_error::none) return;
    if (decoded.error != picture_error::none) fail("refused a BMP the menu accepts");
    if (decoded.picture.width != menu.width || decoded.picture.height != menu.height)
        fail("size differs from the menu");
    if (menu.pixel_array.size() > kCheckedPixels) return;
    if (!std::ranges::equal(luminance_cells(decoded.picture), menu.pixel_array))
        fail("luminance differs from the menu");
}

// Bit pair of pixel x in a packed row, and bit x of a plane row.
unsigned packed_value(const std::uint8_t* row, std::uint32_t x)
{
    return row[x / 4] >> (6 - 2 * (x % 4)) & 3u;
}

unsigned plane_bit(const std::uint8_t* row, std::uint32_t x)
{
    return row[x / 8] >> (7 - x % 8) & 1u;
}

void check_layouts(const rgb_picture& p, unsigned choice)
{
    if (std::size_t{p.width} * p.height > kCheckedPixels) return;
    cell_array levels = luminance_cells(p);
    quantise_levels(levels, choice);
    const std::uint32_t packed_row = packed_row_bytes(p.width, kLevelBits),
                        plane_row = plane_row_bytes(p.width);
    for (const bool invert : {false, true}) {
        const std::vector<std::uint8_t> packed = packed_layout(levels, p.width, p.height, invert);
        const bit_planes planes = planes_layout(levels, p.width, p.height, invert);
        if (packed.size() != std::size_t{packed_row} * p.height) fail("packed size");
        if (planes.plane1.size() != std::size_t{plane_row} * p.height ||
            planes.plane0.size() != planes.plane1.size())
            fail("plane size");
        for (std::uint32_t y = 0; y < p.height; ++y) {
            const std::uint8_t* packed_at = packed.data() + std::size_t{y} * packed_row;
            const std::uint8_t* high = planes.plane1.data() + std::size_t{y} * plane_row;
            const std::uint8_t* low = planes.plane0.data() + std::size_t{y} * plane_row;
            for (std::uint32_t x = 0; x < packed_row * 4; ++x) {
                const unsigned level = x < p.width ? levels[std::size_t{y} * p.width + x] : 3u;
                if (packed_value(packed_at, x) != (invert ? 3 - level : level)) fail("packed value");
            }
            for (std::uint32_t x = 0; x < plane_row * 8; ++x) {
                const unsigned value = x < p.width ? packed_value(packed_at, x) : 0u;
                if (plane_bit(high, x) != value >> 1 || plane_bit(low, x) != (value & 1u))
                    fail("planes differ");
            }
        }
    }
}

// A picture past kCheckedPixels, once its shape is checked, is kept without
// its pixels: only its verdict and size are compared, and the largest (128
// Mi pixels, 384 MiB) is held once at a time, within the 512 MiB that
// scripts/fuzz.sh gives this target.
decoded_picture checked_shape(decoded_picture decoded)
{
    check_shape(decoded);
    if (decoded.picture.rgb.size() > 3 * kCheckedPixels)
        std::vector<std::uint8_t>().swap(decoded.picture.rgb);
    return decoded;
}

}  // namespace

// Freed blocks that AddressSanitizer holds back count in the process's
// memory too, up to 256 MiB by default, half the limit that scripts/fuzz.sh
// sets for this target. 32 MiB still finds a use after free of any recent
// block.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free) != 0;
    if (!hooked) fail("no allocation hook");
    const std::span<const std::uint8_t> file(data, size);
    largest_block = 0;
    const decoded_picture on_white = checked_shape(decode_picture(file, kWhiteBackground));
    check_png_memory(file);
    const decoded_picture on_black = checked_shape(decode_picture(file, kBlackBackground));
    check_backgrounds(on_white, on_black);
    check_against_menu(file, on_white);
    if (on_white.error == picture_error::none)
        check_layouts(on_white.picture, static_cast<unsigned>(size % 3));
    return 0;
}
