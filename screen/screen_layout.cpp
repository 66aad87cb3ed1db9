/*
 * Turns a screen request into a memory map, the command bytes that start the controller and notes
 * on doubtful choices, then fills the display memory by that map and reads it back into pixels.
 * plan_screen drives the first half: it checks the request, then settles row bytes, TC/R, layer
 * places and view in that order, because each step reads layout fields set before it, and
 * write_startup reads them all. cgram_block, display_memory and screen_of_memory take the finished
 * layout, so they need one planned for the same request and glyph count. layout_error_text puts a
 * refused plan into words.
 */
#include "screen/screen_layout.h"

#include "controller/commands.h"
#include "image/layout/pack.h"
#include "screen/frame_rate.h"
#include "screen/screen_texts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Graphics layers use no character generator, but SYSTEM SET still takes a
// cell: 8 x 8 pixels (FX = FY = 7), as Epson's examples set (HFS p.104-107;
// TM03 p.71-74). A text layer's cells are 8 wide too, and 8 or 16 high.
constexpr std::uint8_t kCellWidthMinusOne = 7;
constexpr std::uint8_t kCellHeightMinusOne = 7;
// Code 80h's glyph lies 80h x 8 bytes after SAG (HFS Tbl 13-1 p.96).
constexpr std::uint32_t kFirstMixedGlyph = 0x80 * 8;

bool text_fits(const text_request& text)
{
    // A count of zero characters passes in both modes, which lets a screen be planned before its
    // text has been read. The mixed mode takes 8-line glyphs only.
    if (text.cell_height != 8 && text.cell_height != 16) return false;
    if (text.mixed) return text.cell_height == 8 && text.characters <= s1d::kMixedCgramCodes;
    return text.characters <= s1d::kCharacterCodes;
}

// At one bit a pixel a virtual screen wider than the panel moves by pixels.
bool pixel_scrolling(const screen_request& request)
{
    return request.virtual_size && request.bits_per_pixel == 1 && request.virtual_size->width > request.width;
}

virtual_screen virtual_of(const screen_request& request, std::span<const std::uint32_t> starts)
{
    // Reads virtual_size without a test, so callers check it first. Sizes and strides are asked
    // for with no starts; place_view passes the layers' addresses, which the view needs.
    const virtual_request& size = *request.virtual_size;
    return {request.width, request.height, size.width, size.height, request.bits_per_pixel, starts};
}

// C/R + 1: the bytes the controller fetches a line.
std::uint32_t fetched_bytes(const screen_request& request)
{
    if (!request.virtual_size) return packed_row_bytes(request.width, request.bits_per_pixel);
    return fetched_row_bytes(virtual_of(request, {}), pixel_scrolling(request));
}

// AP: the virtual row's bytes, as asked, or the line's.
std::uint32_t stride_of(const screen_request& request)
{
    // The virtual row wins over an asked stride, but the two do not meet in a checked request:
    // virtual_fits refuses the pair.
    if (request.virtual_size) return virtual_row_bytes(virtual_of(request, {}));
    return request.stride.value_or(packed_row_bytes(request.width, request.bits_per_pixel));
}

bool virtual_fits(const screen_request& request)
{
    if (!request.virtual_size) return true;
    const virtual_request& size = *request.virtual_size;
    // The virtual screen must hold the whole panel, and it excludes a text layer and an asked
    // stride. Where the view stands is not judged here but by view_at, once the layers have their
    // places.
    return size.width >= request.width && size.height >= request.height && size.width <= kMaxVirtualSide &&
           size.height <= kMaxVirtualSide && !request.text1 && !request.stride;
}

