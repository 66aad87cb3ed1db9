#include "image/steps/gamma.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace {

// Unsigned integers of any size, 32-bit limbs, least significant first,
// without leading zero limbs. Only what the comparison below needs.
using big = std::vector<std::uint32_t>;

void trim(big& a)
{
    while (!a.empty() && a.back() == 0) a.pop_back();
}

big times(const big& a, const big& b)
{
    big product(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const std::uint64_t t = std::uint64_t{a[i]} * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        product[i + b.size()] = static_cast<std::uint32_t>(carry);
    }
    trim(product);
    return product;
}

big power(std::uint32_t base, std::uint32_t exponent)
{
    big result{1};
    for (int bit = 31; bit >= 0; --bit) {
        result = times(result, result);
        if ((exponent >> bit & 1u) != 0) result = times(result, big{base});
    }
    trim(result);
    return result;
}

bool at_least(const big& a, const big& b)
{
    if (a.size() != b.size()) return a.size() > b.size();
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) return a[i] > b[i];
    }
    return true;
}

std::uint32_t gcd(std::uint32_t a, std::uint32_t b)
{
    while (b != 0) {
        const std::uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

}  // namespace

std::optional<std::uint32_t> gamma_hundredths_of(std::string_view text)
{
    std::uint32_t hundredths = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        hundredths = hundredths * 10 + static_cast<std::uint32_t>(text[i] - '0');
        if (hundredths > kGammaMaxHundredths) return std::nullopt;
    }
    if (i == 0) return std::nullopt;
    hundredths *= 100;
    if (i < text.size() && text[i] == '.') {
        const std::string_view fraction = text.substr(i + 1);
        if (fraction.empty() || fraction.size() > 2) return std::nullopt;
        std::uint32_t scale = 10;
        for (const char c : fraction) {
            if (c < '0' || c > '9') return std::nullopt;
            hundredths += static_cast<std::uint32_t>(c - '0') * scale;
            scale /= 10;
        }
        i = text.size();
    }
    if (i != text.size()) return std::nullopt;
    if (hundredths < kGammaMinHundredths || hundredths > kGammaMaxHundredths) return std::nullopt;
    return hundredths;
}

// With G = p / q in lowest terms (p = hundredths / g, q = 100 / g), entry Y is
// the largest n in 0..255 with
//   255 (Y / 255)^(q / p) >= n - 1/2,
// which, raising both sides to the power p and clearing denominators, is
//   Y^q 510^p >= (2n - 1)^p 255^q,
// a comparison of exact integers (up to some 9000 bits for G = 9.99).
// A value exactly halfway never occurs: the left side's reduced denominator
// divides a power of 255, which is odd, while ((2n - 1) / 510)^p keeps the
// factor 2^p in its denominator; so rounding halves up or down cannot differ.
// The entries rise with Y, so n is walked upwards once over the whole table.
gamma_table make_gamma_table(std::uint32_t hundredths)
{
    assert(hundredths >= kGammaMinHundredths && hundredths <= kGammaMaxHundredths);
    const std::uint32_t g = gcd(hundredths, 100);
    const std::uint32_t p = hundredths / g;
    const std::uint32_t q = 100 / g;
    const big scale_left = power(510, p);
    const big scale_right = power(255, q);

    gamma_table table{};
    std::uint32_t n = 0;
    big next_boundary = times(power(1, p), scale_right);  // for n + 1 = 1: (2 - 1)^p 255^q
    for (std::uint32_t y = 0; y < 256; ++y) {
        const big left = y == 0 ? big{} : times(power(y, q), scale_left);
        while (n < 255 && at_least(left, next_boundary)) {
            ++n;
            if (n < 255) next_boundary = times(power(2 * (n + 1) - 1, p), scale_right);
        }
        table[y] = static_cast<std::uint8_t>(n);
    }
    return table;
}

void apply_gamma(std::span<std::uint16_t> cells, const gamma_table& table)
{
    for (std::uint16_t& cell : cells) cell = table[cell & 0xFFu];
}
