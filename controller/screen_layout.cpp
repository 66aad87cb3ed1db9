/*
 * Turns a screen request into a map of the controller's display memory and the commented command
 * bytes that set the controller up. plan_screen checks the request first, then places the layers
 * and the CGRAM by a running total, and writes the command list only once that total is known to
 * fit. display_memory fills an image of the memory from that map, and screen_of_memory reads such
 * an image back into the picture the panel would show. Both rely on a layout that plan_screen
 * accepted, because they divide by its row sizes and index by its addresses. layout_error_text
 * words a refusal from the same result and request.
 */
#include "controller/screen_layout.h"

#include "controller/commands.h"
#include "controller/controller_texts.h"
#include "image/layout/pack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Graphics layers use no character generator, but SYSTEM SET still takes a
// cell: 8 x 8 pixels (FX = FY = 7), as the drivers [V][G] of commands.h set.
// A text layer's cells are 8 wide too, and 8 or 16 high.
constexpr std::uint8_t kCellWidthMinusOne = 7;
constexpr std::uint8_t kCellHeightMinusOne = 7;

// Returns the first failure only, and the order matters: depth and width are settled before the
// row's bytes are computed from them, and the row before the stride and TC/R are compared with it.
// plan_screen does its arithmetic without further checks, so a limit loosened here has to be
// followed through there and in write_startup.
layout_error check_request(const screen_request& request)
{
    if (request.width == 0 || request.height == 0 || request.height > kMaxScreenLines)
        return layout_error::bad_size;
    if (request.bits_per_pixel != 1 && request.bits_per_pixel != 2 && request.bits_per_pixel != 4)
        return layout_error::bad_depth;
    if (request.layer_count < 1 || request.layer_count > kMaxLayers) return layout_error::bad_layer_count;
    if (request.bits_per_pixel != 1 && request.layer_count > 1) return layout_error::gray_layers;
    if (request.memory_bytes == 0 || request.memory_bytes > s1d::kAddressSpace)
        return layout_error::bad_memory;
    if (request.text1 && request.bits_per_pixel != 1) return layout_error::text_depth;
    // The cell height and character count bound the CGRAM: at most 256 glyphs of 16 bytes, 4096
    // bytes.
    if (request.text1 && ((request.text1->cell_height != 8 && request.text1->cell_height != 16) ||
                          request.text1->characters == 0 || request.text1->characters > s1d::kCharacterCodes))
        return layout_error::bad_text;
    // At least 1 here, since a width of 0 is already refused, so `row - 1` below cannot wrap. The
    // longest row accepted is 255 - 4 + 1 = 252 bytes, which is 2016 pixels at one bit a pixel.
    const std::uint32_t row = packed_row_bytes(request.width, request.bits_per_pixel);
    // TC/R >= C/R + 4 with TC/R at most 255 leaves C/R at most 251 [S].
    if (row > kMaxTcr - s1d::kMinTcrAboveCr + 1) return layout_error::row_too_long;
    if (request.stride && *request.stride < row) return layout_error::stride_too_small;
    if (request.stride && *request.stride > 0xFFFF) return layout_error::stride_too_large;
    // For 320 pixels at one bit the row is 40 bytes, C/R is 39, and the smallest TC/R accepted is
    // 43.
    if (request.tcr && *request.tcr < row - 1 + s1d::kMinTcrAboveCr) return layout_error::tcr_too_small;
    if (request.tcr && *request.tcr > kMaxTcr) return layout_error::tcr_too_large;
    return layout_error::none;
}

std::string decimal(std::uint64_t value)
{
    return std::to_string(value);
}

// Appends to a list it does not own; the vector must outlive the writer.
struct list_writer {
    std::vector<startup_byte>& bytes;

    // Keeps the low 8 bits of `value`. Callers pass values already limited to a byte, by
    // check_request or by masking.
    void add(unsigned value, std::string comment)
    {
        bytes.push_back({static_cast<std::uint8_t>(value), std::move(comment)});
    }
    // The count goes out as a byte of its own, and a reader steps over the parameters by it. It
    // must equal the number of bytes added afterwards, with each address() counting as two.
    void command(std::uint8_t byte, unsigned parameters, const char* name)
    {
        add(byte, name);
        add(parameters, decimal(parameters) + (parameters == 1 ? " parameter" : " parameters"));
    }
    // Low byte first, as two list entries: 9600 is 0x2580 and becomes 0x80, 0x25. The value must
    // be at most 0xFFFF for the high part to fit its byte.
    void address(std::uint32_t value, const std::string& name)
    {
        add(value & 0xFF, name + " low (" + decimal(value) + ")");
        add(value >> 8, name + " high");
    }
};