// Returns the first rule broken, and the order matters. Sizes, depth and the virtual screen are
// settled before fetched_bytes is asked for a row, and the stride and TC/R limits are then
// measured against that row. row - 1 is unsigned, so a zero width has to be gone by then.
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
    if (request.text1 && !text_fits(*request.text1)) return layout_error::bad_text;
    // With text as layer 1 there is room for one graphics layer at most, so write_startup does not
    // meet a text layer and three layers together.
    if (request.text1 && request.layer_count > 2) return layout_error::text_with_two;
    if (!virtual_fits(request)) return layout_error::bad_virtual;
    const std::uint32_t row = fetched_bytes(request);
    if (row > s1d::kMaxLineBytes) return layout_error::row_too_long;
    if (request.stride && *request.stride < row) return layout_error::stride_too_small;
    if (stride_of(request) > s1d::kMaxAp) return layout_error::stride_too_large;
    // The same floor as `smallest` in choose_tcr and the figure quoted by layout_error_text; the
    // three must change together.
    if (request.tcr && *request.tcr < row - 1 + s1d::kMinTcrAboveCr) return layout_error::tcr_too_small;
    if (request.tcr && *request.tcr > kMaxTcr) return layout_error::tcr_too_large;
    return layout_error::none;
}

std::string decimal(std::uint64_t value)
{
    return std::to_string(value);
}

