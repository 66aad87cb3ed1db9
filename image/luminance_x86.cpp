// The luminance of eight pixels a step in double lanes: SSE2, which every x86
// build of ours has (32-bit ones are compiled with -msse2), and AVX2 where the
// processor has it. Only the AVX2 functions are compiled for AVX2, so the
// file runs on any x86. Neither may fuse a product into a sum: besides the
// build's -ffp-contract=off, the file is compiled with -mno-fma, so not even
// a -march=native build has FMA here (AVX2 does not bring it along).
//
// A step takes 24 bytes as two 16-byte loads, from its byte 0 and byte 8:
// pixels 0..3 are bytes 0..11 of the first, pixels 4..7 bytes 4..15 of the
// second, which ends with the step's last byte. So no load reaches past the
// pixels, and a row may end at the end of its buffer.

#include "image/luminance_lanes.h"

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

// --- SSE2 ---
// SSE2 has no byte shuffle: the bytes are widened to 32-bit lanes in memory
// order, so the lanes hold the channels in turn (b g r b g r ... for B G R),
// and each is multiplied by the weight of the channel it holds. Two pixels
// fill three double registers; a double shuffle then gathers each channel.

// The luminance of two pixels whose six bytes, widened, are the low lane
// pairs of `first` (bytes 0, 1), `second` (bytes 2, 3) and `third` (4, 5),
// into the low two 32-bit lanes.
template <pixel_order order>
[[gnu::always_inline]] inline __m128i sse2_two(__m128i first, __m128i second, __m128i third)
{
    constexpr bool red_first = red_byte(order) == 0;
    const double w0 = red_first ? red_weight : blue_weight;  // bytes 0 and 3
    const double w2 = red_first ? blue_weight : red_weight;  // bytes 2 and 5
    const __m128d p01 = _mm_mul_pd(_mm_cvtepi32_pd(first), _mm_setr_pd(w0, green_weight));
    const __m128d p23 = _mm_mul_pd(_mm_cvtepi32_pd(second), _mm_setr_pd(w2, w0));
    const __m128d p45 = _mm_mul_pd(_mm_cvtepi32_pd(third), _mm_setr_pd(green_weight, w2));
    // _mm_shuffle_pd(a, b, i) is {a[bit 0 of i], b[bit 1 of i]}.
    const __m128d c0 = _mm_shuffle_pd(p01, p23, 0b10);     // bytes 0, 3
    const __m128d green = _mm_shuffle_pd(p01, p45, 0b01);  // bytes 1, 4
    const __m128d c2 = _mm_shuffle_pd(p23, p45, 0b10);     // bytes 2, 5
    const __m128d red = red_first ? c0 : c2;
    const __m128d blue = red_first ? c2 : c0;
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_add_pd(red, green), blue));
}

// The luminance of the four pixels in bytes 0..11 of `bytes`, one a 32-bit
// lane. Left to itself, GCC calls this twice a step instead of inlining it,
// which costs a quarter of the time.
template <pixel_order order>
[[gnu::always_inline]] inline __m128i sse2_four(__m128i bytes)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(bytes, zero);                             // bytes 0..7
    const __m128i lanes0 = _mm_unpacklo_epi16(words, zero);                           // bytes 0..3
    const __m128i lanes4 = _mm_unpackhi_epi16(words, zero);                           // bytes 4..7
    const __m128i lanes8 = _mm_unpacklo_epi16(_mm_unpackhi_epi8(bytes, zero), zero);  // bytes 8..11
    const __m128i pixels01 = sse2_two<order>(lanes0, _mm_unpackhi_epi64(lanes0, lanes0), lanes4);
    const __m128i pixels23 =
        sse2_two<order>(_mm_unpackhi_epi64(lanes4, lanes4), lanes8, _mm_unpackhi_epi64(lanes8, lanes8));
    return _mm_unpacklo_epi64(pixels01, pixels23);
}

template <pixel_order order, typename Out>
std::size_t sse2_steps(const std::uint8_t* pixels, Out* out, std::size_t count)
{
    const std::size_t steps = count / kStep;
    for (std::size_t i = 0; i < steps; ++i, pixels += 3 * kStep, out += kStep) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + kSecondLoad));
        store_step(sse2_four<order>(low), sse2_four<order>(_mm_srli_si128(high, kPixel4)), out);
    }
    return steps * kStep;
}

// --- AVX2 ---
// A byte shuffle puts one channel of four pixels into four 32-bit lanes,
// which convert to four doubles at once.

// The byte at `first`, `first` + 3, + 6 and + 9 of `bytes` times `weight`,
// one a double lane.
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
        case luminance_path::sse2:
            return sse2_steps<order>(pixels, out, count);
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
    return path != luminance_path::avx2 || processor_has_avx2();
}

luminance_path fastest_luminance_path()
{
    return processor_has_avx2() ? luminance_path::avx2 : luminance_path::sse2;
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