// One layer alone is shown by OR: AND with the empty second layer would
// show nothing, and the gray depths show the first layer alone anyway.
composition written_mix(const screen_request& request)
{
    // Used both for the OVLAY byte and by screen_of_memory, so that the simulated picture follows
    // the mix actually written.
    return request.layer_count == 1 ? composition::or_mix : request.mix;
}

// Expects a layout already found to fit, so that every start address is below 64 KiB. `out` may be
// the layout's own startup vector, as plan_screen passes it, because nothing here reads that
// member.
void write_startup(const screen_request& request, const screen_layout& layout, std::vector<startup_byte>& out)
{
    list_writer list{out};
    const std::uint32_t cr = layout.row_bytes - 1;
    // A height of 256 gives 255, the largest value L/F and SL can hold.
    const std::uint32_t lines = request.height - 1;

    list.command(s1d::kSystemSet, s1d::kSystemSetParameters, "SYSTEM SET");
    if (layout.text1) {
        const bool tall = layout.cell_height == 16;
        list.add(s1d::kP1Always | s1d::kP1NoTopLineCorrection | (tall ? s1d::kP1Char16Lines : 0u) |
                     s1d::kP1ExternalCg,
                 std::string("P1: IV = 1 (no top-line correction), W/S = 0 (one panel), M2 = ") +
                     (tall ? "1 (16" : "0 (8") + " bytes a glyph), M1 = 0, M0 = 1 (glyphs from the CGRAM)");
    } else {
        list.add(
            s1d::kP1Always | s1d::kP1NoTopLineCorrection,
            "P1: IV = 1 (no top-line correction), W/S = 0 (one panel), M2 = 0, M1 = 0, M0 = 0 (internal CG "
            "ROM)");
    }
    list.add(s1d::kP2TwoFrameDrive | kCellWidthMinusOne,
             "P2: WF = 1 (two-frame AC drive), FX = 7 (cells 8 wide)");
    // FY follows the text cell when layer 1 is text, so 16-line glyphs give 15; it has to agree
    // with the M2 bit chosen in P1 above.
    const std::uint32_t fy = layout.text1 ? layout.cell_height - 1 : kCellHeightMinusOne;
    list.add(fy, "P3: FY = " + decimal(fy) + " (cells " + decimal(fy + 1) + " high)");
    list.add(cr, "P4: C/R = " + decimal(cr) + " (" + decimal(layout.row_bytes) + " bytes a line)");
    list.add(layout.tcr, "P5: TC/R = " + decimal(layout.tcr) + " (C/R + " + decimal(layout.tcr - cr) + ")");
    list.add(lines, "P6: L/F = " + decimal(lines) + " (" + decimal(request.height) + " lines)");
    // With P1 to P6 before it, this address completes the eight parameter bytes of SYSTEM SET.
    list.address(layout.stride, "P7, P8: AP");

    list.command(s1d::kScroll, s1d::kScrollParameters, "SCROLL");
    // A layer the screen lacks gets address 0, so SCROLL has the same ten parameter bytes for one,
    // two or three layers.
    const auto start = [&](unsigned layer) {
        return layer < layout.layers.size() ? layout.layers[layer].start : 0;
    };
    list.address(start(0), "SAD1");
    list.add(lines, "SL1 = " + decimal(lines) + " (" + decimal(request.height) + " lines)");
    list.address(start(1), "SAD2");
    list.add(lines, "SL2 = " + decimal(lines));
    list.address(start(2), "SAD3");
    list.address(0, "SAD4 (two-panel drive only)");

    list.command(s1d::kCursorForm, 2, "CSRFORM");
    list.add(7, "CRX = 7 (cursor 8 wide)");
    list.add(s1d::kCursorBlock | 7, "CM = 1 (block), CRY = 7 (8 high)");
    // Without a text layer no glyphs are read from the CGRAM, so the command is left out and the
    // list is four bytes shorter.
    if (layout.text1) {
        list.command(s1d::kCgramAddress, 2, "CGRAM ADR");
        list.address(layout.cgram_start, "SAG");
    }
    list.command(s1d::kCursorRight, 0, "CSRDIR right (+1 a byte)");
    list.command(s1d::kHdotScroll, 1, "HDOT SCR");
    list.add(0, "no dot scroll");

    list.command(s1d::kOverlay, 1, "OVLAY");
    const bool three = request.layer_count == 3;
    const composition mix = written_mix(request);
    // The block 3 graphics bit is set whatever the layer count; OV alone tells whether the third
    // layer takes part.
    list.add(
        static_cast<unsigned>(mix) | (layout.text1 ? 0u : s1d::kOverlayBlock1Graphics) |
            s1d::kOverlayBlock3Graphics | (three ? s1d::kOverlayThreeLayers : 0u),
        std::string("MX = ") + composition_name(mix) +
            (layout.text1 ? ", DM1 = 0 (layer 1 text), DM2 = 1 (graphics)" : ", DM1 = DM2 = 1 (graphics)") +
            ", OV = " + (three ? "1 (three layers)" : "0 (two layers)"));

    list.command(s1d::kGrayscale, 1, "GRAYSCALE");
    list.add(s1d::grayscale_code(request.bits_per_pixel), decimal(request.bits_per_pixel) + " bit a pixel");

    list.command(s1d::kDisplayOn, 1, "DISP ON");
    // Each layer has its own attribute field, shifted to its block. Fields of absent layers and
    // the cursor's stay 0, which is off.
    unsigned flags = s1d::kAttributeOn << s1d::kBlock1Shift;
    std::string on = "cursor off, layer 1";
    if (request.layer_count >= 2) {
        flags |= s1d::kAttributeOn << s1d::kBlock2Shift;
        on += ", 2";
    }
    if (three) {
        flags |= s1d::kAttributeOn << s1d::kBlock3Shift;
        on += ", 3";
    }
    list.add(flags, on + " on");
    // Parameters and counts can be 0 too, as the HDOT SCR parameter and the CSRDIR count are, so a
    // reader must look for this end mark only where a command byte is due.
    list.add(0, "end of the list");
}

}  // namespace