// "70.4": a rate to 0.1, or a clock in MHz to 0.001.
std::string fixed(double value, int digits)
{
    char text[32];
    // A longer text is cut at 31 characters instead of running past the buffer.
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::string clock_text(const clock_request& clock)
{
    // A clock of 10000 kHz with divisor 4 reads "10.000 MHz / 4".
    return fixed(clock.khz / 1000.0, 3) + " MHz / " + decimal(clock.divisor);
}

line_timing timing_of(const screen_request& request, std::uint32_t row_bytes)
{
    // The formula wants counts, not register values, hence the + 1 on the cell width. The order is
    // that of line_timing's fields.
    return {request.bits_per_pixel, kCellWidthMinusOne + 1u, row_bytes, request.height};
}

// Appends to a list owned by the layout, one commented byte at a time. A command is stored as its
// byte, its parameter count and the parameters, and a 0 where the next command would stand ends
// the list.
struct list_writer {
    std::vector<startup_byte>& bytes;

    void add(unsigned value, std::string comment)
    {
        // Only the low eight bits survive the cast, so a wider value has to be split first, as
        // address does.
        bytes.push_back({static_cast<std::uint8_t>(value), std::move(comment)});
    }
    // The count goes into the list itself and is not compared with what follows, so it must equal
    // the number of bytes added afterwards. An address makes two of them.
    void command(std::uint8_t byte, unsigned parameters, const char* name)
    {
        add(byte, name);
        add(parameters, decimal(parameters) + (parameters == 1 ? " parameter" : " parameters"));
    }
    void address(std::uint32_t value, const std::string& name)
    {
        // Low byte first: 9600 is 2580h and goes out as 80h, then 25h.
        add(value & 0xFF, name + " low (" + decimal(value) + ")");
        add(value >> 8, name + " high");
    }
};

// One layer alone is shown by OR: AND with the empty second layer would
// show nothing, and the gray depths show the first layer alone anyway.
composition written_mix(const screen_request& request)
{
    return request.layer_count == 1 ? composition::or_mix : request.mix;
}

// Describes the choices that write_startup puts into P1 from the same layout fields; a change to
// the bits there needs the same change here.
std::string p1_comment(const screen_layout& layout)
{
    std::string text = "P1: IV = 1 (no top-line correction), W/S = 0 (one panel), M2 = ";
    if (!layout.text1) return text + "0, M0 = 0";
    text += layout.cell_height == 16 ? "1 (16" : "0 (8";
    return text + " bytes a glyph), M0 = " +
           (layout.mixed_cgram ? "0 (the ROM and 64 CGRAM codes)" : "1 (every code from the CGRAM)");
}

std::string tcr_comment(const screen_layout& layout, const screen_request& request, std::uint32_t cr)
{
    std::string text = "P5: TC/R = " + decimal(layout.tcr) + " (C/R + " + decimal(layout.tcr - cr) + ")";
    // choose_tcr sets frame_rate only after it has found a clock in the request, so the clock can
    // be read here without a test.
    if (layout.frame_rate)
        text += ", " + fixed(*layout.frame_rate, 1) + " Hz at " + clock_text(*request.clock) + " (HFS p.101)";
    return text;
}

// The DISP ON / OFF parameter: each layer's block on, the cursor off.
unsigned display_flags(const screen_request& request, std::string& named)
{
    // The flags build up with the layer count: three layers pass both tests below and give "cursor
    // off, layer 1, 2, 3". Both lists use this one value, so DISP ON turns on just what DISP OFF
    // announced.
    unsigned flags = s1d::kAttributeOn << s1d::kBlock1Shift;
    named = "cursor off, layer 1";
    if (request.layer_count >= 2) {
        flags |= s1d::kAttributeOn << s1d::kBlock2Shift;
        named += ", 2";
    }
    if (request.layer_count == 3) {
        flags |= s1d::kAttributeOn << s1d::kBlock3Shift;
        named += ", 3";
    }
    return flags;
}

// A 256-line screen of graphics, not three layers: SAD3 and SAD4 are free
// to continue layers 1 and 2 in the line SL = FFh leaves them.
bool continues_last_line(const screen_request& request, const screen_layout& layout)
{
    return request.height > s1d::kMaxScrollLines && request.layer_count < 3 && !layout.text1;
}

void write_startup(const screen_request& request, screen_layout& layout)
{
    // Needs the layout complete: row bytes, stride, TC/R, places, view and SAG are all read here.
    // Registers that hold a count less one get it from `cr` and `lines`, so 40 bytes and 240 lines
    // are written as 39 and 239.
    list_writer list{layout.startup};
    const std::uint32_t cr = layout.row_bytes - 1;
    const std::uint32_t lines = request.height - 1;
    const bool tall = layout.text1 && layout.cell_height == 16;
    const bool three = request.layer_count == 3;

    list.command(s1d::kSystemSet, s1d::kSystemSetParameters, "SYSTEM SET");
    // M0 = 1 is set only for a text layer whose glyphs all come from the CGRAM; a graphics screen
    // and the mixed mode leave the bit 0.
    list.add(s1d::kP1Always | s1d::kP1NoTopLineCorrection | (tall ? s1d::kP1Char16Lines : 0u) |
                 (layout.text1 && !layout.mixed_cgram ? s1d::kP1ExternalCg : 0u),
             p1_comment(layout));
    list.add(s1d::kP2TwoFrameDrive | kCellWidthMinusOne,
             "P2: WF = 1 (two-frame AC drive), FX = 7 (cells 8 wide)");
    // FY follows the text's cells, 15 for 16 lines, while graphics keep the 8-line cell.
    const std::uint32_t fy = layout.text1 ? layout.cell_height - 1 : kCellHeightMinusOne;
    list.add(fy, "P3: FY = " + decimal(fy) + " (cells " + decimal(fy + 1) + " high)");
    list.add(cr, "P4: C/R = " + decimal(cr) + " (" + decimal(layout.row_bytes) + " bytes a line" +
                     (pixel_scrolling(request) ? ", one more than shown: HDOT SCR, HFS p.66)" : ")"));
    list.add(layout.tcr, tcr_comment(layout, request, cr));
    list.add(lines, "P6: L/F = " + decimal(lines) + " (" + decimal(request.height) + " lines)");
    list.address(layout.stride, "P7, P8: AP");

    list.command(s1d::kScroll, s1d::kScrollParameters, "SCROLL");
    // Each layer's start, on a virtual screen the view's.
    const auto start = [&](unsigned layer) -> std::uint32_t {
        // A layer the screen lacks gets address 0, so SCROLL has its full set of parameters
        // whatever the layer count.
        return layer < layout.layers.size() ? layout.view.sad[layer] : 0;
    };
    // The line count, not lines - 1: both documents' examples (commands.h).
    const std::uint32_t block_lines = std::min(request.height, s1d::kMaxScrollLines);
    // 240 lines read "240 (every line)"; 256 lines are held to the largest block and read "255
    // (FFh)".
    const std::string sl =
        decimal(block_lines) + (block_lines == request.height ? " (every line)" : " (FFh)");
    const std::string at_view = request.virtual_size
                                    ? " at the view " + decimal(request.virtual_size->view_x) + "," +
                                          decimal(request.virtual_size->view_y)
                                    : "";
    list.address(start(0), "SAD1" + at_view);
    list.add(block_lines, "SL1 = " + sl);
    list.address(start(1), "SAD2");
    list.add(block_lines, "SL2 = " + sl);
    // 256 lines: where SL = lines - 1 holds, the last line comes from SAD3
    // (layer 1) and SAD4 (layer 2), which then continue the layers there.
    const bool continued = continues_last_line(request, layout);
    // The offset of the 256th line from a layer's start, counted in strides because rows lie a
    // stride apart: with AP = 40 it is 255 x 40 = 10200. On a virtual screen it is added to the
    // view's start, so the last line moves with the view.
    const std::uint32_t last_line = s1d::kMaxScrollLines * layout.stride;
    if (continued) {
        list.address(start(0) + last_line, "SAD3 (layer 1's last line)");
        list.address(request.layer_count > 1 ? start(1) + last_line : 0, "SAD4 (layer 2's last line)");
    } else {
        // With three layers SAD3 is the third layer's own start, which is why continues_last_line
        // excludes them; with fewer layers it is 0.
        list.address(start(2), "SAD3");
        list.address(0, "SAD4 (two-panel drive only)");
    }

    list.command(s1d::kHdotScroll, 1, "HDOT SCR");
    list.add(layout.view.hdot, layout.view.hdot == 0
                                   ? std::string("no dot scroll")
                                   : decimal(layout.view.hdot) + " dots: x mod 8 of the view");
    list.command(s1d::kOverlay, 1, "OVLAY");
    const composition mix = written_mix(request);
    // The number behind the composition is used as the MX bits directly, so the enumeration's
    // values are register values and cannot be renumbered freely.
    list.add(
        static_cast<unsigned>(mix) | (layout.text1 ? 0u : s1d::kOverlayBlock1Graphics) |
            s1d::kOverlayBlock3Graphics | (three ? s1d::kOverlayThreeLayers : 0u),
        std::string("MX = ") + composition_name(mix) +
            (layout.text1 ? ", DM1 = 0 (layer 1 text), DM2 = 1 (graphics)" : ", DM1 = DM2 = 1 (graphics)") +
            ", OV = " + (three ? "1 (three layers)" : "0 (two layers)"));
    if (layout.text1) {
        list.command(s1d::kCgramAddress, 2, "CGRAM ADR");
        // SAG is the address of code 0's glyph, not of the first glyph stored. In the mixed mode
        // it lies 1024 bytes before the CGRAM block.
        list.address(layout.sag, "SAG");
    }
    list.command(s1d::kGrayscale, 1, "GRAYSCALE");
    list.add(s1d::grayscale_code(request.bits_per_pixel), decimal(request.bits_per_pixel) + " bit a pixel");
    list.command(s1d::kCursorForm, 2, "CSRFORM");
    list.add(7, "CRX = 7 (cursor 8 wide)");
    list.add(s1d::kCursorBlock | 7, "CM = 1 (block), CRY = 7 (8 high)");
    // The 0 written as this command's count is no end mark, since the end is told by a 0 in a
    // command's place.
    list.command(s1d::kCursorRight, 0, "CSRDIR right (+1 a byte)");

    std::string named;
    const unsigned flags = display_flags(request, named);
    // The list closes with the display off, so the memory can be filled unseen. DISP ON is kept in
    // a list of its own, to be sent after the layers are written.
    list.command(s1d::kDisplayOff, 1, "DISP OFF: write the layers now");
    list.add(flags, named + " (once on)");
    list.add(0, "end of the list");

    list_writer on{layout.display_on};
    on.command(s1d::kDisplayOn, 1, "DISP ON");
    on.add(flags, named + " on");
    on.add(0, "end of the list");
}

void add_notes(const screen_request& request, screen_layout& layout)
{
    namespace t = screen_texts;
    for (const s1d::stated_panel& stated : s1d::kStatedPanels) {
        if (stated.bits_per_pixel != request.bits_per_pixel) continue;
        // One side over the stated size is enough for a note. The notes only inform: the plan
        // stands with them.
        if (request.width <= stated.width && request.height <= stated.height) continue;
        layout.notes.push_back(decimal(request.width) + " x " + decimal(request.height) +
                               std::string(t::beyond_panel_pixels) + decimal(request.bits_per_pixel) +
                               std::string(t::beyond_panel_middle) + decimal(stated.width) + " x " +
                               decimal(stated.height) + std::string(t::beyond_panel_tail));
    }
    if (request.height > s1d::kMaxScrollLines)
        layout.notes.emplace_back(continues_last_line(request, layout) ? t::lines_256_continued
                                                                       : t::lines_256);
    // Asks for the mix as written, not as requested: a single layer goes out as OR and needs no
    // warning about priority.
    if (written_mix(request) == composition::priority_or) layout.notes.emplace_back(t::priority_or);
    if (request.virtual_size && moves_across_in_gray(virtual_of(request, {})))
        layout.notes.emplace_back(t::gray_across_note);
}

// TC/R: as asked, for the frame rate asked, or the smallest allowed; false
// when the frame rate cannot be reached (its range in `result`).
bool choose_tcr(const screen_request& request, layout_result& result)
{
    screen_layout& layout = result.layout;
    const unsigned smallest = layout.row_bytes - 1 + s1d::kMinTcrAboveCr;
    layout.tcr = request.tcr.value_or(smallest);
    // Without a clock no rate can be worked out, so the TC/R asked or the smallest stands and
    // layout.frame_rate stays unset.
    if (!request.clock) return true;
    const line_timing line = timing_of(request, layout.row_bytes);
    const double clock_hz = request.clock->khz * 1000.0;
    if (request.frame_rate) {
        const tcr_choice choice =
            tcr_for_rate(line, clock_hz, request.clock->divisor, *request.frame_rate, smallest, kMaxTcr);
        // The range is stored before the test, because the refusal's text quotes it.
        result.lowest_rate = choice.lowest;
        result.highest_rate = choice.highest;
        if (!choice.reachable) return false;
        // The TC/R found for a rate replaces one asked for directly.
        layout.tcr = choice.tcr;
    }
    // Worked out from the TC/R finally chosen, so it is the rate the screen gets, which may differ
    // a little from the one asked. The register holds the count less one, hence the + 1.
    layout.frame_rate = frame_rate_of(line, layout.tcr + 1, clock_hz, request.clock->divisor);
    return true;
}

// The memory map: graphics layers from 0; a text layer 1 with its CGRAM
// after the layers (M0 = 0) or before them from 0 (M0 = 1).
void place_layers(const screen_request& request, screen_layout& layout)
{
    const std::uint32_t layer_bytes = layout.stride * layout.layer_height;  // below 2^31
    std::uint32_t glyphs = 0;
    if (request.text1) {
        layout.text1 = true;
        layout.mixed_cgram = request.text1->mixed;
        layout.cell_height = request.text1->cell_height;
        // Rounded up, so a last row of cells that is only partly on the panel still has codes: 200
        // lines of 16-line cells give (200 + 15) / 16 = 13 rows.
        layout.text_rows = (request.height + layout.cell_height - 1) / layout.cell_height;
        glyphs = request.text1->characters;
        // M0 = 0: from code 80h to the last code used, A0h..DFh between.
        const std::uint32_t slots = !layout.mixed_cgram ? glyphs : glyphs <= 32 ? glyphs : glyphs + 64;
        // In the mixed mode 32 glyphs take 32 slots, 256 bytes, but a 33rd has code E0h and takes
        // the block to 33 + 64 = 97 slots, 776 bytes. cgram_block relies on this size when it
        // leaves the same gap.
        layout.cgram_bytes = slots * layout.cell_height;
        // Starting the running total at the CGRAM's size moves the layers behind it, as the glyphs
        // lie from address 0 in this mode.
        if (!layout.mixed_cgram) layout.total_bytes = layout.cgram_bytes;
    }
    for (unsigned i = 0; i < request.layer_count; ++i) {
        // A text layer holds a byte a cell, not a row a line: 240 lines at a stride of 40 take 40
        // x 30 = 1200 bytes with 8-line cells, against 9600 for graphics.
        const std::uint32_t bytes = i == 0 && layout.text1 ? layout.stride * layout.text_rows : layer_bytes;
        // Two layers of 2^31 bytes at the most: the starts fit 32 bits.
        layout.layers.push_back({static_cast<std::uint32_t>(layout.total_bytes), bytes});
        // The total is not held to the memory here. plan_screen compares it afterwards, when the
        // places are known and can be listed in the refusal.
        layout.total_bytes += bytes;
    }
    if (layout.mixed_cgram && glyphs > 0) {
        // SAG must not fall below 0, so the glyphs start at 1024 at the earliest. Layers ending at
        // 10800 give a start of 10800 and SAG 9776; layers ending at 600 give 1024 and SAG 0, and
        // the bytes between stay unused but count in the total.
        layout.cgram_start = std::max(static_cast<std::uint32_t>(layout.total_bytes), kFirstMixedGlyph);
        layout.sag = layout.cgram_start - kFirstMixedGlyph;
        layout.total_bytes = layout.cgram_start + layout.cgram_bytes;
    }
}

// SCROLL's start addresses: the layers' own, or on a virtual screen the
// window's at the view; false when the view cannot be shown (the reason in
// `result`).
bool place_view(const screen_request& request, layout_result& result)
{
    screen_layout& layout = result.layout;
    std::vector<std::uint32_t> starts;
    for (const layer_place& place : layout.layers) starts.push_back(place.start);
    if (!request.virtual_size) {
        // plan_screen has already held the map to the memory, within the controller's address
        // space, so the starts can be narrowed to the two bytes SCROLL takes.
        for (std::size_t i = 0; i < starts.size(); ++i)
            layout.view.sad[i] = static_cast<std::uint16_t>(starts[i]);
        return true;
    }
    layout.view =
        view_at(virtual_of(request, starts), request.virtual_size->view_x, request.virtual_size->view_y);
    if (layout.view.error == view_error::none) return true;
    // Both values are needed: the layout error picks the message, and the view's own error
    // supplies its reason.
    result.error = layout_error::view_refused;
    result.view = layout.view.error;
    return false;
}

// The width x height pixels of `screen` from (x, y) on, which it holds.
screen_levels window_of(const screen_levels& screen, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                        std::uint32_t height)
{
    screen_levels window{width, height, screen.level_count, {}};
    window.levels.reserve(std::size_t{width} * height);
    for (std::uint32_t row = 0; row < height; ++row) {
        // One level is stored a pixel, row after row. In a screen 640 wide, a view at 16,8 starts
        // at 8 x 640 + 16 = 5136. The product is taken in size_t so that a large virtual screen
        // does not overflow 32 bits.
        const auto first =
            screen.levels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y + row} * screen.width + x);
        window.levels.insert(window.levels.end(), first, first + static_cast<std::ptrdiff_t>(width));
    }
    return window;
}

}  // namespace

