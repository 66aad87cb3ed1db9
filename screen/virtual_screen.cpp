#include "screen/virtual_screen.h"

#include "screen/screen_texts.h"

namespace {

constexpr std::uint32_t kDotsPerByte1Bit = 8;
constexpr std::uint32_t kMaxAddress = 0xFFFF;

bool valid(const virtual_screen& screen)
{
    const unsigned bits = screen.bits_per_pixel;
    return (bits == 1 || bits == 2 || bits == 4) && !screen.layer_starts.empty() &&
           screen.layer_starts.size() <= 3 && screen.panel_width != 0 && screen.panel_height != 0 &&
           screen.width >= screen.panel_width && screen.height >= screen.panel_height;
}

std::uint32_t bytes_of(std::uint32_t pixels, unsigned bits)
{
    return static_cast<std::uint32_t>((std::uint64_t{pixels} * bits + 7) / 8);
}

}  // namespace

std::uint32_t virtual_row_bytes(const virtual_screen& screen)
{
    return bytes_of(screen.width, screen.bits_per_pixel);
}

std::uint32_t fetched_row_bytes(const virtual_screen& screen, bool pixel_scrolling)
{
    const std::uint32_t shown = bytes_of(screen.panel_width, screen.bits_per_pixel);
    return screen.bits_per_pixel == 1 && pixel_scrolling ? shown + 1 : shown;
}

view_registers view_at(const virtual_screen& screen, std::uint32_t x, std::uint32_t y)
{
    if (!valid(screen)) return {view_error::bad_screen, {}, 0};
    if (x > screen.width - screen.panel_width || y > screen.height - screen.panel_height)
        return {view_error::outside, {}, 0};
    view_registers view;
    std::uint32_t across = 0;  // bytes left of the window
    if (screen.bits_per_pixel == 1) {
        across = x / kDotsPerByte1Bit;
        view.hdot = static_cast<std::uint8_t>(x % kDotsPerByte1Bit);
    } else {
        if (x % kCharacterPixels != 0) return {view_error::not_whole_character, {}, 0};
        across = x * screen.bits_per_pixel / 8;
    }
    const std::uint64_t offset = std::uint64_t{y} * virtual_row_bytes(screen) + across;
    for (std::size_t layer = 0; layer < screen.layer_starts.size(); ++layer) {
        const std::uint64_t sad = screen.layer_starts[layer] + offset;
        if (sad > kMaxAddress) return {view_error::beyond_addresses, {}, 0};
        view.sad[layer] = static_cast<std::uint16_t>(sad);
    }
    return view;
}

std::array<std::uint8_t, 10> scroll_parameters(const view_registers& view, std::uint8_t sl1, std::uint8_t sl2)
{
    const auto low = [&view](std::size_t i) { return static_cast<std::uint8_t>(view.sad[i] & 0xFF); };
    const auto high = [&view](std::size_t i) { return static_cast<std::uint8_t>(view.sad[i] >> 8); };
    return {low(0), high(0), sl1, low(1), high(1), sl2, low(2), high(2), low(3), high(3)};
}

bool moves_across_in_gray(const virtual_screen& screen)
{
    return screen.bits_per_pixel != 1 && screen.width > screen.panel_width;
}

std::string_view view_error_text(view_error error)
{
    namespace t = screen_texts;
    switch (error) {
        case view_error::none:
            return {};
        case view_error::bad_screen:
            return t::view_bad_screen;
        case view_error::outside:
            return t::view_outside;
        case view_error::not_whole_character:
            return t::view_not_whole_character;
        case view_error::beyond_addresses:
            return t::view_beyond_addresses;
    }
    return {};
}