// For 320 x 240 at one bit with three graphics layers, a row is 40 bytes and a layer 9600, so the
// layers start at 0, 9600 and 19200 and the total is 28800, within the default 32768.
layout_result plan_screen(const screen_request& request)
{
    layout_result result;
    result.error = check_request(request);
    if (result.error != layout_error::none) return result;
    screen_layout& layout = result.layout;
    layout.row_bytes = packed_row_bytes(request.width, request.bits_per_pixel);
    layout.stride = request.stride.value_or(layout.row_bytes);
    layout.tcr = request.tcr.value_or(layout.row_bytes - 1 + s1d::kMinTcrAboveCr);
    // The product is at most 65535 x 256, so even the sum of three layers stays far from the
    // 32-bit limit.
    const std::uint32_t layer_bytes = layout.stride * request.height;  // below 2^24
    if (request.text1) {
        layout.text1 = true;
        layout.cell_height = request.text1->cell_height;
        // Rounded up: 100 lines with cells 16 high give (100 + 15) / 16 = 7 text rows, the last
        // one cut by the panel's edge.
        layout.text_rows = (request.height + layout.cell_height - 1) / layout.cell_height;
    }
    for (unsigned i = 0; i < request.layer_count; ++i) {
        const std::uint32_t bytes = i == 0 && layout.text1 ? layout.stride * layout.text_rows : layer_bytes;
        // The start is the total so far, so it must be stored before this layer's own bytes are
        // added.
        layout.layers.push_back({layout.total_bytes, bytes});
        layout.total_bytes += bytes;
    }
    if (layout.text1) {
        // With a 320 x 240 text layer of 8-line cells (30 rows, 1200 bytes) and one graphics layer
        // of 9600, the CGRAM starts at 10800.
        layout.cgram_start = layout.total_bytes;
        layout.cgram_bytes = request.text1->characters * layout.cell_height;
        layout.total_bytes += layout.cgram_bytes;
    }
    // Compared only after everything has been placed, since the refusal text lists each layer, the
    // CGRAM and the total.
    if (layout.total_bytes > request.memory_bytes) {
        result.error = layout_error::does_not_fit;
        return result;
    }
    write_startup(request, layout, layout.startup);
    return result;
}

std::vector<std::uint8_t> startup_values(const screen_layout& layout)
{
    std::vector<std::uint8_t> values;
    values.reserve(layout.startup.size());
    for (const startup_byte& byte : layout.startup) values.push_back(byte.value);
    return values;
}

