#include "image/steps/transform.h"

#include "image/picture/image_texts.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kChannels = 3;  // R G B

std::size_t byte_count(std::uint64_t width, std::uint64_t height)
{
    return static_cast<std::size_t>(width * height * kChannels);
}

rgb_picture blank_picture(std::uint32_t width, std::uint32_t height)
{
    return {width, height, std::vector<std::uint8_t>(byte_count(width, height))};
}

// numerator / denominator rounded to nearest, halves up.
std::uint64_t rounded_quotient(std::uint64_t numerator, std::uint64_t denominator)
{
    return (2 * numerator + denominator) / (2 * denominator);
}

// --- resize ---

// The mean of `sum` over weights adding up to `total`, rounded as above. A
// picture growing both ways has a total of 1 and needs no division, which a
// 32-bit build does in a library call.
std::uint8_t mean_of(std::uint64_t sum, std::uint64_t total)
{
    return static_cast<std::uint8_t>(total == 1 ? sum : rounded_quotient(sum, total));
}

// Which source pixels make up each output pixel along one axis, and their
// weights: output i is the sum of weight[k] * source[first[i] + k - begin[i]]
// for k in begin[i] .. begin[i + 1], divided by `total`.
struct axis_weights {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> begin;
    std::vector<std::uint32_t> weight;
    std::uint32_t total = 1;
    std::uint32_t full = 1;  // the weight of a source pixel wholly inside an output pixel
};

axis_weights nearest_weights(std::uint32_t source, std::uint32_t target)
{
    axis_weights axis;
    axis.first.reserve(target);
    for (std::uint32_t i = 0; i < target; ++i) {
        axis.first.push_back(
            static_cast<std::uint32_t>((2 * std::uint64_t{i} + 1) * source / (2 * std::uint64_t{target})));
        axis.begin.push_back(i);
    }
    axis.begin.push_back(target);
    axis.weight.assign(target, 1);
    return axis;
}

// Positions count pieces of the axis: source pixel j covers
// [j * source_span, (j + 1) * source_span), output pixel i covers
// [i * target_span, (i + 1) * target_span); both end at source * target / g.
axis_weights box_weights(std::uint32_t source, std::uint32_t target)
{
    const std::uint32_t common = std::gcd(source, target);
    const std::uint64_t source_span = target / common;
    const std::uint64_t target_span = source / common;
    axis_weights axis;
    axis.total = static_cast<std::uint32_t>(target_span);
    axis.full = static_cast<std::uint32_t>(source_span);
    axis.first.reserve(target);
    axis.begin.reserve(target + std::size_t{1});
    axis.weight.reserve(std::size_t{source} + target);
    for (std::uint64_t i = 0; i < target; ++i) {
        const std::uint64_t start = i * target_span;
        const std::uint64_t end = start + target_span;
        std::uint64_t j = start / source_span;
        axis.first.push_back(static_cast<std::uint32_t>(j));
        axis.begin.push_back(static_cast<std::uint32_t>(axis.weight.size()));
        for (; j * source_span < end; ++j) {
            const std::uint64_t overlap =
                std::min((j + 1) * source_span, end) - std::max(j * source_span, start);
            axis.weight.push_back(static_cast<std::uint32_t>(overlap));
        }
    }
    axis.begin.push_back(static_cast<std::uint32_t>(axis.weight.size()));
    return axis;
}

axis_weights weights_for(std::uint32_t source, std::uint32_t target)
{
    return target >= source ? nearest_weights(source, target) : box_weights(source, target);
}

// Adds `count` consecutive rows, `stride` bytes apart, to `sums`, byte by
// byte; four at a time, so each sum is loaded and stored once per four rows.
void add_rows(std::vector<std::uint32_t>& sums, const std::uint8_t* rows, std::size_t count)
{
    const std::size_t stride = sums.size();
    std::uint32_t* sum = sums.data();
    std::size_t r = 0;
    for (; r + 4 <= count; r += 4, rows += 4 * stride) {
        const std::uint8_t* a = rows;
        const std::uint8_t* b = a + stride;
        const std::uint8_t* c = b + stride;
        const std::uint8_t* d = c + stride;
        for (std::size_t v = 0; v < stride; ++v)
            sum[v] += static_cast<std::uint32_t>(a[v] + b[v] + c[v] + d[v]);
    }
    for (; r < count; ++r, rows += stride) {
        for (std::size_t v = 0; v < stride; ++v) sum[v] += rows[v];
    }
}

