// A screen's C pair, shown through the controller in software.

#include "decode/screen_reader.h"

#include "c_text/c_fields.h"
#include "controller/commands.h"
#include "controller/software_controller.h"
#include "decode/c_arrays.h"
#include "decode/text_lines.h"
#include "decode/written_bytes.h"
#include "image/picture/picture.h"
#include "image/steps/dither.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

// A start-up list is a few dozen bytes; a header announcing more is no
// screen's.
constexpr std::uint32_t kMaxStartupBytes = 4096;

// Macro `name` as "123u", at most `max`.
std::optional<decoded_levels> screen_number(const c_macros& macros, const std::string& name,
                                            std::uint32_t max, std::uint32_t& value)
{
    // An empty result means success, and value is written only then; otherwise the caller passes
    // the failure on as it is.
    const c_macro* macro = macros.find(name);
    if (macro == nullptr) return failure(decode_error::missing_size, 0, true);
    std::string_view text = macro->value;
    // Takes off one suffix letter, so "123u" and "123" both read as 123.
    if (!text.empty() && (text.back() == 'u' || text.back() == 'U')) text.remove_suffix(1);
    const std::optional<std::uint32_t> number = decimal(text, max);
    if (!number) return failure(decode_error::bad_number, macro->line, true);
    value = *number;
    return std::nullopt;
}

std::string layer_macro_prefix(const screen_sizes& sizes, std::uint32_t layer)
{
    // Layers count from 0 in the code and from 1 in the names: layer 0 has the macros and arrays
    // numbered 1.
    return sizes.prefix + upper(c_fields::layer_array) + std::to_string(layer + 1);
}

