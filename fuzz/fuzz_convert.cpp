// The picture half of the image export, with the fuzz input as the BMP file
// that convert_bmp would read from disk, loaded both from memory and from a
// file. Accepted pictures go through
// the levels, the packing and the array file, and the file is compared with
// one built here straight from the levels by the documented packing rule, so
// a packer that lets its writes overtake its reads, or a writer that drops or
// repeats a cell, is a finding too and not only a memory error.
//
// The gray choice is the input size mod 3: trailing bytes after the last row
// do not change the picture, so the fuzzer reaches every choice for any
// picture by growing it, and every seed stays a plain BMP file.

#include "fuzz/scratch_dir.h"
#include "image/formats/load_bmp.h"
#include "image/layout/pack.h"
#include "image/layout/write_image_array.h"
#include "image/picture/image_texts.h"
#include "image/steps/dither.h"
#include "image/steps/quantise_levels.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_convert: %s\n", what);
    std::abort();
}

void check_loaded(const bmp_picture& picture)
{
    if (picture.width > kMaxDimension || picture.height > kMaxDimension) fail("dimension over the limit");
    if (picture.pixel_array.size() != std::size_t{picture.width} * picture.height) fail("pixel array size");
}

// Choice 0 knows only black and white, choice 1 has no level 2.
void check_levels(std::span<const std::uint16_t> cells, unsigned choice)
{
    constexpr unsigned allowed[] = {0b1001, 0b1011, 0b1111};
    for (const std::uint16_t cell : cells) {
        if (cell > 3 || (allowed[choice] >> cell & 1u) == 0) fail("level not possible for the choice");
    }
}

void put_inverted(std::string& text, unsigned byte)
{
    char number[8];
    const int length = std::snprintf(number, sizeof number, "%#x, ", 255 - byte);
    text.append(number, static_cast<std::size_t>(length));
}

// The array file for these levels: four pixels per byte, leftmost in the
// high bits, a two-pixel tail padded with level 3, every byte inverted.
std::string expected_file(std::span<const std::uint16_t> levels, std::uint32_t width, std::uint32_t height)
{
    std::string text(image_texts::file_head);
    text += std::to_string(height);
    text += image_texts::height_note;
    text += std::to_string(width);
    text += image_texts::width_note;
    text += image_texts::data_head;
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint16_t* p = levels.data() + std::size_t{row} * width;
        std::uint32_t column = 0;
        for (; column + 4 <= width; column += 4) {
            put_inverted(text, p[column] * 64u + p[column + 1] * 16u + p[column + 2] * 4u + p[column + 3]);
        }
        if (column < width) put_inverted(text, p[column] * 64u + p[column + 1] * 16u + 0x0Fu);
        text += image_texts::row_end;
    }
    text += image_texts::file_tail;
    return text;
}

std::string file_text(const std::string& name)
{
    std::string text;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return text;
    char block[64 * 1024];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    std::fclose(file);
    return text;
}

void convert_and_check(const bmp_picture& picture, unsigned choice, const std::string& output_name)
{
    check_loaded(picture);
    std::vector<std::uint16_t> cells(picture.pixel_array.begin(), picture.pixel_array.end());
    quantise_levels(cells, choice);
    check_levels(cells, choice);
    if (!packable_width(picture.width)) return;

    const std::vector<std::uint16_t> levels = cells;
    pack_rows_in_place(cells, picture.width, picture.height, kLevelBits, kFillLevel);
    std::ostringstream console;
    write_image_array(console, cells, static_cast<std::uint16_t>(picture.height),
                      static_cast<std::uint16_t>(picture.width), output_name);
    if (console.str().find(image_texts::output_done) == std::string::npos) fail("array file not written");
    if (file_text(output_name) != expected_file(levels, picture.width, picture.height)) {
        fail("array file differs from the levels");
    }
}

