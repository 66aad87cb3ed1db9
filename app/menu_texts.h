#pragma once

// Every text the menu itself prints, byte for byte; the exports print their
// own (image/picture/image_texts.h, system/output_texts.h). "\n" becomes the
// platform's line end on the way out (CR LF on Windows).

#include <string_view>

namespace menu_texts {

// Main menu.
inline constexpr std::string_view banner = "\n\n - S1D13700 Font / BMP - \n\n";
inline constexpr std::string_view separator = "-----------------------------";
inline constexpr std::string_view separator_line = "-----------------------------\n";
inline constexpr std::string_view menu_title = "\n\n  Menue-Auswahl:\n\n";
inline constexpr std::string_view menu_font = "- a) Font fuer 1bpp / 2bpp Format konvertieren\n";
inline constexpr std::string_view menu_image = "- b) 2bpp (4-Graustufen) Bild als C-Array generieren\n\n";
inline constexpr std::string_view menu_exit = "- c)  Exit\n\n";
inline constexpr std::string_view menu_prompt = "  Eingabe (a, b, c):";
inline constexpr std::string_view font_started = "\n\n  Font wird umgewandelt\n";
inline constexpr std::string_view path_prompt =
    "\n\n  Pfad / Datei-Name des Bildes\n  (max. 256 Zeichen | BMP-Format | 24Bit):";
inline constexpr std::string_view quitting = "\n  Programm wird beendet\n";
inline constexpr std::string_view wrong_choice = "\n\n  Falsche Eingabe!\n";

}  // namespace menu_texts