// Each layer's bytes: a graphics layer's AP x HEIGHT (x VIRTUAL_HEIGHT on
// a virtual screen), a text layer's any; and a plain layer's parts, where
// it has them.
std::optional<decoded_levels> layer_sizes_of(const c_macros& macros, std::uint32_t ap, screen_sizes& sizes)
{
    const auto macro = [&](std::string_view field) { return c_fields::macro_of(sizes.prefix, field); };
    // The rows a graphics layer holds in memory: the header's height, unless a virtual height
    // replaces it.
    std::uint32_t rows = sizes.height;
    if (macros.find(macro(c_fields::virtual_height)) != nullptr) {
        if (auto error = screen_number(macros, macro(c_fields::virtual_height), s1d::kAddressSpace, rows))
            return error;
    }
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        if (auto error = screen_number(macros, macro(c_fields::sad[i]), s1d::kAddressSpace, sizes.sad[i]))
            return error;
        if (auto error = screen_number(macros, macro(c_fields::layer_bytes_field(i)), s1d::kAddressSpace,
                                       sizes.layer_bytes[i]))
            return error;
        // Only the first layer can be a text layer, and its size is not tied to AP and the rows.
        const bool text = i == 0 && sizes.text1;
        // With AP 40 and 240 rows a graphics layer must state 9600 bytes. The product is taken in
        // 64 bits so that it cannot wrap. The second test keeps the layer inside the address
        // space, which shown_screen relies on when it copies the layer into the controller's
        // memory.
        if ((!text && sizes.layer_bytes[i] != std::uint64_t{ap} * rows) ||
            sizes.sad[i] + sizes.layer_bytes[i] > s1d::kAddressSpace)
            return failure(decode_error::wrong_count, 0, true);
        // One part stands for a layer held in a single array; the parts macro is optional and
        // replaces it.
        sizes.parts[i] = 1;
        const std::string parts = c_fields::macro_of(layer_macro_prefix(sizes, i), c_fields::parts);
        if (macros.find(parts) == nullptr) continue;
        if (auto error = screen_number(macros, parts, s1d::kAddressSpace, sizes.parts[i])) return error;
        // The part size has one macro for the whole screen, so each layer with parts reads the
        // same value again.
        if (auto error = screen_number(macros, macro(c_fields::layer_part_bytes), s1d::kAddressSpace,
                                       sizes.part_bytes))
            return error;
        // Every part but the last full, the last not empty.
        const std::uint64_t before_last = std::uint64_t{sizes.parts[i] - 1} * sizes.part_bytes;
        // For 20000 bytes in parts of 8192, three parts pass, as 16384 bytes lie before the last;
        // four would put 24576 there and are refused. A count of 0 wraps in the subtraction above,
        // hence its own test. c_screen needs this bound: the start of a part then stays below the
        // layer's size, and the size less the start cannot wrap.
        if (sizes.parts[i] == 0 || sizes.part_bytes == 0 || before_last >= sizes.layer_bytes[i])
            return failure(decode_error::wrong_count, 0, true);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> screen_prefix(const c_macros& macros)
{
    for (const auto& [name, macro] : macros.by_name) {
        if (!c_fields::is_macro_of(name, c_fields::layers)) continue;
        // Cuts off the field's name and the one character that joins it to the prefix.
        const std::string prefix = name.substr(0, name.size() - c_fields::layers.size() - 1);
        // A layer count alone does not make a screen; the same prefix must also have the AP macro.
        // The first prefix with both is taken.
        if (macros.find(c_fields::macro_of(prefix, c_fields::ap)) != nullptr) return prefix;
    }
    return std::nullopt;
}

std::optional<decoded_levels> screen_sizes_of(const c_macros& macros, const std::string& prefix,
                                              screen_sizes& sizes)
{
    sizes.prefix = prefix;
    const auto macro = [&](std::string_view field) { return c_fields::macro_of(prefix, field); };
    std::uint32_t ap = 0;
    // These macros are required: the first one missing or unreadable ends the reading with its
    // error. AP stays a local, as it serves only to check the layers' sizes.
    const std::pair<std::string_view, std::uint32_t*> fields[] = {
        {c_fields::width, &sizes.width},        {c_fields::height, &sizes.height},
        {c_fields::bpp, &sizes.bits_per_pixel}, {c_fields::ap, &ap},
        {c_fields::layers, &sizes.layers},      {c_fields::init_bytes, &sizes.init_bytes}};
    for (const auto& [field, target] : fields) {
        if (auto error = screen_number(macros, macro(field), s1d::kAddressSpace, *target)) return error;
    }
    // The second list is optional; without its macro the size keeps its initial value, and a size
    // of 0 means that there is no such list.
    if (macros.find(macro(c_fields::display_on_bytes)) != nullptr) {
        if (auto error = screen_number(macros, macro(c_fields::display_on_bytes), kMaxStartupBytes,
                                       sizes.display_on_bytes))
            return error;
    }
    // Must come before any loop over the layers, since the count indexes the fixed arrays of
    // sizes.
    if (sizes.layers < 1 || sizes.layers > sizes.sad.size() || sizes.init_bytes > kMaxStartupBytes)
        return failure(decode_error::wrong_count, 0, true);
    if (!within_size_limit(sizes.width, sizes.height))
        return failure(decode_error::size_unsupported, 0, true);
    // The presence of this macro marks the first layer as text. It has to be settled before
    // layer_sizes_of, which reads text1 to choose its size check.
    sizes.text1 = macros.find(macro(c_fields::cgram_address)) != nullptr;
    if (sizes.text1) {
        const std::pair<std::string_view, std::uint32_t*> text_fields[] = {
            {c_fields::cgram_address, &sizes.cgram_address}, {c_fields::cgram_bytes, &sizes.cgram_bytes}};
        for (const auto& [field, target] : text_fields) {
            if (auto error = screen_number(macros, macro(field), s1d::kAddressSpace, *target)) return error;
        }
        // shown_screen copies these bytes to their address without a further test.
        if (sizes.cgram_address + sizes.cgram_bytes > s1d::kAddressSpace)
            return failure(decode_error::wrong_count, 0, true);
    }
    if (auto error = layer_sizes_of(macros, ap, sizes)) return error;
    // NAME_COMPRESSION for every layer, or (auto's) NAME_LAYERn_COMPRESSION for each.
    const c_macro* scheme = macros.find(macro(c_fields::compression));
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        const std::string own = c_fields::macro_of(
            prefix + upper(c_fields::layer_array) + std::to_string(i + 1), c_fields::compression);
        const c_macro* found = macros.find(own);
        // A layer's own macro goes before the shared one, and an error must name the one that was
        // read. The choice yields a new string, which the reference keeps alive to the end of the
        // pass.
        const std::string& named_by = found != nullptr ? own : macro(c_fields::compression);
        if (found == nullptr) found = scheme;
        // With neither macro the layer keeps the initial scheme.
        if (found == nullptr) continue;
        std::uint32_t number = 0;
        if (auto error = screen_number(macros, named_by, 0xFF, number)) return error;
        const std::optional<compression> named = compression_of_number(static_cast<int>(number));
        if (!named) return failure(decode_error::bad_number, found->line, true);
        sizes.schemes[i] = *named;
        // One layer with a scheme is enough to make the whole screen compressed: from here on each
        // layer is read as a stream.
        sizes.streams = true;
    }
    if (!sizes.streams) return std::nullopt;
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        const std::string stream =
            c_fields::macro_of(layer_macro_prefix(sizes, i), c_fields::compressed_bytes);
        // A stream's length is not held to the address space, because only the decoded layer goes
        // into the controller's memory.
        if (auto error = screen_number(macros, stream, 0xFFFFFFFFu, sizes.stream_bytes[i])) return error;
    }
    return std::nullopt;
}

