#pragma once

// What an animation reader gives back: its frames as the viewer sees them,
// each an opaque picture of the whole screen with the time it stays, or the
// one reason the animation was refused (picture_error, shared with the
// picture readers).

#include "image/formats/decoded_picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Most frames an animation may have.
inline constexpr std::size_t kMaxFrames = 1000;

/// Longest time one frame may stay, in milliseconds: 655.35 s, the most a
/// GIF can state (65535 hundredths of a second).
inline constexpr std::uint32_t kMaxDelayMs = 655350;

/// Most pixels of all frames together (the frames are held at once, three
/// bytes a pixel): as many as one picture may have.
inline constexpr std::uint64_t kMaxAnimationPixels = kMaxPixels;

struct animation_frame {
    rgb_picture picture;  // the whole screen, width x height
    std::uint32_t delay_ms = 0;
};

/// A reader's result: no frames unless `error` is none; every frame has
/// the size width x height.
struct decoded_animation {
    picture_error error = picture_error::none;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<animation_frame> frames;
};

/// The limit an animation of `frame_count` frames of width x height, the
/// longest staying `longest_delay_ms`, breaks first (none when it keeps
/// them all): no frame, more than kMaxFrames, a delay over kMaxDelayMs,
/// more than kMaxAnimationPixels in all.
constexpr picture_error animation_limit_error(std::uint64_t frame_count, std::uint64_t width,
                                              std::uint64_t height, std::uint64_t longest_delay_ms)
{
    if (frame_count == 0) return picture_error::no_frames;
    if (frame_count > kMaxFrames) return picture_error::too_many_frames;
    if (longest_delay_ms > kMaxDelayMs) return picture_error::delay_too_long;
    if (!within_size_limit(width, height) || width * height * frame_count > kMaxAnimationPixels)
        return picture_error::animation_too_large;
    return picture_error::none;
}
