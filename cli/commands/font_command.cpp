/*
 * Turns a font request into output files, drawing the glyphs either from the built-in font or from
 * a TTF or BDF file the user names. convert_font picks the route: CGRAM characters first, then the
 * built-in font when no input is named, then the user's font as BDF, proportional glyphs or fixed
 * cells. Along each route the glyphs are gathered and checked before write_made is called, so a
 * refusal found there is reported and returns false with no output started. A C pair gets its
 * source and header from the same data, and routes that take a compression scheme end in
 * written_with_note.
 */
#include "c_text/c_pair.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands/commands.h"
#include "controller/commands.h"
#include "font/bdf_writer.h"
#include "font/cgram.h"
#include "font/char_list.h"
#include "font/font_array.h"
#include "font/font_c_source.h"
#include "font/font_cells.h"
#include "font/font_file.h"
#include "font/glyph_table.h"
#include "font/user_font_writer.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Written, and the note when the scheme --compress names makes `bytes` no
// smaller.
bool written_with_note(bool written, const font_options& opts, const planned_output& plan,
                       std::span<const std::uint8_t> bytes, const cli_streams& streams)
{
    // The bytes are compressed here just to learn their size, and both sizes go to
    // note_no_smaller, which is left to compare them. A failed write gets no note, and the result
    // of the write passes through unchanged.
    if (written && opts.compress != compression::none && opts.compress != compression::automatic)
        note_no_smaller(streams.err, shown_name(plan.source), compress_bytes(opts.compress, bytes).size(),
                        bytes.size());
    return written;
}

// The glyphs of the user's font, or the message that refuses it.
std::variant<font_bitmaps, std::string> user_glyphs(const font_options& opts, const std::string& path,
                                                    const std::vector<std::uint32_t>& wanted)
{
    // A font comes from a file only; one too large to be a font is as
    // unreadable as a missing one.
    if (is_stdio(path)) return std::string(cli_texts::unreadable);
    const whole_input file = read_whole_input(path, nullptr, kMaxFontFileBytes);
    // A failed read becomes the string alternative of the variant, which callers must test for
    // before they take the glyphs.
    if (file.result != whole_input::outcome::read) return unread_text(file, kMaxFontFileBytes);
    const font_file_request request{opts.bdf ? font_file_kind::bdf : font_file_kind::ttf, opts.size,
                                    opts.levels, opts.bits_per_pixel};
    return font_file_glyphs(file.bytes, request, wanted);
}

// The built-in font without an input file. BDF is made from the bitmaps, so bits_per_pixel and
// compress play no part there; the array and the C pair start from the packed glyph bytes instead.
bool convert_builtin_font(const font_options& opts, const planned_output& plan, const cli_streams& streams)
{
    if (opts.format == font_format::bdf) {
        return write_made(
            {text_file(plan.source,
                       [&](text_writer& out) { out.put(bdf_text(builtin_font_bitmaps(), plan.name)); })},
            streams);
    }
    const unsigned bits = opts.bits_per_pixel;
    const std::vector<std::uint8_t> bytes = builtin_glyph_bytes(bits);
    if (opts.format == font_format::array) {
        // The group size grows with the depth: at 2 bits per pixel each glyph takes 2 *
        // kGlyphBytes bytes.
        return write_made(
            {text_file(plan.source,
                       [&](text_writer& out) { put_font_array_bytes(out, bytes, kGlyphBytes * bits); })},
            streams);
    }
    // The source writer gets the bare file name, so out/font.h becomes font.h and the generated
    // text does not depend on the output directory.
    const std::string header_file = fs::path(plan.header).filename().string();
    const bool written = write_made(
        c_pair_outputs(
            plan.source, plan.header, plan.name,
            [&](text_writer& out) {
                put_font_c_source_bytes(out, plan.name, header_file, bytes, bits, opts.compress);
            },
            [&](text_writer& out) { put_font_c_header_bytes(out, plan.name, bytes, bits, opts.compress); }),
        streams);
    return written_with_note(written, opts, plan, bytes, streams);
}

// The glyphs as they are, for a font editor: no cells, and a character the
// font lacks is left out with --missing blank, refused without.
bool write_bdf(const font_options& opts, const planned_output& plan, const font_bitmaps& font,
               const cli_streams& streams)
{
    // All glyphs are checked before anything is written. The first missing one ends the run, so
    // one message names one character even if several are absent.
    for (const glyph_bitmap& glyph : font.glyphs) {
        if (!glyph.present && !opts.missing_blank) {
            report(streams.err, plan.input, cell_message(cell_error::missing, glyph.code_point));
            return false;
        }
    }
    return write_made({text_file(plan.source, [&](text_writer& out) { out.put(bdf_text(font, plan.name)); })},
                      streams);
}

