#pragma once

// The command line of s1dpack: declared once with CLI11, read into one plain
// struct for the command given. Values are checked here with our own
// messages; CLI11 sees only the shape of the command line, and none of its
// texts reaches the user.

#include "anim/anim_data.h"
#include "capture/capture_pins.h"
#include "compress/compression.h"
#include "controller/commands.h"
#include "controller/composition.h"
#include "image/convert_job.h"
#include "image/layout/layouts.h"
#include "image/steps/dither.h"
#include "image/steps/gamma.h"
#include "image/steps/transform.h"
#include "screen/screen_layout.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// A font's outputs: bdf writes the glyphs for a font editor.
enum class font_format { array, c, bdf };

/// The steps a picture takes to the panel's levels, the same for every
/// command that converts pictures (image, and each layer of a screen):
/// declared and checked once (cli/options/option_parsing.h).
struct picture_options {
    unsigned levels = 4;  // 2, 3 or 4; 2 at 1 bit a pixel, 16 at 4
    // Bits a pixel (1, 2 or 4), planes, invert (set bits dark, as the menu
    // writes them) and the stride (0: the row's own bytes). A screen lays
    // out its layers itself: it takes only the bits a pixel and invert.
    panel_format format;
    std::uint8_t background = 255;  // what transparent pixels are put onto: white or black
    transform_steps transforms;     // crop, resize or fit, rotate, flip; padded with the background
    bool negate = false;            // 255 - Y before the levels
    std::uint32_t gamma_hundredths = kGammaNeutralHundredths;
    dither_mode dither = dither_mode::none;
};

/// Puts `picture`'s steps into a job of the core: a picture's convert_job
/// or an animation's anim_job, which name them alike.
template <typename Job>
void put_picture_steps(Job& job, const picture_options& picture)
{
    job.background = picture.background;
    job.picture_steps = picture.transforms;
    job.luminance = {picture.negate, picture.gamma_hundredths};
    job.levels = {picture.levels, picture.dither, picture.format};
}

/// The picture steps at 1 bit a pixel, with its 2 levels.
inline picture_options one_bit_picture()
{
    picture_options picture;
    picture.format.bits_per_pixel = 1;
    picture.levels = 2;
    return picture;
}

/// image: pictures into the panel's data.
struct image_options {
    std::vector<std::string> inputs;  // the pictures, "-" for standard input
    picture_options picture;          // 2 bits a pixel, 4 levels, packed, no stride
    data_format format = data_format::array_text;
    std::optional<std::string> output;   // "-" for standard output
    std::optional<std::string> name;     // the C symbol
    std::optional<std::string> preview;  // a PNG of what the panel shows; a directory for several
    unsigned preview_scale = 1;
    compression compress = compression::none;  // -f c and bin: the bytes compressed
    bool names = false;                        // --names: the C pair's names printed, nothing written
};

/// font: the built-in font, or a font file of the user's, into its array or C data.
struct font_options {
    unsigned levels = 4;  // --ttf: 2 or 4; 2 at --bpp 1, 16 at --bpp 4
    unsigned bits_per_pixel = 2;
    font_format format = font_format::array;
    std::optional<std::string> output;
    std::optional<std::string> name;
    std::optional<std::string> bdf;
    std::optional<std::string> ttf;
    std::int32_t size = 0;  // --ttf: pixel height
    std::string chars = "32-122";
    bool missing_blank = false;
    std::int32_t cell_width = 0;  // 0: the font's box
    std::int32_t cell_height = 0;
    bool clip = false;
    bool proportional = false;
    compression compress = compression::none;  // -f c: the glyph bytes as one compressed stream
    std::int32_t cgram_rows = 0;               // --cgram: characters 8 wide and 8 or 16 rows; 0: none
    std::size_t first_code = 0;                // --cgram: the character code of the first glyph
    bool names = false;                        // --names: the C pair's names printed, nothing written
    bool beside_rom = false;                   // --cgram 8x8 --beside-rom: codes 80h.., E0h.. (M0 = 0)
};

/// decode: one output of the tools back into a PNG, or with --commands a
/// log of a firmware's bus writes shown as the panel shows them.
struct decode_options {
    std::vector<std::string> inputs;                        // exactly one
    bool commands = false;                                  // the input is a bus log
    std::uint32_t memory_bytes = s1d::kDisplayMemoryBytes;  // --commands: the display memory
    std::uint32_t panel_width = 0;                          // --commands: the panel, when narrower or lower
    std::uint32_t panel_height = 0;                         //   than what the controller drives; 0: as driven
    bool strict = false;                                    // --strict: a note fails the run (exit 1)
    std::string frames;                                     // --frames DIR: the scrolling's frames; "": none
    std::string output;
    unsigned preview_scale = 1;
    std::optional<std::uint32_t> width;  // the size of a bin input
    std::optional<std::uint32_t> height;
    panel_format layout;          // of the input
    std::int32_t cell_width = 0;  // a font array's cell; 0: the menu's font
    std::int32_t cell_height = 0;
    compression compress = compression::none;  // of a bin input
    // --capture FILE: a logic analyser's capture of the bus (VCD or .sr)
    // instead of a bus log, read with these pins, bus and clock.
    bool capture = false;
    bus_mode bus = bus_mode::i8080;
    std::vector<pin_choice> pins;
    std::optional<std::uint32_t> clock_khz;  // --clock MHZ: the timing rules in Ts
    std::optional<std::string> log_out;      // the bus log the capture shows
};