// Sums the source rows under output row `i` with their weights along y, one
// sum per source byte; each is at most 255 * 65535, so 32 bits hold it. Only
// the first and the last row can have less than the full weight, so the rows
// between are added plainly and multiplied once.
void sum_rows(const rgb_picture& picture, const axis_weights& y, std::size_t i,
              std::vector<std::uint32_t>& sums)
{
    const std::size_t stride = sums.size();
    const std::uint32_t begin = y.begin[i];
    const std::uint32_t count = y.begin[i + 1] - begin;
    const std::uint8_t* first = picture.rgb.data() + y.first[i] * stride;
    const std::uint8_t* last = first + (count - 1) * stride;
    const std::uint32_t first_weight = y.weight[begin] == y.full ? 0 : y.weight[begin];
    const std::uint32_t last_weight =
        count < 2 || y.weight[begin + count - 1] == y.full ? 0 : y.weight[begin + count - 1];
    const std::uint32_t skipped = (first_weight != 0 ? 1u : 0u) + (last_weight != 0 ? 1u : 0u);

    std::fill(sums.begin(), sums.end(), 0);
    add_rows(sums, first + (first_weight != 0 ? stride : 0), count - skipped);
    std::uint32_t* sum = sums.data();
    for (std::size_t v = 0; v < stride; ++v)
        sum[v] = sum[v] * y.full + first_weight * first[v] + last_weight * last[v];
}

// One output row from the column sums: their weighted sums along x, each
// divided by `total`, the product of both axes' totals.
void sum_columns(const std::vector<std::uint32_t>& sums, const axis_weights& x, std::uint64_t total,
                 std::uint8_t* out)
{
    const std::size_t outputs = x.first.size();
    for (std::size_t i = 0; i < outputs; ++i, out += kChannels) {
        const std::uint32_t* column = sums.data() + std::size_t{x.first[i]} * kChannels;
        std::uint64_t red = 0;
        std::uint64_t green = 0;
        std::uint64_t blue = 0;
        for (std::uint32_t k = x.begin[i]; k < x.begin[i + 1]; ++k, column += kChannels) {
            const std::uint64_t weight = x.weight[k];
            red += weight * column[0];
            green += weight * column[1];
            blue += weight * column[2];
        }
        out[0] = mean_of(red, total);
        out[1] = mean_of(green, total);
        out[2] = mean_of(blue, total);
    }
}

}  // namespace

rgb_picture resize_picture(const rgb_picture& picture, std::uint32_t width, std::uint32_t height)
{
    assert(within_size_limit(picture.width, picture.height) && within_size_limit(width, height));
    assert(picture.width > 0 && picture.height > 0);
    if (width == picture.width && height == picture.height) return picture;
    rgb_picture resized = blank_picture(width, height);
    const axis_weights x = weights_for(picture.width, width);
    const axis_weights y = weights_for(picture.height, height);
    const std::uint64_t total = std::uint64_t{x.total} * y.total;
    const std::size_t out_stride = std::size_t{width} * kChannels;

    // Down the rows first: a shrinking picture then sums each source byte once
    // (twice where a row straddles two output rows) in a vectorised loop, and
    // the costlier gathering along x runs only once per output row.
    std::vector<std::uint32_t> sums(std::size_t{picture.width} * kChannels);
    std::uint8_t* out = resized.rgb.data();
    for (std::size_t i = 0; i < height; ++i, out += out_stride) {
        if (i > 0 && y.total == 1 && y.first[i] == y.first[i - 1]) {
            std::memcpy(out, out - out_stride, out_stride);  // a row repeated by growing
            continue;
        }
        sum_rows(picture, y, i, sums);
        sum_columns(sums, x, total, out);
    }
    return resized;
}

picture_size aspect_size(std::uint32_t width, std::uint32_t height, std::uint32_t target_width,
                         std::uint32_t target_height)
{
    assert(width > 0 && height > 0);
    if (target_height == 0) {
        return {target_width,
                std::max<std::uint64_t>(1, rounded_quotient(std::uint64_t{target_width} * height, width))};
    }
    if (target_width == 0) {
        return {std::max<std::uint64_t>(1, rounded_quotient(std::uint64_t{target_height} * width, height)),
                target_height};
    }
    return {target_width, target_height};
}

