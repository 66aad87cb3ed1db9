#pragma once

// What the output files report on the console, byte for byte; "\n" becomes
// the platform's line end on the way out.

#include <string_view>

namespace output_texts {

inline constexpr std::string_view open_failed = "Unable to open file";
inline constexpr std::string_view write_failed = "\n  Fehler beim Schreiben der Datei\n";

}  // namespace output_texts