// Keeps nothing between calls, so a text screen can be planned first without its characters, for
// the row bytes and text rows its grid needs, and again once they are counted. On a refusal the
// result keeps what was settled up to then, but no start-up list.
layout_result plan_screen(const screen_request& request)
{
    layout_result result;
    result.error = check_request(request);
    if (result.error != layout_error::none) return result;
    screen_layout& layout = result.layout;
    layout.row_bytes = fetched_bytes(request);
    layout.stride = stride_of(request);
    // The length of a row as the layers' data is handed in: the whole virtual row on a virtual
    // screen, otherwise just the fetched bytes, which display_memory spreads to the stride.
    layout.layer_row_bytes = request.virtual_size ? layout.stride : layout.row_bytes;
    layout.layer_height = request.virtual_size ? request.virtual_size->height : request.height;
    if (!choose_tcr(request, result)) {
        result.error = layout_error::rate_unreachable;
        return result;
    }
    place_layers(request, layout);
    // Has to come before place_view, which narrows the addresses.
    if (layout.total_bytes > request.memory_bytes) {
        result.error = layout_error::does_not_fit;
        return result;
    }
    if (!place_view(request, result)) return result;
    write_startup(request, layout);
    add_notes(request, layout);
    return result;
}

std::vector<std::uint8_t> startup_values(std::span<const startup_byte> list)
{
    std::vector<std::uint8_t> values;
    values.reserve(list.size());
    // Only the comments are dropped; the parameter counts and the closing 0 stay, as a reader of
    // the bare bytes needs them to find its way.
    for (const startup_byte& byte : list) values.push_back(byte.value);
    return values;
}

