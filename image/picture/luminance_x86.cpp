// The luminance of eight pixels a step in AVX2 double lanes, where the
// processor has AVX2; elsewhere the tables. Only the AVX2 functions are
// compiled for AVX2, so the file runs on any x86. No product may be fused
// into a sum: besides the build's -ffp-contract=off, the file is compiled
// with -mno-fma, so not even a -march=native build has FMA here (AVX2 does
// not bring it along).
//
// SSE2 double lanes, without a byte shuffle to gather the channels, came out
// no faster than the tables, on 64-bit Linux as in the 32-bit Windows build,
// so they are not a path.
//
// A step takes 24 bytes as two 16-byte loads, from its byte 0 and byte 8:
// pixels 0..3 are bytes 0..11 of the first, pixels 4..7 bytes 4..15 of the
// second, which ends with the step's last byte. So no load reaches past the
// pixels, and a row may end at the end of its buffer.

#include "image/picture/luminance_lanes.h"

#include <immintrin.h>

#define S1DCONV_AVX2 __attribute__((target("avx2")))

namespace {

using luminance_detail::blue_weight;
using luminance_detail::green_weight;
using luminance_detail::red_weight;

constexpr std::size_t kStep = 8;           // pixels
constexpr int kSecondLoad = 8;             // byte of the step where its second load begins
constexpr int kPixel4 = 12 - kSecondLoad;  // byte of the second load where pixel 4 begins

// Byte offset of red within a pixel; blue is at 2 - red, green at 1.
constexpr int red_byte(pixel_order order)
{
    return order == pixel_order::bgr ? 2 : 0;
}

// Eight luminances, one a 32-bit lane of `low` (pixels 0..3) and `high`,
// stored as eight values.
void store_step(__m128i low, __m128i high, std::uint16_t* out)
{
    // Values are 0..255: the signed saturation never applies.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(low, high));
}

void store_step(__m128i low, __m128i high, std::uint8_t* out)
{
    const __m128i words = _mm_packs_epi32(low, high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
}

// The byte at `first`, `first` + 3, + 6 and + 9 of `bytes` times `weight`,
// one a double lane: a byte shuffle puts the four bytes into 32-bit lanes,
// which convert to four doubles at once.
S1DCONV_AVX2 __m256d avx2_products(__m128i bytes, int first, double weight)
{
    const auto at = [first](int pixel) { return static_cast<char>(first + 3 * pixel); };
    constexpr char kZero = -1;  // high bit set: the shuffle writes 0
    const __m128i gather = _mm_setr_epi8(at(0), kZero, kZero, kZero, at(1), kZero, kZero, kZero, at(2), kZero,
                                         kZero, kZero, at(3), kZero, kZero, kZero);
    return _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_shuffle_epi8(bytes, gather)), _mm256_set1_pd(weight));
}

// The luminance of the four pixels from byte `first` of `bytes` on, one a 32-bit lane.
template <pixel_order order>
S1DCONV_AVX2 __m128i avx2_four(__m128i bytes, int first)
{
    constexpr int red = red_byte(order);
    const __m256d r = avx2_products(bytes, first + red, red_weight);
    const __m256d g = avx2_products(bytes, first + 1, green_weight);
    const __m256d b = avx2_products(bytes, first + 2 - red, blue_weight);
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_add_pd(r, g), b));
}

template <pixel_order order, typename Out>
S1DCONV_AVX2 std::size_t avx2_steps(const std::uint8_t* pixels, Out* out, std::size_t count)
{
    const std::size_t steps = count / kStep;
    for (std::size_t i = 0; i < steps; ++i, pixels += 3 * kStep, out += kStep) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + kSecondLoad));
        store_step(avx2_four<order>(low, 0), avx2_four<order>(high, kPixel4), out);
    }
    return steps * kStep;
}

bool processor_has_avx2()
{
    static const bool has = [] {
        __builtin_cpu_init();  // in case the first call comes from a static constructor
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

template <pixel_order order, typename Out>
std::size_t steps_by(luminance_path path, const std::uint8_t* pixels, Out* out, std::size_t count)
{
    switch (path) {
        case luminance_path::tables:
            return 0;
        case luminance_path::avx2:
            return avx2_steps<order>(pixels, out, count);
    }
    return 0;
}

template <typename Out>
std::size_t steps_in_order(luminance_path path, pixel_order order, const std::uint8_t* pixels, Out* out,
                           std::size_t count)
{
    return order == pixel_order::bgr ? steps_by<pixel_order::bgr>(path, pixels, out, count)
                                     : steps_by<pixel_order::rgb>(path, pixels, out, count);
}

}  // namespace

bool has_luminance_path(luminance_path path)
{
    return path == luminance_path::tables || processor_has_avx2();
}

luminance_path fastest_luminance_path()
{
    return processor_has_avx2() ? luminance_path::avx2 : luminance_path::tables;
}

std::size_t luminance_in_lanes(luminance_path path, pixel_order order, const std::uint8_t* pixels,
                               std::uint16_t* out, std::size_t count)
{
    return steps_in_order(path, order, pixels, out, count);
}

std::size_t luminance_in_lanes(luminance_path path, pixel_order order, const std::uint8_t* pixels,
                               std::uint8_t* out, std::size_t count)
{
    return steps_in_order(path, order, pixels, out, count);
}
