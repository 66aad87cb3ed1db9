#include "app/menu.h"

#include "app/menu_texts.h"
#include "font/font_array.h"
#include "font/font_texts.h"
#include "font/glyph_table.h"
#include "image/convert_bmp.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

// Room for a 255-character path and its terminator, as typed at the prompt.
constexpr std::size_t kPathBufferSize = 256;

void show_menu(std::ostream& console)
{
    console << menu_texts::menu_title << menu_texts::menu_font << menu_texts::menu_image
            << menu_texts::menu_exit << menu_texts::menu_prompt;
}

void export_font(std::ostream& console, std::array<std::uint16_t, kGlyphTableSize>& font_words)
{
    console << menu_texts::font_started;
    for (std::size_t i = 0; i < kGlyphTableSize; ++i) font_words[i] = expand_to_2bpp(glyph_table[i]);
    write_font_array(console, font_words, std::string(font_texts::file_name));
}

void export_image(console_input& console_in, std::ostream& console)
{
    console << menu_texts::path_prompt;
    std::array<char, kPathBufferSize> path{};
    // End of input at the prompt: there is no path, so there is nothing to do.
    if (!console_in.read_line(path)) return;
    std::string_view typed(path.data());
    typed = typed.substr(0, typed.find('\n'));
    convert_bmp(console_in, console, typed);
}

}  // namespace

int run_menu(console_input& console_in, std::ostream& console)
{
    std::array<std::uint16_t, kGlyphTableSize> font_words{};
    bool quit = false;
    console << menu_texts::banner << menu_texts::separator;
    while (!quit) {
        show_menu(console);
        const std::optional<char> choice = console_in.read_char();
        console_in.read_char();  // normally the line end after the choice
        // The end of the input ends the tool as the choice 'c' does.
        switch (choice.value_or('c')) {
            case 'a':
                export_font(console, font_words);
                break;
            case 'b':
                export_image(console_in, console);
                break;
            case 'c':
                console << menu_texts::quitting;
                quit = true;
                break;
            default:
                console << menu_texts::wrong_choice;
                break;
        }
        console << menu_texts::separator_line << menu_texts::separator_line;
        console_in.discard_pending();
    }
    console.flush();
    return 0;
}
