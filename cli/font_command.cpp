#include "cli/cli_io.h"
#include "cli/commands.h"
#include "font/font_array.h"
#include "font/font_c_source.h"
#include "font/glyph_table.h"

#include <filesystem>
#include <vector>

bool convert_font(const options& opts, const planned_output& plan, const cli_streams& streams)
{
    std::vector<std::uint16_t> words(kGlyphTableSize);
    for (std::size_t i = 0; i < kGlyphTableSize; ++i) words[i] = expand_to_2bpp(glyph_table[i]);
    if (opts.format == output_format::array) {
        return write_made({text_file(plan.source, [&](text_writer& out) { put_font_array(out, words); })},
                          streams);
    }
    const std::string header_file = std::filesystem::path(plan.header).filename().string();
    return write_made(
        {text_file(plan.source,
                   [&](text_writer& out) { put_font_c_source(out, plan.name, header_file, words); }),
         text_file(plan.header, [&](text_writer& out) { put_font_c_header(out, plan.name); })},
        streams);
}
