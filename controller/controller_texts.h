#pragma once

// Every text the software controller prints, byte for byte: short phrases in plain ASCII without a line end,
// printed as "s1dpack: FILE: text". Numbers go between the pieces as decimal digits (line numbers, bytes) or
// as "0x" and two hexadecimal digits (bytes of the bus).

#include <string_view>

namespace controller_texts {

// Phrases the screen's texts share (screen/screen_texts.h).
inline constexpr std::string_view close = ")";
inline constexpr std::string_view layer_head = "Ebene ";
inline constexpr std::string_view colon = ": ";
inline constexpr std::string_view list_separator = ", ";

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
}  // namespace controller_texts