// The tool reads pictures from files in blocks; that must give exactly what
// loading the same bytes from memory gives, refusals included.
void check_file_reading(const std::uint8_t* data, std::size_t size, const bmp_picture& from_memory,
                        const std::string& input_name)
{
    std::FILE* file = std::fopen(input_name.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        fail("cannot write the input file");
    }
    const bmp_picture from_file = load_bmp_file(input_name);
    if (from_file.error != from_memory.error || from_file.width != from_memory.width ||
        from_file.height != from_memory.height || from_file.pixel_array != from_memory.pixel_array) {
        fail("reading the file differs from loading it from memory");
    }
}

// s1dpack dithers a picture as its rows are read, each band on the thread
// that dithers it: that must give the levels of the loaded picture.
void check_dithering_as_read(const bmp_picture& loaded, const bmp_rows& rows, unsigned choice)
{
    const dither_mode mode = choice == 0   ? dither_mode::floyd_steinberg
                             : choice == 1 ? dither_mode::atkinson
                                           : dither_mode::bayer;
    const std::uint32_t width = loaded.width, height = loaded.height;
    std::vector<std::uint16_t> expected(loaded.pixel_array.begin(), loaded.pixel_array.end());
    dither_levels(expected, width, height, 4, mode);
    std::vector<std::uint16_t> cells(expected.size());
    const bool read = dither_levels_as_filled(
        cells, width, height, 4, mode,
        [&](std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& scratch) {
            return read_luminance_cells(rows, first, count,
                                        std::span(cells).subspan(std::size_t{first} * width), scratch);
        });
    if (!read || cells != expected) fail("dithering as the rows are read differs from the loaded picture's");
}

// s1dpack writes the same text straight from the file, rows read where they
// are needed: it must refuse what the loader refuses and otherwise give the
// text of the loaded picture.
void check_streaming(const bmp_picture& loaded, unsigned choice, const std::string& input_name,
                     const std::string& output_name)
{
    if (loaded.error == bmp_error::out_of_memory) return;  // streaming holds no picture
    std::FILE* input = std::fopen(input_name.c_str(), "rb");
    if (input == nullptr) fail("cannot open the input file");
    std::fseek(input, 0, SEEK_END);
    const bmp_rows rows = open_bmp_rows(input, static_cast<std::uint64_t>(std::ftell(input)));
    const bool refused = rows.layout.error != bmp_error::none;
    if (refused != (loaded.error != bmp_error::none)) fail("streaming refuses otherwise than loading");
    if (refused || !packable_width(loaded.width)) {
        std::fclose(input);
        return;
    }
    std::FILE* out = std::fopen(output_name.c_str(), "w");
    if (out == nullptr) fail("cannot open the streamed output");
    text_writer writer(out);
    const bool read = put_image_array_of_rows(
        writer, static_cast<std::uint16_t>(loaded.height), static_cast<std::uint16_t>(loaded.width), choice,
        [&](std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& scratch) {
            return read_luminance_rows(rows, first, count, scratch);
        });
    if (!writer.finish() || std::fclose(out) != 0 || !read || !ends_at_size(rows)) fail("streaming failed");
    check_dithering_as_read(loaded, rows, choice);
    std::fclose(input);
    const std::string streamed = file_text(output_name);
    std::ostringstream console;
    write_image_array_of_luminance(console, loaded.pixel_array, static_cast<std::uint16_t>(loaded.height),
                                   static_cast<std::uint16_t>(loaded.width), choice, output_name);
    if (file_text(output_name) != streamed) fail("streamed text differs from the loaded picture's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path scratch = make_scratch_dir();
    static const std::string input_name = (scratch / "picture.bmp").string();
    static const std::string output_name = (scratch / "picture.c").string();
    bmp_picture picture = load_bmp({data, size});
    check_file_reading(data, size, picture, input_name);
    check_streaming(picture, static_cast<unsigned>(size % 3), input_name, output_name);
    if (picture.error == bmp_error::none)
        convert_and_check(picture, static_cast<unsigned>(size % 3), output_name);
    return 0;
}
