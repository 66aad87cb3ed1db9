#pragma once

// A picture drawn in characters, for the comment of a C source, so that a code
// review shows the picture. One line per picture row, one character a pixel:
//   level 3 (brightest) ' ', level 2 '.', level 1 '+', level 0 (darkest) '#'
// (one bit a pixel: ' ' and '#'), and sixteen levels as kSixteenLevelChars.
// None of them can end a C comment ("*/") or continue a line ('\\').

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// Widest picture that is drawn; wider ones would wrap in an editor.
inline constexpr std::uint32_t kPictureTextMaxWidth = 128;

/// The character that draws `level` (0..3).
constexpr char picture_char_of(unsigned level)
{
    constexpr std::string_view chars = "#+. ";  // level 0 .. 3
    return chars[level & 3u];
}

/// The characters of sixteen levels (four bits a pixel), brightest first, in
/// rising ink: level 15 ' ', 14 '.', ..., 0 '@'. None of them is '/' or '\\',
/// so no pair of them ends a C comment or continues a line.
inline constexpr std::string_view kSixteenLevelChars = " .,:;-~=+*oxO%#@";

/// The character that draws `level` (0..15) of sixteen.
constexpr char picture_char_of_sixteen(unsigned level)
{
    return kSixteenLevelChars[15 - (level & 15u)];
}

/// `levels` (width x height) drawn one line per row: `line_prefix`, then one
/// character a pixel, then "\n"; levels of a set of four or fewer, or of
/// sixteen when `level_count` is 16. For widths up to kPictureTextMaxWidth.
std::string picture_text(std::span<const std::uint16_t> levels, std::uint32_t width, std::uint32_t height,
                         std::string_view line_prefix, unsigned level_count = 4);
