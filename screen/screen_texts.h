#pragma once

// Every text the making of a screen prints (its layout, the text of a text
// layer, the window of a virtual screen), byte for byte: short phrases in
// plain ASCII without a line end, printed as "s1dpack: FILE: text".
// Numbers go between the pieces as decimal digits.

#include "controller/controller_texts.h"

#include <string_view>

namespace screen_texts {

// The phrases shared with the software controller's texts.
using controller_texts::close;
using controller_texts::colon;
using controller_texts::layer_head;
using controller_texts::line_head;
using controller_texts::list_separator;

// --- the screen layout, one text per layout_error ---
inline constexpr std::string_view bad_size =
    "Bildschirmgroesse nicht moeglich (Breite ab 1, Hoehe 1 bis 256 Zeilen)";
inline constexpr std::string_view bad_depth = "Farbtiefe nicht moeglich (1, 2 oder 4 Bit je Pixel)";
inline constexpr std::string_view bad_layer_count = "Anzahl der Ebenen nicht moeglich (1 bis 3)";
inline constexpr std::string_view gray_layers =
    "bei 2 und 4 Bit je Pixel zeigt der Controller nur eine Ebene";
inline constexpr std::string_view row_too_long_head = "Zeile zu lang (";
inline constexpr std::string_view row_too_long_tail =
    " Bytes; hoechstens 240, P4 bis EFh: TM03 S. 22, HFS S. 50)";
inline constexpr std::string_view stride_too_small_head = "Zeilenabstand kleiner als eine Zeile (";
inline constexpr std::string_view stride_too_large =
    "Zeilenabstand zu gross (hoechstens 32767 Bytes, AP bis 7FFFh: HFS S. 51)";
inline constexpr std::string_view tcr_too_small_head = "TC/R zu klein (mindestens C/R + 4 = ";
inline constexpr std::string_view tcr_too_large = "TC/R zu gross (hoechstens 255)";
inline constexpr std::string_view bad_memory = "Speichergroesse nicht moeglich (1 bis 65536 Bytes)";
inline constexpr std::string_view text_depth = "eine Textebene gibt es nur bei 1 Bit je Pixel";
inline constexpr std::string_view bad_text =
    "Textebene nicht moeglich (Zellen 8x8 oder 8x16, bis 256 Zeichen im CGRAM, bis 64 neben dem ROM)";
inline constexpr std::string_view text_with_two =
    "eine Textebene erlaubt nur eine Grafikebene dazu (OVLAY OV = 0, keine dritte Ebene: HFS S. 63-64, "
    "TM03 S. 34-40)";
// "Bildwiederholrate 200.0 Hz nicht erreichbar (bei 10.000 MHz / 4: 20.0 bis 108.5 Hz)"
inline constexpr std::string_view rate_head = "Bildwiederholrate ";
inline constexpr std::string_view rate_middle = " Hz nicht erreichbar (bei ";
inline constexpr std::string_view rate_clock = " MHz / ";
inline constexpr std::string_view rate_range = ": ";
inline constexpr std::string_view rate_to = " bis ";
inline constexpr std::string_view rate_tail = " Hz)";
inline constexpr std::string_view bad_virtual =
    "virtueller Bildschirm nicht moeglich (mindestens so gross wie das Panel, hoechstens 65535 x 65535 "
    "Pixel, nur Grafikebenen, ohne eigenen Zeilenabstand)";
// "bei 400,0: Ausschnitt reicht ueber den virtuellen Bildschirm hinaus"
inline constexpr std::string_view view_head = "bei ";
// --- notes of the screen layout, after "Hinweis: " ---
// "800 x 240 Pixel bei 1 Bit je Pixel: groesser als das groesste Panel, das
// Epson nennt (640 x 240; HFS S. 8, TM03 S. 1)"
inline constexpr std::string_view beyond_panel_pixels = " Pixel bei ";
inline constexpr std::string_view beyond_panel_middle =
    " Bit je Pixel: groesser als das groesste Panel, das Epson nennt (";
inline constexpr std::string_view beyond_panel_tail = "; HFS S. 8, TM03 S. 1)";
inline constexpr std::string_view lines_256_continued =
    "256 Zeilen: SL1 und SL2 fassen hoechstens 255, FFh geschrieben; SAD3 und SAD4 setzen Ebene 1 und 2 "
    "in der letzten Zeile fort (HFS S. 55-58)";
inline constexpr std::string_view lines_256 =
    "256 Zeilen: SL1 und SL2 fassen hoechstens 255, FFh geschrieben; liest der Controller SL als Zeilen - "
    "1, zeigt die letzte Zeile SAD3 (HFS S. 55-58)";
inline constexpr std::string_view priority_or =
    "priority-OR (MX = 3) ist beim S1D13700F01 reserviert (HFS S. 64), nur TM03 S. 37 beschreibt es";
inline constexpr std::string_view bytes_unit = " Bytes";
// "passt nicht in den Anzeigespeicher (Ebene 1: 9600 Bytes, Ebene 2: 9600
// Bytes, zusammen 19200 Bytes, Speicher 16384 Bytes)"; with a text layer
// the CGRAM's bytes after the layers' ("CGRAM: 800 Bytes, ").
inline constexpr std::string_view does_not_fit_head = "passt nicht in den Anzeigespeicher (";
inline constexpr std::string_view total_head = "zusammen ";
inline constexpr std::string_view memory_head = "Speicher ";
inline constexpr std::string_view cgram_head = "CGRAM: ";
// Beside the ROM the CGRAM lies no lower than 400h: "CGRAM ab Adresse 1024: 16 Bytes, ".
inline constexpr std::string_view cgram_at_head = "CGRAM ab Adresse ";

// --- a text file for a text layer (text_codes.h), after "Zeile N: " but the last ---
inline constexpr std::string_view text_bad_utf8 = "kein gueltiges UTF-8";
// "Zeile 3: 45 Zeichen, das Panel zeigt 40 je Zeile"
inline constexpr std::string_view text_line_middle = " Zeichen, das Panel zeigt ";
inline constexpr std::string_view text_line_tail = " je Zeile";
// "Zeile 16: das Panel zeigt nur 15 Textzeilen"
inline constexpr std::string_view text_lines_head = "das Panel zeigt nur ";
inline constexpr std::string_view text_lines_tail = " Textzeilen";
// "300 verschiedene Zeichen (mit dem Leerzeichen leerer Stellen), das CGRAM fasst 256"
inline constexpr std::string_view text_characters_tail =
    " verschiedene Zeichen (mit dem Leerzeichen leerer Stellen), das CGRAM fasst 256";

// A virtual screen's window (virtual_screen.h), one text per view_error.
inline constexpr std::string_view view_bad_screen =
    "virtueller Bildschirm ungueltig (1, 2 oder 4 Bit, 1 bis 3 Ebenen, mindestens so gross wie das Panel)";
inline constexpr std::string_view view_outside = "Ausschnitt reicht ueber den virtuellen Bildschirm hinaus";
inline constexpr std::string_view view_not_whole_character =
    "bei 2 und 4 Bit geht der Ausschnitt waagrecht nur in ganzen Zeichen (x ein Vielfaches von 8)";
inline constexpr std::string_view view_beyond_addresses = "Startadresse ueber FFFFh";
// The note on moving across at two and four bits.
inline constexpr std::string_view gray_across_note =
    "waagrechtes Rollen bei 2 und 4 Bit in ganzen Zeichen (8 Pixel) nach HFS S. 8 und S. 93; TM03 (S. 1) "
    "erlaubt bei diesen Tiefen keines";

}  // namespace screen_texts