picture_size fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t box_width,
                      std::uint32_t box_height)
{
    // The box's width binds when box_width / width <= box_height / height. The
    // exact other side is then at most the box's, and so is its rounding.
    const bool width_binds = std::uint64_t{box_width} * height <= std::uint64_t{box_height} * width;
    return width_binds ? aspect_size(width, height, box_width, 0) : aspect_size(width, height, 0, box_height);
}

rgb_picture pad_picture(const rgb_picture& picture, std::uint32_t width, std::uint32_t height,
                        std::array<std::uint8_t, 3> background)
{
    assert(width >= picture.width && height >= picture.height && within_size_limit(width, height));
    rgb_picture canvas = blank_picture(width, height);
    for (std::size_t i = 0; i < canvas.rgb.size(); i += kChannels) {
        std::copy(background.begin(), background.end(), canvas.rgb.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const std::size_t left = (width - picture.width) / 2;
    const std::size_t top = (height - picture.height) / 2;
    const std::size_t row_bytes = std::size_t{picture.width} * kChannels;
    for (std::size_t row = 0; row < picture.height; ++row) {
        std::memcpy(canvas.rgb.data() + ((top + row) * width + left) * kChannels,
                    picture.rgb.data() + row * row_bytes, row_bytes);
    }
    return canvas;
}

// --- crop, rotate, flip ---

bool crop_inside(const crop_rect& rect, std::uint32_t width, std::uint32_t height)
{
    return std::uint64_t{rect.x} + rect.width <= width && std::uint64_t{rect.y} + rect.height <= height;
}

rgb_picture crop_picture(rgb_picture picture, const crop_rect& rect)
{
    assert(crop_inside(rect, picture.width, picture.height));
    // Row by row towards the front: each row lands at or before where it was read.
    const std::size_t source_stride = std::size_t{picture.width} * kChannels;
    const std::size_t row_bytes = std::size_t{rect.width} * kChannels;
    std::uint8_t* data = picture.rgb.data();
    for (std::size_t row = 0; row < rect.height; ++row) {
        std::memmove(data + row * row_bytes, data + (rect.y + row) * source_stride + rect.x * kChannels,
                     row_bytes);
    }
    picture.rgb.resize(row_bytes * rect.height);
    picture.width = rect.width;
    picture.height = rect.height;
    return picture;
}

namespace {

// Pixel i changes places with pixel count - 1 - i: the bytes reversed, which
// the library does fast, turn each pixel into B G R, so R and B swap back.
void reverse_pixels(std::uint8_t* pixels, std::size_t count)
{
    std::reverse(pixels, pixels + count * kChannels);
    for (std::size_t i = 0; i < count; ++i, pixels += kChannels) std::swap(pixels[0], pixels[2]);
}

// Source pixel (x, y) of a w x h picture goes to (h - 1 - y, x) for a quarter
// turn clockwise and to (y, w - 1 - x) for three quarters; the result is h
// wide. Output rows are written front to back, eight at a time, reading eight
// source pixels of each row: eight, because rows whose length is a multiple of
// 4096 bytes all fall on the same few cache sets.
rgb_picture quarter_turn(const rgb_picture& picture, bool clockwise)
{
    constexpr std::size_t kBand = 8;
    const std::size_t w = picture.width;
    const std::size_t h = picture.height;
    rgb_picture turned = blank_picture(picture.height, picture.width);
    const std::uint8_t* in = picture.rgb.data();
    std::uint8_t* out = turned.rgb.data();
    // Output row r holds source column r (clockwise) or w - 1 - r; output
    // column c comes from source row h - 1 - c (clockwise) or c.
    for (std::size_t band = 0; band < w; band += kBand) {
        const std::size_t rows = std::min(kBand, w - band);
        for (std::size_t c = 0; c < h; ++c) {
            const std::size_t source_row = clockwise ? h - 1 - c : c;
            for (std::size_t r = band; r < band + rows; ++r) {
                const std::size_t source_column = clockwise ? r : w - 1 - r;
                std::memcpy(out + (r * h + c) * kChannels, in + (source_row * w + source_column) * kChannels,
                            kChannels);
            }
        }
    }
    return turned;
}

}  // namespace

rgb_picture rotate_picture(rgb_picture picture, rotation turn)
{
    switch (turn) {
        case rotation::none:
            return picture;
        case rotation::cw180:
            reverse_pixels(picture.rgb.data(), std::size_t{picture.width} * picture.height);
            return picture;
        case rotation::cw90:
            return quarter_turn(picture, true);
        case rotation::cw270:
            return quarter_turn(picture, false);
    }
    return picture;
}

rgb_picture flip_picture(rgb_picture picture, flip_axis axis)
{
    const std::size_t row_bytes = std::size_t{picture.width} * kChannels;
    std::uint8_t* data = picture.rgb.data();
    if (axis == flip_axis::horizontal) {
        for (std::size_t row = 0; row < picture.height; ++row)
            reverse_pixels(data + row * row_bytes, picture.width);
    } else if (axis == flip_axis::vertical) {
        for (std::size_t top = 0, bottom = picture.height; top + 1 < bottom; ++top, --bottom) {
            std::swap_ranges(data + top * row_bytes, data + (top + 1) * row_bytes,
                             data + (bottom - 1) * row_bytes);
        }
    }
    return picture;
}

void negate_luminance(std::span<std::uint16_t> cells)
{
    for (std::uint16_t& cell : cells) cell = static_cast<std::uint16_t>(255 - cell);
}

// --- the steps together ---

namespace {

// The size after the resize step, or why there is none.
transform_check resized_size(const resize_step& step, std::uint32_t width, std::uint32_t height)
{
    const bool no_target = step.mode == resize_mode::exact ? step.width == 0 && step.height == 0
                                                           : step.width == 0 || step.height == 0;
    if (width == 0 || height == 0 || no_target) return {transform_error::empty, {width, height}};
    picture_size size;
    switch (step.mode) {
        case resize_mode::exact:
            size = aspect_size(width, height, step.width, step.height);
            break;
        case resize_mode::fit:
            size = fit_size(width, height, step.width, step.height);
            break;
        case resize_mode::fit_and_pad:
            size = {step.width, step.height};
            break;
    }
    if (!within_size_limit(size.width, size.height)) return {transform_error::too_large, size};
    return {transform_error::none, size};
}

}  // namespace

transform_check check_transforms(const transform_steps& steps, std::uint32_t width, std::uint32_t height)
{
    if (!within_size_limit(width, height)) return {transform_error::too_large, {width, height}};
    if (steps.crop) {
        if (!crop_inside(*steps.crop, width, height)) return {transform_error::crop_outside, {width, height}};
        width = steps.crop->width;
        height = steps.crop->height;
    }
    if (steps.resize) {
        const transform_check resized = resized_size(*steps.resize, width, height);
        if (resized.error != transform_error::none) return resized;
        width = static_cast<std::uint32_t>(resized.size.width);
        height = static_cast<std::uint32_t>(resized.size.height);
    }
    if (steps.rotate == rotation::cw90 || steps.rotate == rotation::cw270) std::swap(width, height);
    return {transform_error::none, {width, height}};
}

transformed_picture apply_transforms(rgb_picture picture, const transform_steps& steps)
{
    const transform_check check = check_transforms(steps, picture.width, picture.height);
    if (check.error != transform_error::none) return {check, {}};
    if (steps.crop) picture = crop_picture(std::move(picture), *steps.crop);
    if (steps.resize) {
        const resize_step& step = *steps.resize;
        const bool pad = step.mode == resize_mode::fit_and_pad;
        const picture_size size = pad ? fit_size(picture.width, picture.height, step.width, step.height)
                                      : resized_size(step, picture.width, picture.height).size;
        if (size != picture_size{picture.width, picture.height}) {
            picture = resize_picture(picture, static_cast<std::uint32_t>(size.width),
                                     static_cast<std::uint32_t>(size.height));
        }
        if (pad && size != picture_size{step.width, step.height}) {
            picture = pad_picture(picture, step.width, step.height, steps.background);
        }
    }
    picture = rotate_picture(std::move(picture), steps.rotate);
    picture = flip_picture(std::move(picture), steps.flip);
    return {check, std::move(picture)};
}

std::string transform_error_text(const transform_check& check)
{
    const std::string size = std::to_string(check.size.width) + std::string(image_texts::size_separator) +
                             std::to_string(check.size.height);
    switch (check.error) {
        case transform_error::crop_outside:
            return std::string(image_texts::crop_outside_head) + size +
                   std::string(image_texts::crop_outside_tail);
        case transform_error::too_large:
            return std::string(image_texts::too_large_head) + size + std::string(image_texts::too_large_tail);
        case transform_error::empty:
            return std::string(image_texts::resize_empty);
        case transform_error::none:
            break;
    }
    return {};
}
