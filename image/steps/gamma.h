#pragma once

// Gamma on luminance, before the levels: Y' = 255 (Y / 255)^(1 / G), rounded
// to the nearest integer, through a table of the 256 luminance values.
//
// G is taken in hundredths (G = 2.2 is 220), from 0.10 to 10.00, so that it is
// an exact rational number: the table is then decided by comparing exact
// integers, never by a pow() whose last bits differ from one C library to the
// next, and every build has the same table.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr std::uint32_t kGammaMinHundredths = 10;       // G = 0.1
inline constexpr std::uint32_t kGammaMaxHundredths = 1000;     // G = 10
inline constexpr std::uint32_t kGammaNeutralHundredths = 100;  // G = 1: no change

using gamma_table = std::array<std::uint8_t, 256>;

/// G in hundredths from text such as "1", "2.2" or "0.45" (digits, at most two
/// after the point); nothing when the text is not such a number or G lies
/// outside 0.1..10.
std::optional<std::uint32_t> gamma_hundredths_of(std::string_view text);

/// The table of round(255 (Y / 255)^(100 / hundredths)) for Y = 0..255;
/// `hundredths` within kGammaMinHundredths..kGammaMaxHundredths.
gamma_table make_gamma_table(std::uint32_t hundredths);

/// Replaces the luminance (low byte) of every cell by its entry in `table`.
void apply_gamma(std::span<std::uint16_t> cells, const gamma_table& table);
