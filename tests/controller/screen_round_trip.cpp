// The firmware driver's round trip, test-only: writes a screen as C for the
// example host program (examples/screen), and checks the bus log that
// program prints against the composition of the same layers computed
// directly.
//
//   screen_round_trip write DIR BITS LAYERS MIX WIDTH HEIGHT
//   screen_round_trip check LOG BITS LAYERS MIX WIDTH HEIGHT
//
// MIX is or, xor, and or por. The layers are pseudo-random bytes, a
// different sequence for each layer, so every composition shows.

#include "controller/composition.h"
#include "controller/screen_layout.h"
#include "controller/software_controller.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool parse_mix(const std::string& text, composition& mix)
{
    const char* names[] = {"or", "xor", "and", "por"};
    for (unsigned i = 0; i < 4; ++i) {
        if (text == names[i]) {
            mix = static_cast<composition>(i);
            return true;
        }
    }
    return false;
}

std::vector<std::uint8_t> layer_bytes(unsigned layer, std::uint32_t count)
{
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t state = 0x9E3779B9u * (layer + 1);
    for (std::uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

std::string hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

int write_pair(const std::string& folder, const screen_layout& layout)
{
    std::ofstream header(folder + "/screen.h");
    header << "#ifndef SCREEN_H\n#define SCREEN_H\n#include <stddef.h>\n#include <stdint.h>\n"
           << "#define SCREEN_LAYERS " << layout.layers.size() << "u\n"
           << "extern const uint8_t screen_init[];\n"
           << "extern const uint8_t* const screen_layer[];\n"
           << "extern const uint16_t screen_layer_start[];\n"
           << "extern const size_t screen_layer_bytes[];\n#endif\n";
    std::ofstream source(folder + "/screen.c");
    source << "#include \"screen.h\"\n\nconst uint8_t screen_init[] = {\n";
    for (const startup_byte& byte : layout.startup)
        source << "    " << hex(byte.value) << ", /* " << byte.comment << " */\n";
    source << "};\n";
    for (unsigned i = 0; i < layout.layers.size(); ++i) {
        source << "static const uint8_t layer" << i + 1 << "[] = {";
        const std::vector<std::uint8_t> bytes = layer_bytes(i, layout.layers[i].bytes);
        for (std::size_t b = 0; b < bytes.size(); ++b)
            source << (b % 16 == 0 ? "\n    " : " ") << hex(bytes[b]) << ",";
        source << "\n};\n";
    }
    source << "const uint8_t* const screen_layer[] = {";
    for (unsigned i = 0; i < layout.layers.size(); ++i) source << "layer" << i + 1 << ", ";
    source << "};\nconst uint16_t screen_layer_start[] = {";
    for (const layer_place& place : layout.layers) source << place.start << "u, ";
    source << "};\nconst size_t screen_layer_bytes[] = {";
    for (const layer_place& place : layout.layers) source << place.bytes << "u, ";
    source << "};\n";
    return header && source ? 0 : 1;
}

int check_log(const std::string& path, const screen_request& request, const screen_layout& layout)
{
    std::ifstream log(path);
    software_controller controller = make_controller(request.memory_bytes);
    const bus_failure failure = run_bus_log(controller, log);
    if (failure.error != bus_error::none) {
        std::cerr << path << ": " << bus_error_text(failure) << "\n";
        return 1;
    }
    const screen_result shown = screen_of(controller);
    if (shown.error != screen_error::none) {
        std::cerr << path << ": " << screen_error_text(shown.error) << "\n";
        return 1;
    }
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<packed_layer> layers;
    for (unsigned i = 0; i < layout.layers.size(); ++i)
        bytes.push_back(layer_bytes(i, layout.layers[i].bytes));
    for (const auto& layer : bytes) layers.push_back({layer, layout.stride});
    // A layer alone shows as it is, whichever method was asked for.
    const composition mix = layers.size() == 1 ? composition::or_mix : request.mix;
    const screen_levels expected =
        compose_layers(layers, request.width, request.height, request.bits_per_pixel, mix);
    if (shown.screen.width != expected.width || shown.screen.height != expected.height ||
        shown.screen.level_count != expected.level_count || shown.screen.levels != expected.levels) {
        std::cerr << path << ": the screen differs from the layers composed directly\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::cerr << "usage: screen_round_trip write|check PATH BITS LAYERS MIX WIDTH HEIGHT\n";
        return 2;
    }
    const std::string mode = argv[1];
    screen_request request;
    request.bits_per_pixel = static_cast<unsigned>(std::atoi(argv[3]));
    request.layer_count = static_cast<unsigned>(std::atoi(argv[4]));
    request.width = static_cast<std::uint32_t>(std::atoi(argv[6]));
    request.height = static_cast<std::uint32_t>(std::atoi(argv[7]));
    if (!parse_mix(argv[5], request.mix)) return 2;
    const layout_result plan = plan_screen(request);
    if (plan.error != layout_error::none) {
        std::cerr << layout_error_text(plan, request) << "\n";
        return 1;
    }
    if (mode == "write") return write_pair(argv[2], plan.layout);
    if (mode == "check") return check_log(argv[2], request, plan.layout);
    return 2;
}