// Characters for the CGRAM: codes first_code onwards, at most up to 255.
bool convert_cgram_font(const font_options& opts, const planned_output& plan, const cli_streams& streams)
{
    const char_list chars = parse_char_list(opts.chars);
    if (chars.error != char_list_error::none) {
        report(streams.err, "--chars", char_list_message(chars));
        return false;
    }
    // This limit is on the count alone; the check below also takes first_code into account.
    if (opts.beside_rom && chars.code_points.size() > s1d::kMixedCgramCodes) {
        report(streams.err, "--chars",
               std::to_string(chars.code_points.size()) + std::string(cli_texts::beside_rom_too_many));
        return false;
    }
    // The sum is one past the last code used, so a list whose last character lands on kCgramCodes
    // - 1 still passes.
    if (opts.first_code + chars.code_points.size() > kCgramCodes) {
        report(streams.err, "--chars",
               std::to_string(chars.code_points.size()) + std::string(cli_texts::cgram_too_many_middle) +
                   std::to_string(opts.first_code) + std::string(cli_texts::cgram_too_many_tail));
        return false;
    }
    // The variant type is spelled out for the built-in arm so that both arms of the conditional
    // have one type. That arm always holds bitmaps, so the failure branch below is reached with a
    // user's file and plan.input is not empty there.
    auto glyphs = plan.input.empty() ? std::variant<font_bitmaps, std::string>(
                                           builtin_cgram_bitmaps(chars.code_points, opts.cgram_rows))
                                     : user_glyphs(opts, plan.input, chars.code_points);
    if (const auto* failure = std::get_if<std::string>(&glyphs)) {
        report(streams.err, plan.input, *failure);
        return false;
    }
    const font_cells cells =
        cgram_cells(std::get<font_bitmaps>(glyphs), opts.cgram_rows, opts.clip, opts.missing_blank);
    // Built-in glyphs have no path to blame, so a cell error is reported against the option that
    // listed the characters.
    const std::string input = plan.input.empty() ? std::string("--chars") : plan.input;
    if (cells.error != cell_error::none) {
        report(streams.err, input, cell_message(cells.error, cells.code_point));
        return false;
    }
    // The array holds the cells alone: first_code and the codes beside the ROM go to the C pair's
    // writers and not here.
    if (opts.format == font_format::array) {
        return write_made({text_file(plan.source, [&](text_writer& out) { put_cells_array(out, cells); })},
                          streams);
    }
    const std::string header_file = fs::path(plan.header).filename().string();
    // Beside the ROM: glyph i's code is the ith of the 64 (commands.h).
    std::vector<std::size_t> codes;
    // Without beside_rom the list stays empty, and the writers receive it along with first_code
    // either way.
    if (opts.beside_rom) {
        for (unsigned i = 0; i < cells.code_points.size(); ++i) codes.push_back(s1d::mixed_cgram_code(i));
    }
    const bool written = write_made(
        c_pair_outputs(
            plan.source, plan.header, plan.name,
            [&](text_writer& out) {
                // Source and header must get the same cells, first code, scheme and codes, or the
                // two files would disagree. Both lambdas hold references to locals, so they have
                // to run before this function returns.
                put_cgram_c_source(out, cells, plan.name, header_file, opts.first_code, opts.compress, codes);
            },
            [&](text_writer& out) {
                put_cgram_c_header(out, cells, plan.name, opts.first_code, opts.compress, codes);
            }),
        streams);
    return written_with_note(written, opts, plan, cells.bytes, streams);
}

}  // namespace

// Entry point for the font command; returns true when the output was written, and false after
// reporting a refusal.
bool convert_font(const font_options& opts, const planned_output& plan, const cli_streams& streams)
{
    // This test must come before the one for an empty input, because CGRAM characters can also
    // come from the built-in font. Swapped, such a request would reach convert_builtin_font, which
    // ignores cgram_rows.
    if (opts.cgram_rows != 0) return convert_cgram_font(opts, plan, streams);
    if (plan.input.empty()) return convert_builtin_font(opts, plan, streams);

    const char_list chars = parse_char_list(opts.chars);
    if (chars.error != char_list_error::none) {
        report(streams.err, "--chars", char_list_message(chars));
        return false;
    }
    auto glyphs = user_glyphs(opts, plan.input, chars.code_points);
    if (const auto* failure = std::get_if<std::string>(&glyphs)) {
        report(streams.err, plan.input, *failure);
        return false;
    }
    // A reference into the variant, so `glyphs` has to stay alive and unchanged until the output
    // is written.
    const font_bitmaps& font = std::get<font_bitmaps>(glyphs);
    // BDF leaves before the layout is built, so cell size and clipping do not affect it.
    if (opts.format == font_format::bdf) return write_bdf(opts, plan, font, streams);
    const cell_options layout{opts.cell_width, opts.cell_height, opts.clip, opts.missing_blank,
                              opts.bits_per_pixel};
    const std::string header_file = fs::path(plan.header).filename().string();

    // Proportional output is a C pair whose writers take no compression scheme, hence the plain
    // write_made without a size note.
    if (opts.proportional) {
        const proportional_font packed = pack_proportional(font, layout);
        if (packed.error != cell_error::none) {
            report(streams.err, plan.input, cell_message(packed.error, packed.code_point));
            return false;
        }
        return write_made(
            c_pair_outputs(
                plan.source, plan.header, plan.name,
                [&](text_writer& out) { put_proportional_c_source(out, packed, plan.name, header_file); },
                [&](text_writer& out) { put_proportional_c_header(out, packed, plan.name); }),
            streams);
    }
    const font_cells cells = place_in_cells(font, layout);
    if (cells.error != cell_error::none) {
        report(streams.err, plan.input, cell_message(cells.error, cells.code_point));
        return false;
    }
    if (opts.format == font_format::array) {
        return write_made({text_file(plan.source, [&](text_writer& out) { put_cells_array(out, cells); })},
                          streams);
    }
    const bool written = write_made(
        c_pair_outputs(
            plan.source, plan.header, plan.name,
            [&](text_writer& out) { put_cells_c_source(out, cells, plan.name, header_file, opts.compress); },
            [&](text_writer& out) { put_cells_c_header(out, cells, plan.name, opts.compress); }),
        streams);
    // The note measures cells.bytes, the glyph data after placement in cells, not the size of the
    // font file.
    return written_with_note(written, opts, plan, cells.bytes, streams);
}
