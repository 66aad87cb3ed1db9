#pragma once

// Every text decode/ gives for an output it cannot read back, one per
// decode_error: short phrases in plain ASCII, without a line end, printed
// as "s1dpack: FILE: text".

#include <string_view>

namespace decode_texts {

inline constexpr std::string_view unexpected_text = "unerwarteter Text";
inline constexpr std::string_view bad_number = "ungueltiger Bytewert";
inline constexpr std::string_view wrong_count = "falsche Anzahl von Werten";
inline constexpr std::string_view truncated = "Datei endet vorzeitig";
inline constexpr std::string_view missing_size = "Angabe von Breite oder Hoehe fehlt";
inline constexpr std::string_view missing_data = "Bilddaten fehlen";
inline constexpr std::string_view size_unsupported = "Bildgroesse wird nicht unterstuetzt";
inline constexpr std::string_view wrong_size = "Dateigroesse passt nicht zu Breite und Hoehe";
inline constexpr std::string_view damaged_stream = "komprimierte Daten beschaedigt";
inline constexpr std::string_view bad_startup = "Startbefehle des Bildschirms fehlerhaft";
inline constexpr std::string_view screen_unshown =
    "der Controller zeigt diesen Bildschirm nicht (Textebene, Graustufen mehrerer Ebenen oder falsche "
    "Groesse)";

}  // namespace decode_texts
