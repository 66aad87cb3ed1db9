#pragma once

// Every text the image export prints or writes, byte for byte. The console
// texts are single bytes: 0xFC is the u-umlaut of Windows-1252. "\n" becomes
// the platform's line end on the way out (CR LF on Windows).

#include "image/picture/picture.h"

#include <string_view>

namespace image_texts {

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

// The image array file and its progress.
inline constexpr std::string_view same_file = "  Fehler: Ausgabedatei waere die Bilddatei selbst\n";
inline constexpr std::string_view output_started = "\n\n  Ausgabe der Daten...";
inline constexpr std::string_view output_done = "...abgeschlossen\n";
inline constexpr std::string_view file_head = "\n\n  Bild-Array [] = {\n  ";
inline constexpr std::string_view height_note = ", /* height BMP file */\n  ";
inline constexpr std::string_view width_note = ", /* width BMP file */\n";
inline constexpr std::string_view data_head = "\n  /* eigentliche Image-Daten */\n\n  ";
inline constexpr std::string_view row_end = "\n  ";
inline constexpr std::string_view file_tail = "};\n";

// --- fitting the picture to the panel (s1dpack) ---
// Refusals of crop and resize, printed after "s1dpack: FILE: ", without a line
// end; the sizes go between head and tail as "640 x 480".
inline constexpr std::string_view crop_outside_head = "Ausschnitt liegt nicht im Bild (";
inline constexpr std::string_view crop_outside_tail = " Pixel)";
inline constexpr std::string_view too_large_head = "Ergebnis waere zu gross (";
inline constexpr std::string_view too_large_tail =
    " Pixel; hoechstens 65535 x 65535 und 134217728 Pixel insgesamt)";
static_assert(kMaxDimension == 65535 && kMaxPixels == 134217728, "too_large_tail names the limits");
inline constexpr std::string_view size_separator = " x ";
inline constexpr std::string_view resize_empty =
    "Skalieren braucht ein Bild und eine Zielgroesse von mindestens 1 x 1 Pixel";

// s1dpack's picture readers, one text per picture_error: short phrases in
// plain ASCII, without a line end, printed as "s1dpack: FILE: text".
inline constexpr std::string_view read_unknown_format = "Dateiformat unbekannt (weder BMP noch PNG noch GIF)";
inline constexpr std::string_view read_malformed = "Datei ist beschaedigt oder unvollstaendig";
inline constexpr std::string_view read_truncated = "Datei endet vor dem Ende der Palette oder der Bilddaten";
inline constexpr std::string_view read_palette_index = "Farbindex ausserhalb der Palette";
inline constexpr std::string_view read_invalid_masks =
    "Farbmasken ueberlappen, haben Luecken oder passen nicht zur Farbtiefe";
inline constexpr std::string_view read_unsupported_header = "BMP-Kopf dieser Groesse wird nicht unterstuetzt";
inline constexpr std::string_view read_unsupported_depth = "Farbtiefe wird nicht unterstuetzt";
inline constexpr std::string_view read_unsupported_compression = "Kompressionsart wird nicht unterstuetzt";
inline constexpr std::string_view read_embedded_jpeg = "BMP mit eingebettetem JPEG wird nicht unterstuetzt";
inline constexpr std::string_view read_embedded_png = "BMP mit eingebettetem PNG wird nicht unterstuetzt";
inline constexpr std::string_view read_huffman = "BMP mit Huffman-1D-Kompression wird nicht unterstuetzt";
inline constexpr std::string_view read_too_large = "Bild ist zu gross";
inline constexpr std::string_view read_out_of_memory = "nicht genug Speicher fuer das Bild";
// The limits of animations (decoded_animation.h).
inline constexpr std::string_view read_no_frames = "GIF enthaelt kein Bild";
inline constexpr std::string_view read_too_many_frames = "mehr als 1000 Bilder in der Animation";
inline constexpr std::string_view read_delay_too_long = "Anzeigedauer eines Bildes ueber 655,35 s";
inline constexpr std::string_view read_animation_too_large =
    "Animation ist zu gross (Breite x Hoehe x Bilder ueber 134217728 Pixel)";
static_assert(kMaxPixels == 134217728, "read_animation_too_large names the limit");
inline constexpr std::string_view read_frame_outside_screen =
    "Einzelbild ragt ueber den Bildschirm des GIFs hinaus";

}  // namespace image_texts