namespace {

// Sends the start-up list to `controller` as a firmware's driver does:
// each command, the parameters its count gives; false when the list does
// not end in its 0 byte or the controller refuses it.
bool run_startup(software_controller& controller, std::span<const std::uint8_t> list)
{
    const auto send = [&](bool command, std::uint8_t byte) {
        return write_bus(controller, command, byte).error == bus_error::none;
    };
    std::size_t at = 0;
    // An entry is a command, a count and that many parameters. In C 2 a b 0, C is sent as a
    // command, a and b as parameters, and at moves from 0 to 4, where the 0 ends the list.
    while (at < list.size() && list[at] != 0) {
        // The first test guards the second: without a count byte, the size less at less 2 would
        // wrap. The entry is refused before any of it is sent.
        if (at + 1 >= list.size() || list.size() - at - 2 < list[at + 1]) return false;
        if (!send(true, list[at])) return false;
        for (std::size_t k = 0; k < list[at + 1]; ++k) {
            if (!send(false, list[at + 2 + k])) return false;
        }
        at += 2 + std::size_t{list[at + 1]};
    }
    // The 0 must be the last byte, so an empty list, one that runs out without it and one with
    // bytes after it are all refused. Closing the log can still report an error after the last
    // byte.
    return at + 1 == list.size() && finish_bus_log(controller).error == bus_error::none;
}

// What the panel shows of the screen's layers between its two lists, the
// width and height of its header.
decoded_levels shown_screen(const screen_sizes& sizes, std::span<const std::uint8_t> list,
                            const std::vector<std::vector<std::uint8_t>>& layers,
                            std::span<const std::uint8_t> cgram, std::span<const std::uint8_t> display_on)
{
    software_controller controller = make_controller(s1d::kAddressSpace);
    if (!run_startup(controller, list)) return failure(decode_error::bad_startup, 0);
    // The layers go straight into memory, not over the bus, and only after the first list, so they
    // replace whatever it left at their addresses.
    for (std::size_t i = 0; i < layers.size(); ++i)
        std::copy(layers[i].begin(), layers[i].end(), controller.memory.data() + sizes.sad[i]);
    // Copies nothing when there is no text layer, as the span is then empty.
    std::copy(cgram.begin(), cgram.end(), controller.memory.data() + sizes.cgram_address);
    // The size is tested first because run_startup refuses an empty list.
    if (sizes.display_on_bytes != 0 && !run_startup(controller, display_on))
        return failure(decode_error::bad_startup, 0);
    const screen_result shown = screen_of(controller);
    // The controller may show more columns than the header states, and the extra ones on the right
    // are left out below; the height must match exactly.
    if (shown.error != screen_error::none || shown.screen.width < sizes.width ||
        shown.screen.height != sizes.height)
        return failure(decode_error::screen_unshown, 0);
    decoded_levels picture;
    picture.width = sizes.width;
    picture.height = sizes.height;
    picture.bits = shown.screen.level_count == kSixteenLevels ? 4 : kLevelBits;
    picture.packed.assign(packed_bytes_of(picture.width, picture.bits) * picture.height, 0);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        // The source row is as long as the shown width, not the header's: with 320 shown and 318
        // wanted, the second row starts at level 320.
        for (std::uint32_t x = 0; x < picture.width; ++x)
            set_level(picture, x, y, shown.screen.levels[std::size_t{y} * shown.screen.width + x]);
    }
    return picture;
}

}  // namespace