std::uint32_t cgram_code_of_slot(const screen_layout& layout, std::uint32_t slot)
{
    // Slots count the gap too: in the mixed mode slot 31 is code 9Fh and slot 96 is E0h.
    return layout.mixed_cgram ? 0x80 + slot : slot;
}

std::vector<std::uint8_t> cgram_block(const screen_layout& layout, std::span<const std::uint8_t> glyphs)
{
    // Starts as zeros, so the slots of A0h to DFh, which get no glyph, are blank.
    std::vector<std::uint8_t> block(layout.cgram_bytes, 0);
    const std::size_t half = std::size_t{32} * layout.cell_height;  // codes 80h..9Fh
    // Up to code 9Fh, or with every code in the CGRAM, the glyphs lie without a gap and are copied
    // in one piece.
    if (!layout.mixed_cgram || glyphs.size() <= half) {
        std::copy_n(glyphs.begin(), std::min(glyphs.size(), block.size()), block.begin());
        return block;
    }
    std::copy_n(glyphs.begin(), half, block.begin());
    // 40 glyphs of 8 lines are 320 bytes: the first 256 fill codes 80h to 9Fh and the other 64 go
    // to offset 96 x 8 = 768, the end of a block of 104 x 8 = 832. The subtraction below needs a
    // layout planned with this many glyphs, as a smaller block would wrap it.
    const std::size_t high = std::size_t{0xE0 - 0x80} * layout.cell_height;  // code E0h's glyph
    std::copy_n(glyphs.begin() + static_cast<std::ptrdiff_t>(half),
                std::min(glyphs.size() - half, block.size() - high),
                block.begin() + static_cast<std::ptrdiff_t>(high));
    return block;
}

