#pragma once

// Every text the screen layout and the software controller print, byte for
// byte: short phrases in plain ASCII without a line end, printed as
// "s1dpack: FILE: text". Numbers go between the pieces as decimal digits
// (line numbers, bytes) or as "0x" and two hexadecimal digits (bytes of the
// bus).

#include <string_view>

namespace controller_texts {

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
inline constexpr std::string_view close = ")";
inline constexpr std::string_view bytes_unit = " Bytes";
// "passt nicht in den Anzeigespeicher (Ebene 1: 9600 Bytes, Ebene 2: 9600
// Bytes, zusammen 19200 Bytes, Speicher 16384 Bytes)"; with a text layer
// the CGRAM's bytes after the layers' ("CGRAM: 800 Bytes, ").
inline constexpr std::string_view does_not_fit_head = "passt nicht in den Anzeigespeicher (";
inline constexpr std::string_view layer_head = "Ebene ";
inline constexpr std::string_view colon = ": ";
inline constexpr std::string_view list_separator = ", ";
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

// --- the software controller, one text per bus_error, after "Zeile N: " ---
inline constexpr std::string_view line_head = "Zeile ";
inline constexpr std::string_view malformed_line =
    "Zeile ist keine von \"C XX\", \"D XX\", \"R 0\", \"R 1\", \"W N\"";
inline constexpr std::string_view unknown_command_head = "unbekannter Befehl ";
inline constexpr std::string_view too_many_head = "zu viele Parameter fuer Befehl ";
inline constexpr std::string_view too_few_head = "zu wenige Parameter fuer Befehl ";
inline constexpr std::string_view expected_head = " (erwartet ";
inline constexpr std::string_view got_head = ", erhalten ";
inline constexpr std::string_view data_without_command = "Datenbyte vor dem ersten Befehl";
inline constexpr std::string_view write_outside_head = "Schreiben ausserhalb des Anzeigespeichers (Adresse ";
// What the screen cannot show, without a line number.
inline constexpr std::string_view no_system_set = "kein SYSTEM SET gesendet";
inline constexpr std::string_view gray_text = "Textebene bei 2 und 4 Bit je Pixel wird nicht nachgebildet";
inline constexpr std::string_view screen_gray_layers =
    "bei 2 und 4 Bit je Pixel mehr als eine Ebene eingeschaltet";
inline constexpr std::string_view bad_grayscale = "GRAYSCALE mit reserviertem Wert 3";
inline constexpr std::string_view two_panels = "Ansteuerung zweier Panels (W/S = 1) wird nicht nachgebildet";
inline constexpr std::string_view hex_prefix = "0x";

// --- the software controller's notes (s1dpack: FILE: Hinweis: ...) ---
// After a line's "Zeile N: ": "zu wenige Parameter fuer Befehl 0x40 (erwartet
// 8, erhalten 7); es gelten die vollstaendig gesendeten Felder"
inline constexpr std::string_view cut_short_tail = "; es gelten die vollstaendig gesendeten Felder";
// "RESET# nur 0 ms low (mindestens 1 ms, HFS Tbl. 7-2 S. 25)"
inline constexpr std::string_view reset_short_head = "RESET# nur ";
inline constexpr std::string_view reset_short_tail = " ms low (mindestens 1 ms, HFS Tbl. 7-2 S. 25)";
// "erster Befehl 2 ms nach dem Loslassen von RESET# (mindestens 3 ms, HFS Tbl. 7-2 S. 25)"
inline constexpr std::string_view first_command_head = "erster Befehl ";
inline constexpr std::string_view first_command_tail =
    " ms nach dem Loslassen von RESET# (mindestens 3 ms, HFS Tbl. 7-2 S. 25)";
inline constexpr std::string_view written_in_reset =
    "Bytes bei RESET# low ignoriert der Controller (auch die folgenden bis RESET# high)";
// "SYSTEM SET: TC/R = 0x05 kleiner als C/R + 2 = 0x07 (HFS S. 50) und C/R + 4 (TM03 S. 23)"
inline constexpr std::string_view tcr_head = "SYSTEM SET: TC/R = ";
inline constexpr std::string_view tcr_below_hfs_middle = " kleiner als C/R + 2 = ";
inline constexpr std::string_view tcr_below_hfs_tail = " (HFS S. 50) und C/R + 4 (TM03 S. 23)";
// "SYSTEM SET: TC/R = 0x08 kleiner als C/R + 4 = 0x09 (TM03 S. 23; das HFS verlangt C/R + 2, S. 50)"
inline constexpr std::string_view tcr_below_tm03_middle = " kleiner als C/R + 4 = ";
inline constexpr std::string_view tcr_below_tm03_tail = " (TM03 S. 23; das HFS verlangt C/R + 2, S. 50)";
inline constexpr std::string_view p1_bit4_clear =
    "SYSTEM SET: P1 Bit 4 = 0, die Beispiele von HFS und TM03 setzen es auf 1";
// "SYSTEM SET: C/R = 0xF0, mehr als 240 Bytes je Zeile (hoechstens 0xEF, HFS S. 50)"
inline constexpr std::string_view cr_head = "SYSTEM SET: C/R = ";
inline constexpr std::string_view cr_tail = ", mehr als 240 Bytes je Zeile (hoechstens 0xEF, HFS S. 50)";
// "SYSTEM SET: AP = 0x8000, mehr als 0x7FFF (HFS S. 51)"
inline constexpr std::string_view ap_head = "SYSTEM SET: AP = ";
inline constexpr std::string_view ap_tail = ", mehr als 0x7FFF (HFS S. 51)";
// The screen, without a line.
// "die Anzeige ist am Ende aus (seit Zeile 40): das Bild zeigt nur Hintergrund",
// "(kein DISP ON)" when it was never on
inline constexpr std::string_view display_off_head = "die Anzeige ist am Ende aus (";
inline constexpr std::string_view display_off_since = "seit Zeile ";
inline constexpr std::string_view display_never_on = "kein DISP ON";
inline constexpr std::string_view background_tail = "): das Bild zeigt nur Hintergrund";
// "der Controller ist am Ende im Energiesparmodus (POWER SAVE in Zeile 7): das Bild zeigt nur Hintergrund"
inline constexpr std::string_view power_save_head =
    "der Controller ist am Ende im Energiesparmodus (POWER SAVE in Zeile ";
// "HDOT SCR = 3 bei 2 und 4 Bit je Pixel nicht angewandt (das HFS verlangt 0, S. 69)"
inline constexpr std::string_view hdot_head = "HDOT SCR = ";
inline constexpr std::string_view hdot_gray_tail =
    " bei 2 und 4 Bit je Pixel nicht angewandt (das HFS verlangt 0, S. 69)";
inline constexpr std::string_view hdot_narrow_tail =
    " nicht angewandt: eine Zeile von 1 Byte laesst keins zum Schieben (C/R = sichtbare Bytes + 1, HFS S. "
    "66)";
// "Ebene 1: 397 angezeigte Bytes nie geschrieben (das erste an Adresse 320)"
inline constexpr std::string_view unwritten_middle =
    " angezeigte Bytes nie geschrieben (das erste an Adresse ";
inline constexpr std::string_view unwritten_cgram_head = "CGRAM: ";
// "12 Textzellen mit Codes des eingebauten Zeichen-ROM nicht gezeichnet: 0x41, 0x42"
inline constexpr std::string_view rom_cells_middle =
    " Textzellen mit Codes des eingebauten Zeichen-ROM nicht gezeichnet: ";
inline constexpr std::string_view more_codes = ", ...";
// "Text mit M0 = 1 aus dem CGRAM an SAG = 0x0400: das HFS verlangt dann SAG = 0 (S. 99)"
inline constexpr std::string_view sag_head = "Text mit M0 = 1 aus dem CGRAM an SAG = ";
inline constexpr std::string_view sag_tail = ": das HFS verlangt dann SAG = 0 (S. 99)";
// "5 weitere Hinweise nicht gezeigt"
inline constexpr std::string_view notes_left_out_tail = " weitere Hinweise nicht gezeigt";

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

}  // namespace controller_texts
