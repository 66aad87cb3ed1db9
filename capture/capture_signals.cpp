/*
 * Reads a sample rate as whole hertz in integer arithmetic, rejecting text that does not match to
 * its end.
 */
#include "capture/capture_signals.h"

#include <array>
#include <cctype>
#include <string_view>

std::optional<std::uint64_t> parse_sample_rate(std::string_view text)
{
    // A decimal number, at most 9 places after the point, then a unit.
    constexpr std::uint64_t kMaxRateHz = 100'000'000'000;
    std::uint64_t whole = 0, fraction = 0, fraction_scale = 1;
    std::size_t i = 0, digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i, ++digits) {
        // Checked before multiplying, so whole stays near 10^12 at most and cannot wrap.
        if (whole > kMaxRateHz) return std::nullopt;
        whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i, ++digits) {
            // Nine places keep fraction below 10^9, so its product with the largest unit fits in
            // 64 bits.
            if (fraction_scale == 1'000'000'000) return std::nullopt;
            fraction = fraction * 10 + static_cast<std::uint64_t>(text[i] - '0');
            fraction_scale *= 10;
        }
    }
    // "5." and ".5" pass; a lone point does not.
    if (digits == 0) return std::nullopt;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string_view unit = text.substr(i);
    constexpr std::array<std::pair<std::string_view, std::uint64_t>, 4> units{
        {{"Hz", 1}, {"kHz", 1'000}, {"MHz", 1'000'000}, {"GHz", 1'000'000'000}}};
    for (const auto& [name, hertz] : units) {
        // Case counts, and a trailing blank fails.
        if (unit != name) continue;
        if (whole > kMaxRateHz / hertz) return std::nullopt;
        // Whole hertz: the fraction's digits beyond them are dropped.
        const std::uint64_t rate = whole * hertz + fraction * hertz / fraction_scale;
        // "0.5 Hz" comes to 0 and "100.5 GHz" passes the check above but fails here.
        if (rate == 0 || rate > kMaxRateHz) return std::nullopt;
        return rate;
    }
    return std::nullopt;
}