/// screen: one to three pictures as the layers of a panel's screen, with
/// the controller's start-up list.
struct screen_options {
    std::uint32_t width = 0;  // --panel WxH
    std::uint32_t height = 0;
    std::vector<std::string>
        layers;          // --layer1 .. --layer3, "-" for standard input; with text1 the text first
    bool text1 = false;  // layer 1 is text from the UTF-8 file layers[0] (--text1)
    enum class text_font { builtin, bdf, ttf } font_kind = text_font::builtin;
    std::string text_font_file;                   // --text-font FILE.bdf|FILE.ttf
    std::int32_t text_size = 0;                   // --text-size: the TrueType font's pixel height
    std::uint32_t text_cell_height = 8;           // --cgram 8x8 or 8x16
    bool missing_blank = false;                   // --missing blank: a character the font lacks shows empty
    picture_options picture = one_bit_picture();  // the controller's mode after reset
    composition mix = composition::or_mix;
    std::uint32_t memory_bytes = 32768;
    std::optional<unsigned> tcr;
    std::optional<std::uint32_t> clock_khz;  // --clock MHZ
    unsigned clock_divisor = 4;              // --clock-div
    std::optional<double> frame_rate;        // --frame-rate HZ
    std::optional<std::uint32_t> stride;
    std::optional<virtual_request> virtual_size;  // --virtual WxH with --view X,Y
    data_format format = data_format::c_source;   // c or bin
    std::optional<std::string> output;
    std::optional<std::string> name;
    std::optional<std::string> preview;
    unsigned preview_scale = 1;
    compression compress = compression::none;
    bool names = false;  // --names: the C pair's names printed, nothing written
};

/// anim: an animated GIF, or pictures each one frame, as the frames of one
/// graphics layer, flipped in the display memory or streamed as changes.
struct anim_options {
    std::uint32_t width = 0;  // --panel WxH
    std::uint32_t height = 0;
    std::vector<std::string> inputs;  // one GIF, or pictures; "-" for standard input
    anim_mode_choice mode = anim_mode_choice::automatic;
    std::optional<std::uint32_t> delay_ms;        // --delay MS: every frame's
    picture_options picture = one_bit_picture();  // as a screen's layer
    std::uint32_t memory_bytes = 32768;
    std::optional<unsigned> tcr;
    std::optional<std::uint32_t> clock_khz;
    unsigned clock_divisor = 4;
    std::optional<double> frame_rate;
    data_format format = data_format::c_source;  // c or bin
    std::optional<std::string> output;
    std::optional<std::string> name;
    std::optional<std::string> preview;  // an APNG of what the panel shows
    unsigned preview_scale = 1;
    compression compress = compression::none;
    bool names = false;
};

/// The options of the command given.
using command_options =
    std::variant<image_options, font_options, decode_options, screen_options, anim_options>;

/// What the command line asks for: options to run with, or a text to print
/// and an exit status (help and version: 0; a usage error: 2).
struct parsed_command_line {
    std::optional<command_options> run;
    int exit_status = 0;
    std::string out_text;  // for standard output
    std::string err_text;  // for standard error
};

/// Reads `args`, the arguments after the program name.
parsed_command_line parse_command_line(std::span<const std::string> args);

/// The commands' names, as typed.
inline constexpr std::string_view kImageCommand = "image";
inline constexpr std::string_view kFontCommand = "font";
inline constexpr std::string_view kDecodeCommand = "decode";
inline constexpr std::string_view kScreenCommand = "screen";
inline constexpr std::string_view kAnimCommand = "anim";

constexpr std::string_view command_name(const image_options&)
{
    return kImageCommand;
}
constexpr std::string_view command_name(const font_options&)
{
    return kFontCommand;
}
constexpr std::string_view command_name(const decode_options&)
{
    return kDecodeCommand;
}
constexpr std::string_view command_name(const screen_options&)
{
    return kScreenCommand;
}
constexpr std::string_view command_name(const anim_options&)
{
    return kAnimCommand;
}

/// The usage error message: "s1dpack: TEXT" and the pointer to --help, the
/// help of `command` when one was given ("s1dpack image --help").
std::string usage_error_text(const std::string& text, std::string_view command = {});
