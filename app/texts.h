#pragma once

// Every text the tool prints or writes, byte for byte. The tool speaks German
// in single bytes: 0xFC is the u-umlaut of Windows-1252, and "\n" becomes the
// platform's line end on the way out (CR LF on Windows).

#include <string_view>

namespace texts {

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

// Output files, both writers.
inline constexpr std::string_view open_failed = "Unable to open file";
inline constexpr std::string_view write_failed = "\n  Fehler beim Schreiben der Datei\n";

// Font array file.
inline constexpr std::string_view font_file_name = "example.txt";
inline constexpr std::string_view font_file_head =
    "This is a line.\nThis is another line.\n\n\nArray [] = {\n";
inline constexpr std::string_view font_file_tail = "};\n";

// Loading the picture.
inline constexpr std::string_view load_failed = "  Fehler beim Laden des Bildes\n";
inline constexpr std::string_view closing = "  Programm wird geschlossen\n";
inline constexpr std::string_view bmp_damaged = "  Fehler: BMP-Datei ist unvollstaendig oder beschaedigt\n";
inline constexpr std::string_view bmp_compressed = "komprimierte BMPs werden bis dato nicht unterst\xFCtzt\n";
inline constexpr std::string_view bmp_bit_depth = "Farbtiefe des BMPs wird nicht unterst\xFCtzt\n";
inline constexpr std::string_view bmp_too_large = "  Fehler: Bildgroesse wird nicht unterstuetzt\n";
inline constexpr std::string_view out_of_memory = "  Fehler: nicht genug Speicher fuer das Bild\n";

// Gray levels and packing.
inline constexpr std::string_view gray_menu =
    "\n\n  Menue - Anzahl der Graustufen \n\n"
    " - 0) monochromes BMP erstellen\n"
    " - 1) eine Graustufe\n"
    " - 2) zwei Graustufen\n\n"
    "  Geben Sie die gewuenschte Graustufenanzahl ein:";
inline constexpr std::string_view gray_refused = "\n\n  Fehler: Graustufenanzahl wird nicht unterst\xFCtzt\n";
inline constexpr std::string_view npad_refused = "  Fehler! npad wird nicht unterstuetzt\n";

// Image array file.
inline constexpr std::string_view same_file = "  Fehler: Ausgabedatei waere die Bilddatei selbst\n";
inline constexpr std::string_view output_started = "\n\n  Ausgabe der Daten...";
inline constexpr std::string_view output_done = "...abgeschlossen\n";
inline constexpr std::string_view image_file_head = "\n\n  Bild-Array [] = {\n  ";
inline constexpr std::string_view image_height_note = ", /* height BMP file */\n  ";
inline constexpr std::string_view image_width_note = ", /* width BMP file */\n";
inline constexpr std::string_view image_data_head = "\n  /* eigentliche Image-Daten */\n\n  ";
inline constexpr std::string_view image_row_end = "\n  ";
inline constexpr std::string_view image_file_tail = "};\n";

}  // namespace texts
