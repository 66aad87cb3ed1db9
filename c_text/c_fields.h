#pragma once

// The names the C pairs of s1dpack give the firmware: each macro is the
// array's name in upper case, '_' and a field (LOGO_WIDTH), written by the
// image and font writers and read back by decode, so both take them from
// here. Plane arrays are the array's name, "_plane" and the plane's number.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace c_fields {

/// The macro after each array's declarator that places it (PROGMEM, a
/// section); empty unless the firmware defines it.
inline constexpr std::string_view storage = "S1DPACK_STORAGE";

// The hash of a header's own text, which its source checks (c_text/c_pair.h).
inline constexpr std::string_view header_hash = "HEADER_HASH";

// A picture's size and format.
inline constexpr std::string_view width = "WIDTH";
inline constexpr std::string_view height = "HEIGHT";
inline constexpr std::string_view row_bytes = "ROW_BYTES";      // the stride: bytes from a row to the next
inline constexpr std::string_view plane_bytes = "PLANE_BYTES";  // likewise, of each plane
inline constexpr std::string_view levels = "LEVELS";
inline constexpr std::string_view bpp = "BPP";  // written at 1 and 4 bits a pixel; absent, 2
inline constexpr std::string_view plane_array = "_plane";

// A font's characters and cells.
inline constexpr std::string_view first_char = "FIRST_CHAR";
inline constexpr std::string_view last_char = "LAST_CHAR";
inline constexpr std::string_view glyph_count = "GLYPH_COUNT";
inline constexpr std::string_view glyph_width = "GLYPH_WIDTH";
inline constexpr std::string_view glyph_height = "GLYPH_HEIGHT";
inline constexpr std::string_view glyph_bytes = "GLYPH_BYTES";
inline constexpr std::string_view line_height = "LINE_HEIGHT";
inline constexpr std::string_view ascent = "ASCENT";
inline constexpr std::string_view data_bytes = "DATA_BYTES";
inline constexpr std::string_view first_code = "FIRST_CODE";  // a CGRAM font: the code of glyph 0

// Compressed data: the scheme, and the sizes decoded and compressed.
inline constexpr std::string_view compression = "COMPRESSION";
inline constexpr std::string_view bytes = "BYTES";
inline constexpr std::string_view compressed_bytes = "COMPRESSED_BYTES";
// The CRC-16 of the decoded bytes (s1dpack_crc16_update of s1dpack/unpack.h).
inline constexpr std::string_view crc16 = "CRC16";

// A screen of layers: its memory map, the start-up list and the layers'
// arrays, NAME_init and NAME_layer1 .. NAME_layer3 (compressed, each of
// NAME_LAYER1_COMPRESSED_BYTES ...).
inline constexpr std::string_view ap = "AP";  // bytes from one row of a layer to the next
inline constexpr std::string_view layers = "LAYERS";
inline constexpr std::array<std::string_view, 3> sad = {"SAD1", "SAD2", "SAD3"};  // each layer's start
inline constexpr std::string_view vram_bytes = "VRAM_BYTES";  // display memory used, from address 0
inline constexpr std::string_view init_bytes = "INIT_BYTES";
inline constexpr std::string_view init_array = "_init";
inline constexpr std::string_view display_on_bytes = "DISPLAY_ON_BYTES";
inline constexpr std::string_view display_on_array = "_display_on";
inline constexpr std::string_view layer_array = "_layer";  // then the layer's number
// Each layer's bytes: NAME_LAYER1_BYTES ... (LAYER, the number, BYTES).
inline constexpr std::string_view layer_head = "LAYER";
inline constexpr std::string_view bytes_tail = "_BYTES";
// A plain layer over 32767 bytes (avr-gcc's largest object) as parts of
// NAME_LAYER_PART_BYTES, the last one shorter: NAME_LAYER1_PARTS arrays
// NAME_layer1_part1 ..., written one after another from the layer's SAD.
inline constexpr std::string_view layer_part_bytes = "LAYER_PART_BYTES";
inline constexpr std::string_view parts = "PARTS";       // NAME_LAYER1_PARTS
inline constexpr std::string_view part_array = "_part";  // then the part's number
// A text layer 1: the character-generator RAM, written at CGRAM_ADDRESS.
inline constexpr std::string_view cgram_address = "CGRAM_ADDRESS";
inline constexpr std::string_view cgram_bytes = "CGRAM_BYTES";
inline constexpr std::string_view cgram_array = "_cgram";
// A virtual screen: its pixels, the view at start, SCROLL's SL1 and SL2, and
// the initializer of the driver's s1d13700_view.
inline constexpr std::string_view virtual_width = "VIRTUAL_WIDTH";
inline constexpr std::string_view virtual_height = "VIRTUAL_HEIGHT";
inline constexpr std::string_view view_x = "VIEW_X";
inline constexpr std::string_view view_y = "VIEW_Y";
inline constexpr std::string_view sl1 = "SL1";
inline constexpr std::string_view sl2 = "SL2";
inline constexpr std::string_view view_init = "VIEW_INIT";

/// "LAYER2_BYTES": the field of layer `layer` (0 for the first).
inline std::string layer_bytes_field(std::size_t layer)
{
    return std::string(layer_head) + std::to_string(layer + 1) + std::string(bytes_tail);
}

/// The macro of `field` for the upper-case name `prefix`: PREFIX_FIELD.
inline std::string macro_of(std::string_view prefix, std::string_view field)
{
    std::string name(prefix);
    name += '_';
    name += field;
    return name;
}

/// True when `name` is the macro of `field` for some prefix.
inline bool is_macro_of(std::string_view name, std::string_view field)
{
    return name.size() > field.size() + 1 && name.substr(name.size() - field.size()) == field &&
           name[name.size() - field.size() - 1] == '_';
}

}  // namespace c_fields
