#pragma once

// A screen's C pair (screen/screen_source.h): its header's NAME_LAYERS
// beside NAME_AP and the sizes of its start-up lists, layers and CGRAM, as
// unsigned constants; its source's arrays of those; shown as the
// controller in software shows the layers after the start-up list.

#include "compress/compression.h"
#include "decode/c_header.h"
#include "decode/c_tokens.h"
#include "decode/decoded_levels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The screen's header: NAME_LAYERS beside NAME_AP. Its numbers are
// unsigned constants ("240u").
struct screen_sizes {
    std::string prefix;
    std::uint32_t width = 0, height = 0, bits_per_pixel = 1, layers = 0, init_bytes = 0;
    std::uint32_t display_on_bytes = 0;  // 0: an older pair, whose start-up list turns the display on
    std::array<std::uint32_t, 3> sad{};
    bool streams = false;                  // each layer one stream (a COMPRESSION given)
    std::array<compression, 3> schemes{};  // each layer's
    std::array<std::uint32_t, 3> layer_bytes{};
    std::array<std::uint32_t, 3> parts{};  // 1, or a plain layer's parts
    std::uint32_t part_bytes = 0;
    std::array<std::uint32_t, 3> stream_bytes{};
    // A text layer 1 (NAME_CGRAM_ADDRESS given): the CGRAM written there.
    bool text1 = false;
    std::uint32_t cgram_address = 0, cgram_bytes = 0;
};

// The prefix of a screen's header: NAME of NAME_LAYERS beside NAME_AP.
std::optional<std::string> screen_prefix(const c_macros& macros);

// The sizes the screen's header gives.
std::optional<decoded_levels> screen_sizes_of(const c_macros& macros, const std::string& prefix,
                                              screen_sizes& sizes);

// What the panel shows of the screen whose arrays the source holds.
decoded_levels c_screen(token_window& t, const screen_sizes& sizes);
