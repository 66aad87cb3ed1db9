// The GIF reader, with the fuzz input as the whole file. Besides memory
// errors, a finding is any result that breaks what the reader promises:
// - a refusal carries no frames and has a text; an accepted animation has
//   1 to 1000 frames of width x height, 3 bytes a pixel, within the pixel
//   limit, each staying 100 ms or 20 ms to 655.35 s in steps of 10;
// - the first frame read alone is the animation's first frame, and is
//   refused only for the animation's reason (which a still picture may
//   not meet: the frame limits, a later frame's broken codes);
// - transparent pixels only ever move towards the background, so no
//   channel on black is brighter than on white, and both give one verdict;
// - no block is larger than the screen's pixels need (its R G B A canvas),
//   the frames' list or the LZW table, whatever the file claims elsewhere
//   (seen through the sanitizer's allocation hook).
//
// Inputs whose frames could hold more than 1 Mi pixels (the screen's
// pixels times the 2Ch bytes, each of which may open an image) are passed
// over: a few header bytes can announce 128 Mi, and holding that would only
// slow the runs down and reach the memory limit (the limits themselves are
// the unit tests' part).

#include "image/formats/gif_reader.h"
#include "image/formats/picture_reader.h"

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

// Each input is decoded four times; a screen of 8452 x 1273 pixels took
// longer than libFuzzer's 10 s under the sanitizers on two cores shared by
// every target. Larger screens run the same code longer, so 1 Mi pixels
// (screen x frames) is where the runs stop being worth their time.
constexpr std::uint64_t kMostPixelsHeld = std::uint64_t{1} << 20;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_gif: %s\n", what);
    std::abort();
}

std::atomic<std::size_t> largest_block{0};

void note_allocation(const volatile void*, std::size_t size)
{
    std::size_t seen = largest_block.load(std::memory_order_relaxed);
    while (size > seen && !largest_block.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void note_free(const volatile void*) {}

void check_shape(const decoded_animation& animation)
{
    if (animation.error != picture_error::none) {
        if (!animation.frames.empty() || animation.width != 0 || animation.height != 0)
            fail("refused animation with frames");
        if (picture_error_text(animation.error).empty()) fail("refusal without a text");
        return;
    }
    if (animation.frames.empty() || animation.frames.size() > kMaxFrames) fail("frame count");
    if (std::uint64_t{animation.width} * animation.height * animation.frames.size() > kMaxAnimationPixels)
        fail("over the pixel limit");
    for (const animation_frame& frame : animation.frames) {
        if (frame.picture.width != animation.width || frame.picture.height != animation.height)
            fail("frame size");
        if (frame.picture.rgb.size() != std::size_t{animation.width} * animation.height * 3) fail("rgb size");
        if (frame.delay_ms < 20 || frame.delay_ms > kMaxDelayMs || frame.delay_ms % 10 != 0) fail("delay");
    }
}

void check_first_frame(const decoded_animation& animation, const decoded_picture& first)
{
    if (animation.error == picture_error::none) {
        if (first.error != picture_error::none) fail("first frame refused alone");
        if (first.picture.rgb != animation.frames[0].picture.rgb) fail("first frame differs");
        return;
    }
    // The limits on frames are not a still picture's; undecodable codes in
    // a later frame are not read for the first one.
    const bool later = animation.error == picture_error::too_many_frames ||
                       animation.error == picture_error::animation_too_large ||
                       animation.error == picture_error::malformed;
    if (first.error != animation.error && !(later && first.error == picture_error::none))
        fail("first frame's verdict differs");
}

void check_backgrounds(const decoded_animation& on_white, const decoded_animation& on_black)
{
    if (on_white.error != on_black.error) fail("the background changed the verdict");
    if (on_white.frames.size() != on_black.frames.size()) fail("the background changed the frames");
    for (std::size_t k = 0; k < on_white.frames.size(); ++k) {
        const auto& white = on_white.frames[k].picture.rgb;
        const auto& black = on_black.frames[k].picture.rgb;
        for (std::size_t i = 0; i < white.size(); ++i) {
            if (black[i] > white[i]) fail("brighter on black than on white");
        }
    }
}

// The canvas (4 bytes a pixel), the list of frames, the LZW table and
// what the sanitizer adds: no more in one block.
void check_memory(std::uint64_t screen_pixels)
{
    const std::uint64_t bound = std::max<std::uint64_t>(screen_pixels * 4, kMaxFrames * 64) + 65536;
    if (largest_block.load() > bound) fail("a block larger than the screen needs");
}

}  // namespace

extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free) != 0;
    if (!hooked) fail("no allocation hook");
    const std::span<const std::uint8_t> file(data, size);
    const std::uint64_t screen_pixels = size >= 10 ? static_cast<std::uint64_t>(file[6] | file[7] << 8) *
                                                         static_cast<std::uint64_t>(file[8] | file[9] << 8)
                                                   : 0;
    const auto images = static_cast<std::uint64_t>(std::count(file.begin(), file.end(), std::uint8_t{0x2C}));
    if (screen_pixels * std::max<std::uint64_t>(1, std::min<std::uint64_t>(images, kMaxFrames)) >
        kMostPixelsHeld)
        return 0;
    largest_block = 0;
    const decoded_animation on_white = read_gif(file, kWhiteBackground);
    check_memory(screen_pixels);
    check_shape(on_white);
    const decoded_animation on_black = read_gif(file, kBlackBackground);
    check_backgrounds(on_white, on_black);
    check_first_frame(on_white, read_gif_first_frame(file, kWhiteBackground));
    if (has_gif_signature(file)) check_first_frame(on_white, decode_picture(file, kWhiteBackground));
    return 0;
}
