#pragma once

// Every text about a user's font (BDF or TrueType), byte for byte: the
// reasons a font, a character list or a cell size is refused. A message
// naming a character puts its code point, "U+00C4", where "%" stands.

#include <string_view>

namespace user_font_texts {

// The character list (--chars).
inline constexpr std::string_view list_malformed =
    "Zeichenliste fehlerhaft: erwartet werden Zahlen und Bereiche wie 32-126,0xC4";
inline constexpr std::string_view list_beyond_unicode = "Zeichenliste: Zeichen jenseits von U+10FFFF";
inline constexpr std::string_view list_reversed = "Zeichenliste: Bereich mit dem groesseren Wert zuerst";
inline constexpr std::string_view list_duplicate = "Zeichenliste: Zeichen % steht mehrfach darin";
inline constexpr std::string_view list_too_long = "Zeichenliste: mehr als 65536 Zeichen";

// BDF fonts. A damaged file names its line: "Zeile 12".
inline constexpr std::string_view bdf_malformed = "BDF-Datei fehlerhaft in Zeile %";
inline constexpr std::string_view bdf_not_bdf = "keine BDF-Datei (STARTFONT fehlt)";
inline constexpr std::string_view bdf_truncated = "BDF-Datei unvollstaendig (ENDFONT fehlt)";
inline constexpr std::string_view bdf_too_large = "BDF-Datei: Glyphe oder Schriftgroesse zu gross, Zeile %";

// TrueType fonts.
inline constexpr std::string_view ttf_malformed = "TrueType-Datei beschaedigt";
inline constexpr std::string_view ttf_unsupported =
    "Schriftart wird nicht unterstuetzt (nur TrueType-Umrisse, keine Sammlungen)";
inline constexpr std::string_view ttf_glyph_malformed = "TrueType-Datei: Glyphe fuer % beschaedigt";
inline constexpr std::string_view ttf_glyph_too_large = "TrueType-Datei: Glyphe fuer % zu gross";
inline constexpr std::string_view ttf_too_complex = "TrueType-Datei: zu viele Umrisspunkte, zuletzt bei %";
inline constexpr std::string_view ttf_bad_size = "Schriftgroesse muss zwischen 1 und 1024 Pixeln liegen";

// Both kinds: the fonts' size limit.
inline constexpr std::string_view font_too_large = "Schrift zu gross: zu viele Pixel insgesamt";

// Placing the glyphs in cells.
inline constexpr std::string_view glyph_missing = "Zeichen % fehlt in der Schrift";
inline constexpr std::string_view glyph_does_not_fit = "Zeichen % passt nicht in die Zelle";
inline constexpr std::string_view bad_cell = "Zellengroesse muss zwischen 1x1 und 1024x1024 liegen";

}  // namespace user_font_texts