std::vector<std::uint8_t> display_memory(const screen_layout& layout,
                                         std::span<const std::span<const std::uint8_t>> layers,
                                         std::span<const std::uint8_t> cgram)
{
    // What no layer or glyph covers stays 0: the rest of a stride, the gap before the CGRAM and
    // the rows missing from a short layer.
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(layout.total_bytes), 0);
    const std::uint32_t row_bytes = layout.layer_row_bytes;
    for (std::size_t i = 0; i < layout.layers.size() && i < layers.size(); ++i) {
        const std::span<const std::uint8_t> rows = layers[i];
        std::uint8_t* place = memory.data() + layout.layers[i].start;
        // Counts whole rows only and stops at the shorter of the data and the layer's place, so
        // neither is overrun. For a text layer a row is a row of codes.
        const std::size_t row_count =
            std::min<std::size_t>(rows.size() / row_bytes, layout.layers[i].bytes / layout.stride);
        for (std::size_t row = 0; row < row_count; ++row) {
            const auto first = rows.begin() + static_cast<std::ptrdiff_t>(row * row_bytes);
            // Rows come in tightly packed and go out a stride apart: with 40 bytes a row and a
            // stride of 64, row 2 is read at 80 and written at 128.
            std::copy_n(first, row_bytes, place + row * layout.stride);
        }
    }
    std::copy_n(cgram.begin(), std::min<std::size_t>(cgram.size(), layout.cgram_bytes),
                memory.data() + layout.cgram_start);
    return memory;
}

