#pragma once

// The German texts of the animations' refusals and notes, for
// "s1dpack: FILE: text" (plain ASCII, as every text of s1dpack).

#include <string_view>

namespace anim_texts {

// "Bild 2: " before what failed of a frame.
inline constexpr std::string_view frame_label = "Bild ";
inline constexpr std::string_view larger_head = "groesser als das Panel (";
inline constexpr std::string_view panel_head = " Pixel, Panel ";
inline constexpr std::string_view pixels_tail = " Pixel)";
// "1001 Bilder, hoechstens 1000".
inline constexpr std::string_view too_many_head = "zu viele Bilder: ";
inline constexpr std::string_view too_many_tail = ", hoechstens 1000";
// "passt nicht zum Blaettern: 3 Bilder x 9600 Bytes = 28800 Bytes, Anzeigespeicher 16384 Bytes
// (--mode stream speichert nur die Aenderungen)".
inline constexpr std::string_view flip_head = "passt nicht zum Blaettern: ";
inline constexpr std::string_view flip_frames = " Bilder x ";
inline constexpr std::string_view flip_equals = " Bytes = ";
inline constexpr std::string_view flip_memory = " Bytes, Anzeigespeicher ";
inline constexpr std::string_view flip_tail = " Bytes (--mode stream speichert nur die Aenderungen)";
// "zwei Seiten (2 x 19200 Bytes) passen nicht in den Anzeigespeicher (32768 Bytes): eine Seite, ...".
inline constexpr std::string_view one_page_head = "zwei Seiten (2 x ";
inline constexpr std::string_view one_page_memory = " Bytes) passen nicht in den Anzeigespeicher (";
inline constexpr std::string_view one_page_tail =
    " Bytes): eine Seite, das Bild kann reissen, solange ein Bild geschrieben wird";
inline constexpr std::string_view damaged = "Animationsdaten beschaedigt";
inline constexpr std::string_view taller_than_scroll =
    "eine Animation hat hoechstens 255 Zeilen (SL1 eines Blocks)";

}  // namespace anim_texts