std::vector<std::uint8_t> display_memory(const screen_layout& layout,
                                         std::span<const std::span<const std::uint8_t>> layers,
                                         std::span<const std::uint8_t> cgram)
{
    // Starting from zeros is what clears the gaps between a row's end and the next row when the
    // stride is larger than the row.
    std::vector<std::uint8_t> memory(layout.total_bytes, 0);
    for (std::size_t i = 0; i < layout.layers.size() && i < layers.size(); ++i) {
        const std::span<const std::uint8_t> rows = layers[i];
        std::uint8_t* place = memory.data() + layout.layers[i].start;
        // The row count is limited by the data given and by the place, so a short layer leaves
        // zeros and a long one is cut; a partial last row is dropped. For a text layer the second
        // quotient is its text rows.
        const std::size_t row_count =
            std::min<std::size_t>(rows.size() / layout.row_bytes, layout.layers[i].bytes / layout.stride);
        for (std::size_t row = 0; row < row_count; ++row) {
            // The source rows are packed without gaps while the target rows are a stride apart:
            // with 40-byte rows and a stride of 42, row 2 is read from byte 80 and written to byte
            // 84.
            const auto first = rows.begin() + static_cast<std::ptrdiff_t>(row * layout.row_bytes);
            std::copy_n(first, layout.row_bytes, place + row * layout.stride);
        }
    }
    // Without a text layer cgram_bytes is 0 and nothing is copied, whatever `cgram` holds.
    std::copy_n(cgram.begin(), std::min<std::size_t>(cgram.size(), layout.cgram_bytes),
                memory.data() + layout.cgram_start);
    return memory;
}

screen_levels screen_of_memory(const screen_layout& layout, const screen_request& request,
                               std::span<const std::uint8_t> memory)
{
    std::vector<packed_layer> layers;
    // These are views, not copies, so `memory` must stay alive and cover layout.total_bytes.
    for (const layer_place& place : layout.layers)
        layers.push_back({memory.subspan(place.start, place.bytes), layout.stride});
    // Text is drawn through the CGRAM into one bit a pixel, then composed.
    std::vector<std::uint8_t> text;
    if (layout.text1) {
        const text_block block{layers[0].bytes,    layout.stride,
                               layout.row_bytes,   memory.subspan(layout.cgram_start, layout.cgram_bytes),
                               layout.cell_height, kCellWidthMinusOne + 1u,
                               layout.cell_height};
        text = draw_text(block, request.width, request.height);
        // The character codes are replaced by the drawn pixels, whose rows have no gap, hence the
        // new row length. The view points into `text`, which is declared outside the block so that
        // it still exists when the layers are composed.
        layers[0] = {text, packed_row_bytes(request.width, 1)};
    }
    return compose_layers(layers, request.width, request.height, request.bits_per_pixel,
                          written_mix(request));
}

std::string layout_error_text(const layout_result& result, const screen_request& request)
{
    namespace t = controller_texts;
    const std::uint32_t row = packed_row_bytes(request.width, request.bits_per_pixel);
    switch (result.error) {
        case layout_error::none:
            return {};
        case layout_error::bad_size:
            return std::string(t::bad_size);
        case layout_error::bad_depth:
            return std::string(t::bad_depth);
        case layout_error::bad_layer_count:
            return std::string(t::bad_layer_count);
        case layout_error::gray_layers:
            return std::string(t::gray_layers);
        case layout_error::row_too_long:
            return std::string(t::row_too_long_head) + decimal(row) + std::string(t::row_too_long_tail);
        case layout_error::stride_too_small:
            return std::string(t::stride_too_small_head) + decimal(row) + std::string(t::bytes_unit) +
                   std::string(t::close);
        case layout_error::stride_too_large:
            return std::string(t::stride_too_large);
        case layout_error::tcr_too_small:
            // row + 3 is C/R + 4, the same bound check_request applies, since C/R is row - 1.
            return std::string(t::tcr_too_small_head) + decimal(row + 3) + std::string(t::close);
        case layout_error::tcr_too_large:
            return std::string(t::tcr_too_large);
        case layout_error::bad_memory:
            return std::string(t::bad_memory);
        case layout_error::text_depth:
            return std::string(t::text_depth);
        case layout_error::bad_text:
            return std::string(t::bad_text);
        case layout_error::does_not_fit:
            // Leaves the switch for the text built below, the one refusal that needs the planned
            // layout and not just the request.
            break;
    }
    std::string text(t::does_not_fit_head);
    for (std::size_t i = 0; i < result.layout.layers.size(); ++i) {
        text += std::string(t::layer_head) + decimal(i + 1) + std::string(t::colon) +
                decimal(result.layout.layers[i].bytes) + std::string(t::bytes_unit) +
                std::string(t::list_separator);
    }
    if (result.layout.text1) {
        text += std::string(t::cgram_head) + decimal(result.layout.cgram_bytes) + std::string(t::bytes_unit) +
                std::string(t::list_separator);
    }
    text += std::string(t::total_head) + decimal(result.layout.total_bytes) + std::string(t::bytes_unit) +
            std::string(t::list_separator) + std::string(t::memory_head) + decimal(request.memory_bytes) +
            std::string(t::bytes_unit) + std::string(t::close);
    return text;
}