screen_levels screen_of_memory(const screen_layout& layout, const screen_request& request,
                               std::span<const std::uint8_t> memory)
{
    // Works from the finished memory instead of the layers' sources, so a preview shows what was
    // really placed there. The entries refer to the memory and do not copy it.
    std::vector<packed_layer> layers;
    for (const layer_place& place : layout.layers)
        layers.push_back({memory.subspan(place.start, place.bytes), layout.stride});
    // Text is drawn through the CGRAM into one bit a pixel, then composed.
    std::vector<std::uint8_t> text;
    if (layout.text1) {
        // The glyph memory is handed over from SAG on, since character codes count from there; in
        // the mixed mode code 80h then falls on the first stored glyph.
        const text_block block{
            layers[0].bytes,    layout.stride,           layout.row_bytes,   memory.subspan(layout.sag),
            layout.cell_height, kCellWidthMinusOne + 1u, layout.cell_height, layout.mixed_cgram};
        text = draw_text(block, request.width, request.height);
        // From here layer 1 is ordinary pixels with their own packed row length instead of the
        // stride. They stay in `text`, declared outside this block so that they last until the
        // layers are composed.
        layers[0] = {text, packed_row_bytes(request.width, 1)};
    }
    if (!request.virtual_size)
        return compose_layers(layers, request.width, request.height, request.bits_per_pixel,
                              written_mix(request));
    const virtual_request& size = *request.virtual_size;
    // The virtual screen is composed whole and the window cut out afterwards, so a view that
    // starts inside a byte needs no bit shifting here.
    const screen_levels whole =
        compose_layers(layers, size.width, size.height, request.bits_per_pixel, written_mix(request));
    return window_of(whole, size.view_x, size.view_y, request.width, request.height);
}