decoded_levels c_screen(token_window& t, const screen_sizes& sizes)
{
    const bool compressed = sizes.streams;
    std::vector<wanted_array> wanted;
    // The order of this list is used again below: the start-up list at 0, the display-on list at 1
    // if there is one, then the layers, and the CGRAM last.
    wanted.push_back(wanted_of(sizes.prefix + upper(c_fields::init_array), sizes.init_bytes));
    if (sizes.display_on_bytes != 0)
        wanted.push_back(wanted_of(sizes.prefix + upper(c_fields::display_on_array), sizes.display_on_bytes));
    const std::size_t first_layer = wanted.size();
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        const std::string array = layer_macro_prefix(sizes, i);
        // A compressed layer is one stream in one array, whatever parts the header gives it.
        if (compressed) {
            wanted.push_back(wanted_of(array, sizes.stream_bytes[i]));
            continue;
        }
        if (sizes.parts[i] == 1) {
            wanted.push_back(wanted_of(array, sizes.layer_bytes[i]));
            continue;
        }
        for (std::uint32_t p = 0; p < sizes.parts[i]; ++p) {
            const std::uint32_t start = p * sizes.part_bytes;
            // Part names count from 1, and the last part takes what is left: 20000 bytes in parts
            // of 8192 give 8192, 8192 and 3616.
            wanted.push_back(wanted_of(array + upper(c_fields::part_array) + std::to_string(p + 1),
                                       std::min(sizes.part_bytes, sizes.layer_bytes[i] - start)));
        }
    }
    if (sizes.text1)
        wanted.push_back(wanted_of(sizes.prefix + upper(c_fields::cgram_array), sizes.cgram_bytes));
    if (auto error = picture_arrays_of(t, wanted)) return *error;
    // Each array must pass its count check before its bytes are joined, decoded or copied.
    for (const wanted_array& array : wanted) {
        if (auto error = check_count(array)) return *error;
    }
    std::vector<std::vector<std::uint8_t>> layers;
    // Moves through the arrays in the order they were asked for, one step for each part or stream.
    std::size_t next = first_layer;
    for (std::uint32_t i = 0; i < sizes.layers; ++i) {
        if (!compressed) {
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t p = 0; p < sizes.parts[i]; ++p, ++next)
                bytes.insert(bytes.end(), wanted[next].bytes.begin(), wanted[next].bytes.end());
            layers.push_back(std::move(bytes));
            continue;
        }
        // The stream must decode to the size the header gives the layer, the same size that was
        // checked against the address space.
        auto decoded = decompress_bytes(sizes.schemes[i], wanted[next++].bytes, sizes.layer_bytes[i]);
        if (!decoded) return failure(decode_error::damaged_stream, 0);
        layers.push_back(std::move(*decoded));
    }
    // Both spans look into wanted, which must stay unchanged until the screen is drawn.
    const std::span<const std::uint8_t> cgram =
        sizes.text1 ? std::span<const std::uint8_t>(wanted.back().bytes) : std::span<const std::uint8_t>{};
    const std::span<const std::uint8_t> display_on = sizes.display_on_bytes != 0
                                                         ? std::span<const std::uint8_t>(wanted[1].bytes)
                                                         : std::span<const std::uint8_t>{};
    return shown_screen(sizes, wanted[0].bytes, layers, cgram, display_on);
}
