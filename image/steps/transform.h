#pragma once

// Fitting a decoded picture to the panel: crop, resize (or fit, optionally
// padded), rotate, flip, always in this order; and negating the luminance,
// which happens after the luminance is computed. Every step needs the whole
// picture. Crop, flip and the half turn work in place; resize, pad and the
// quarter turns build the result in a new picture, so for a moment both are
// held.
//
// Resizing works on each axis on its own, on the 8-bit channels:
// - An axis that shrinks averages each output pixel's share of the source (a
//   box filter). Cut the axis into source * target / g equal pieces, g being
//   gcd(source, target): a source pixel covers target / g pieces, an output
//   pixel source / g. Each source pixel weighs as many pieces as it shares
//   with the output pixel, so the weights are whole numbers and the mean is an
//   exact fraction, rounded to nearest with halves up.
// - An axis that grows takes the source pixel under each output pixel's
//   centre: output i takes source floor((2i + 1) * source / (2 * target)).
// For whole factors that is the plain mean of each block, and each pixel
// repeated. Only integers are used, so every build gives the same bytes.

#include "image/picture/picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

/// A rectangle of a picture: its top left pixel and its size.
struct crop_rect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// The size a step gives; 64 bits, so a size beyond the limit can be named.
struct picture_size {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    friend bool operator==(const picture_size&, const picture_size&) = default;
};

enum class resize_mode {
    exact,        ///< to width x height; a side given as 0 follows the aspect ratio
    fit,          ///< the largest size within width x height that keeps the aspect ratio
    fit_and_pad,  ///< fit, then centred on a width x height canvas of the background
};

/// A resize and the size it aims at.
struct resize_step {
    resize_mode mode = resize_mode::exact;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// Quarter turns clockwise.
enum class rotation { none, cw90, cw180, cw270 };

/// horizontal: left and right change places; vertical: top and bottom.
enum class flip_axis { none, horizontal, vertical };

/// The picture steps asked for. They are applied in the fixed order crop,
/// resize, rotate, flip, whatever order they were asked in.
struct transform_steps {
    std::optional<crop_rect> crop;
    std::optional<resize_step> resize;
    std::array<std::uint8_t, 3> background{255, 255, 255};  ///< R G B of the padding
    rotation rotate = rotation::none;
    flip_axis flip = flip_axis::none;
};

/// Why the steps cannot be applied. "crop_outside": the rectangle does not lie
/// inside the picture; "too_large": a result would exceed within_size_limit;
/// "empty": a resize of a picture without pixels, or to a side of 0.
enum class transform_error { none, crop_outside, too_large, empty };

/// The outcome of checking the steps against a picture's size. `size` is the
/// final size when there is no error, the picture's size as the crop saw it
/// for crop_outside, the refused size for too_large, and the size being
/// resized for empty.
struct transform_check {
    transform_error error = transform_error::none;
    picture_size size;
};

/// Checks every step against a picture of width x height and gives the final
/// size, allocating nothing; callable before decoding when the size is known.
transform_check check_transforms(const transform_steps& steps, std::uint32_t width, std::uint32_t height);

/// The transformed picture, or the check that refused the steps (then the
/// picture is empty and nothing was allocated for the result).
struct transformed_picture {
    transform_check check;
    rgb_picture picture;
};

/// Applies `steps` to `picture` in the order crop, resize, rotate, flip.
transformed_picture apply_transforms(rgb_picture picture, const transform_steps& steps);

/// The German text for a refusal, without a line end, to follow "s1dpack: FILE: ".
std::string transform_error_text(const transform_check& check);

/// True when `rect` lies inside a picture of width x height.
bool crop_inside(const crop_rect& rect, std::uint32_t width, std::uint32_t height);

/// The part of `picture` inside `rect`, which must lie inside it.
rgb_picture crop_picture(rgb_picture picture, const crop_rect& rect);

/// The size of a resize of a width x height picture to target_width x
/// target_height when one of the two is 0: that side keeps the aspect ratio,
/// rounded to nearest with halves up, and is at least 1. The picture must not
/// be empty.
picture_size aspect_size(std::uint32_t width, std::uint32_t height, std::uint32_t target_width,
                         std::uint32_t target_height);

/// The largest size within box_width x box_height with the aspect ratio of a
/// width x height picture, the other side rounded as by aspect_size. The
/// picture and the box must not be empty.
picture_size fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t box_width,
                      std::uint32_t box_height);

/// `picture` resized to width x height (box filter down, nearest up, see
/// above). The picture must not be empty and the size must be within
/// within_size_limit.
rgb_picture resize_picture(const rgb_picture& picture, std::uint32_t width, std::uint32_t height);

/// `picture` centred on a width x height canvas of `background` (R G B); of an
/// odd margin the extra pixel goes right or below. The canvas must be at least
/// the picture's size and within within_size_limit.
rgb_picture pad_picture(const rgb_picture& picture, std::uint32_t width, std::uint32_t height,
                        std::array<std::uint8_t, 3> background);

/// `picture` turned clockwise by `turn`.
rgb_picture rotate_picture(rgb_picture picture, rotation turn);

/// `picture` mirrored along `axis`.
rgb_picture flip_picture(rgb_picture picture, flip_axis axis);

/// Replaces each luminance Y (0..255) by 255 - Y: light on dark becomes dark on light.
void negate_luminance(std::span<std::uint16_t> cells);