// Expects the request the result was planned from: the row, the least TC/R, the clock and the view
// in the messages are taken or worked out from it again.
std::string layout_error_text(const layout_result& result, const screen_request& request)
{
    namespace t = screen_texts;
    const std::uint32_t row = fetched_bytes(request);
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
            return std::string(t::tcr_too_small_head) + decimal(row - 1 + s1d::kMinTcrAboveCr) +
                   std::string(t::close);
        case layout_error::tcr_too_large:
            return std::string(t::tcr_too_large);
        case layout_error::bad_memory:
            return std::string(t::bad_memory);
        case layout_error::text_depth:
            return std::string(t::text_depth);
        case layout_error::bad_text:
            return std::string(t::bad_text);
        case layout_error::text_with_two:
            return std::string(t::text_with_two);
        case layout_error::rate_unreachable:
            // The fallback values only keep the text buildable; this error arises in choose_tcr
            // after both a rate and a clock were found.
            return std::string(t::rate_head) + fixed(request.frame_rate.value_or(0), 1) +
                   std::string(t::rate_middle) + clock_text(request.clock.value_or(clock_request{})) +
                   std::string(t::rate_range) + fixed(result.lowest_rate, 1) + std::string(t::rate_to) +
                   fixed(result.highest_rate, 1) + std::string(t::rate_tail);
        case layout_error::bad_virtual:
            return std::string(t::bad_virtual);
        case layout_error::view_refused:
            return std::string(t::view_head) +
                   decimal(request.virtual_size ? request.virtual_size->view_x : 0) + "," +
                   decimal(request.virtual_size ? request.virtual_size->view_y : 0) + std::string(t::colon) +
                   std::string(view_error_text(result.view));
        case layout_error::does_not_fit:
            // The one error whose text is put together below, from the places the plan kept.
            break;
    }
    std::string text(t::does_not_fit_head);
    for (std::size_t i = 0; i < result.layout.layers.size(); ++i) {
        text += std::string(t::layer_head) + decimal(i + 1) + std::string(t::colon) +
                decimal(result.layout.layers[i].bytes) + std::string(t::bytes_unit) +
                std::string(t::list_separator);
    }
    // Before the text is read its CGRAM is unknown, and not named.
    if (result.layout.text1 && result.layout.cgram_bytes > 0) {
        // In the mixed mode the start is named because it depends on the layers before it; with
        // every code in the CGRAM the block begins at 0.
        text +=
            (result.layout.mixed_cgram
                 ? std::string(t::cgram_at_head) + decimal(result.layout.cgram_start) + std::string(t::colon)
                 : std::string(t::cgram_head)) +
            decimal(result.layout.cgram_bytes) + std::string(t::bytes_unit) + std::string(t::list_separator);
    }
    // The total can exceed the sum of the parts listed. Layers ending at 600 with 10 mixed glyphs
    // make 1024 + 80 = 1104, as the gap before the CGRAM is counted.
    text += std::string(t::total_head) + decimal(result.layout.total_bytes) + std::string(t::bytes_unit) +
            std::string(t::list_separator) + std::string(t::memory_head) + decimal(request.memory_bytes) +
            std::string(t::bytes_unit) + std::string(t::close);
    return text;
}
