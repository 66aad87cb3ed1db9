#pragma once

// What the datasheet calls each command (HFS Tbl 11-1 p.70) and each of
// its parameter bytes, for tools that show a bus to a person (the sigrok
// decoder's lists.py is generated from here and commands.h). A field of
// two bytes is named twice, "SAD1 L" then "SAD1 H", low byte first (HFS
// p.55-58); a byte of several fields names them all.

#include "controller/commands.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace s1d {

struct command_name {
    std::uint8_t code;
    std::string_view name;
    std::array<std::string_view, 10> fields;  // as many as parameter_count(code)
};

inline constexpr command_name kCommandNames[] = {
    // HFS p.45-51
    {kSystemSet, "SYSTEM SET", {"P1 M0 M2 W/S IV", "P2 FX WF", "FY", "C/R", "TC/R", "L/F", "AP L", "AP H"}},
    {kMemoryWrite, "MWRITE", {}},
    {kMemoryRead, "MREAD", {}},
    // HFS p.55-58
    {kScroll,
     "SCROLL",
     {"SAD1 L", "SAD1 H", "SL1", "SAD2 L", "SAD2 H", "SL2", "SAD3 L", "SAD3 H", "SAD4 L", "SAD4 H"}},
    {kCursorWrite, "CSRW", {"CSR L", "CSR H"}},
    {kCursorRead, "CSRR", {}},
    // HFS p.62
    {kCursorRight, "CSRDIR right", {}},
    {kCursorLeft, "CSRDIR left", {}},
    {kCursorUp, "CSRDIR up", {}},
    {kCursorDown, "CSRDIR down", {}},
    {kSleepIn, "POWER SAVE", {}},
    // HFS p.53-54
    {kDisplayOff, "DISP OFF", {"FC FP1 FP2 FP3"}},
    {kDisplayOn, "DISP ON", {"FC FP1 FP2 FP3"}},
    {kHdotScroll, "HDOT SCR", {"HDOT"}},
    // HFS p.63-64
    {kOverlay, "OVLAY", {"MX DM1 DM2 OV"}},
    {kCgramAddress, "CGRAM ADR", {"SAG L", "SAG H"}},
    // HFS p.61
    {kCursorForm, "CSRFORM", {"CRX", "CRY CM"}},
    {kGrayscale, "GRAYSCALE", {"BPP"}},
};

/// OVLAY's MX, by its value (HFS p.63-64; 3 is reserved in the HFS, the
/// TM03's prioritized OR).
inline constexpr std::array<std::string_view, 4> kOverlayMixNames{"OR", "(L1 XOR L2) OR L3",
                                                                  "(L1 AND L2) OR L3", "POR"};

constexpr bool names_match_counts()
{
    for (const command_name& command : kCommandNames) {
        int fields = 0;
        while (fields < 10 && !command.fields[static_cast<std::size_t>(fields)].empty()) ++fields;
        const int count = parameter_count(command.code);
        if (fields != (count == kAnyParameters ? 0 : count)) return false;
    }
    return true;
}
static_assert(names_match_counts(), "every parameter of a command has its field's name");

}  // namespace s1d
